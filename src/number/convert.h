// Conversions between digit strings in a base and integer/fraction values,
// and the sign character of a line.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "number/state.h"

// The characters of a digit buffer up to its NUL (all 33 when it has none).
std::string_view DigitView(const DIGITS& digits);

// Whether c is a digit of base (2..36): 0-9, then the letters in either case.
bool IsDigitOf(char c, int base);
// Whether every character of digits is one (true for none).
bool AllDigitsOf(std::string_view digits, int base);

// Read an integer digit string (up to its end or a NUL) in in_base into
// *p_integ: OK, ILLEGAL_DIGITS or OUT_OF_BOUNDS (above 2147483647). On failure
// *p_integ holds the value of the digits before the offending one.
ERROR ToIntDecimal(std::string_view in_integer, int in_base, int32_t* p_integ);
// Read a fraction digit string (the digit after the point first) into
// *p_fract: OK or ILLEGAL_DIGITS, with the value of the digits before the
// offending one left in *p_fract.
ERROR ToFracDecimal(std::string_view in_fraction, int in_base, EXTENDED* p_fract);
// Whether a line's two digit strings would read in base: OK,
// NUMBER_OUT_OF_RANGE or DIGIT_OUT_OF_RANGE. Changes nothing.
ERROR CheckAlter(const NUMBER& number, int8_t base);

// Write integ (0..2147483647) in out_base, after a leading blank when
// location_flag_status is set and the blank fits in 31 characters; NUL fills
// the rest of the buffer.
void FromIntDecimal(int32_t integ, int out_base, DIGITS& out_integer, char location_flag_status);
// Write fract (0..1) as up to eleven truncated digits in out_base, keeping
// trailing_zeroes zeros after the last significant digit; returns the carry
// (1 when the digits come out as a whole unit) into the integer part.
int32_t FromFracDecimal(EXTENDED fract, int out_base, DIGITS& out_fraction, int8_t trailing_zeroes);
// The sign shown before a number: '-' for a negative non-zero value, '+' for
// a positive non-zero one while sign_flag_status is set, else a blank.
char SignChar(int16_t num_sign, int32_t integ, EXTENDED fract, char sign_flag_status);

// Render a line's value into its two digit strings: the fraction first, then
// the integer with the fraction's carry (the refresh's two rendering steps).
// When the carry would pass 2147483647 the line shows 2147483647 and eleven
// of the base's highest digit, the largest value the fields hold.
void RenderNumber(int32_t integ, EXTENDED fract, int base, NUMBER& number, int8_t trailing_zeroes,
                  char location_flag_status);
// RenderNumber in each of bases into numbers (as many), the same digits as
// one call for each; the fraction's digits of three bases come out side by
// side, which takes less time than one base after another.
void RenderNumbers(int32_t integ, EXTENDED fract, std::span<const int8_t> bases, std::span<NUMBER> numbers,
                   int8_t trailing_zeroes, char location_flag_status);
