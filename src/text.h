// Text from outside the program made fit for its messages, and the locale's
// character set.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text from outside (TERM, a path, an argument) fit for a message: control
// characters, format characters (U+202E...) and bytes that are not printable
// UTF-8 written as \e, \n, \x07, \xe2\x80\xae...
std::string EscapeControls(std::string_view text);
// The length of the UTF-8 sequence at the start of text for a printable
// character from U+00A0 up (not a format character), or 0.
size_t PrintableUtf8Length(std::string_view text);
// Whether the locale in force writes UTF-8.
bool LocaleIsUtf8();
