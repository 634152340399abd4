// Arithmetic on the line values: addition, multiplication, power, root,
// inverse, and the calculation dispatcher.
#pragma once

#include <array>
#include <cstdint>

#include "number/state.h"

using INTEGS = std::array<int32_t, NUM_LINES>;
using FRACTS = std::array<long double, NUM_LINES>;
using SIGNS = std::array<int16_t, NUM_LINES>;

ERROR CalcAddition(INTEGS& integ, FRACTS& fract, SIGNS& sign);
ERROR CalcMultiplication(INTEGS& integ, FRACTS& fract, SIGNS& sign);
ERROR Inverse(int32_t* p_integ, long double* p_fract);
ERROR CalcPower(INTEGS& integ, FRACTS& fract, SIGNS& sign);
ERROR FinallyCalculate(INTEGS& integ, FRACTS& fract, SIGNS& sign, int16_t operation);
