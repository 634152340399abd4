// Line rendering and refresh: edited strings to values, values to strings,
// the three printed lines and the hardware cursor.
#pragma once

#include <span>
#include <string>

#include "number/state.h"

// Convert the edited fields of every line, render all lines from their
// values, print them on rows 10, 13, 16 and put the cursor on the current
// line's cursor cell.
void RefreshLines(CALC_STATE& state);
// Render line l from its values without printing: a zero made positive,
// both digit strings in the line's base, their lengths, the cursor positions,
// the letter case and the sign character.
void RenderLine(CALC_STATE& state, int l);
// Re-case the letters of a line's two digit strings for display.
void ChangeStrCase(int16_t num_case, NUMBER& number);
// Append a value as the one-shot mode writes it: a minus when negative, the
// integer digits, and the fraction digits unless they are a lone zero, in
// the letter case num_case; no padding, no plus sign, no trailing zeroes.
void AppendNumberText(int32_t integ, EXTENDED fract, SIGN sign, int base, CASE num_case, std::string& out);
// The same in each of bases, separated by single blanks.
void AppendNumberTexts(int32_t integ, EXTENDED fract, SIGN sign, std::span<const int8_t> bases, CASE num_case,
                       std::string& out);
