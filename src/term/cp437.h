// Code page 437 glyphs: Unicode for UTF-8 terminals, ASCII otherwise.
#pragma once

#include <cstdint>
#include <string>

char32_t Cp437ToUnicode(uint8_t code);
char Cp437ToAscii(uint8_t code);
// Append the glyph of code to out in UTF-8.
void AppendCp437Utf8(std::string& out, uint8_t code);
// The code page 437 byte that shows u, or -1 when it has none.
int UnicodeToCp437(char32_t u);
