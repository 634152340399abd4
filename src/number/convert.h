// Conversions between digit strings in a base and integer/fraction values,
// and the sign character of a line.
#pragma once

#include <cstdint>
#include <string_view>

#include "number/state.h"

// The characters of a digit buffer up to its NUL (all 33 when it has none).
std::string_view DigitView(const DIGITS& digits);

ERROR ToIntDecimal(std::string_view in_integer, int in_base, int32_t* p_integ);
ERROR ToFracDecimal(std::string_view in_fraction, int in_base, long double* p_fract);
ERROR CheckAlter(const NUMBER& number, int8_t base);

void FromIntDecimal(int32_t integ, int out_base, DIGITS& out_integer, char location_flag_status);
int32_t FromFracDecimal(long double fract, int out_base, DIGITS& out_fraction, int8_t trailing_zeroes);
char SignChar(int16_t num_sign, int32_t integ, long double fract, char sign_flag_status);

// Render a line's value into its two digit strings: the fraction first, then
// the integer with the fraction's carry (the refresh's two rendering steps).
void RenderNumber(int32_t integ, long double fract, int base, NUMBER& number, int8_t trailing_zeroes,
                  char location_flag_status);
