// The syntax of terminfo strings, read without curses: whether a string
// with parameters formats them as numbers only, and a string without its
// padding.
#pragma once

#include <string>
#include <string_view>

// Whether every parameter of the terminfo string `format` is printed as a
// number: false when a conversion prints a string (%s, with any flags,
// width or precision, such as %10s or %:-10s) or takes a string's length
// (%l). Curses would take the number passed for such a parameter as the
// address of a string.
bool FormatsNumbersOnly(std::string_view format);
// text with every padding delay ($<5>, $<5*>, $<5/>, $<2.5>) removed: the
// program never waits for padding and never writes it.
std::string WithoutPadding(std::string_view text);
