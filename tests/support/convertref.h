// The digit conversions as they were before their fast paths, the reference
// that the program's conversions (number/convert.h) must match bit for bit.
#pragma once

#include <cstdint>
#include <string_view>

#include "number/state.h"

ERROR ReferenceToIntDecimal(std::string_view in_integer, int in_base, int32_t* p_integ);
ERROR ReferenceToFracDecimal(std::string_view in_fraction, int in_base, EXTENDED* p_fract);
void ReferenceFromIntDecimal(int32_t integ, int out_base, DIGITS& out_integer, char location_flag_status);
int32_t ReferenceFromFracDecimal(EXTENDED fract, int out_base, DIGITS& out_fraction, int8_t trailing_zeroes);
