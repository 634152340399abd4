// Arithmetic on the line values: addition, multiplication, inverse, and the
// calculation dispatcher (power.h has the power).
#pragma once

#include <array>
#include <cstdint>

#include "number/state.h"

using INTEGS = std::array<int32_t, NUM_LINES>;
using FRACTS = std::array<EXTENDED, NUM_LINES>;
using SIGNS = std::array<SIGN, NUM_LINES>;

// A product whose magnitude is below this (the extended value nearest to
// 10^-11) is positive whatever the signs of its factors.
constexpr EXTENDED SIGNLESS_PRODUCT = 1e-11_ext;

// Each routine reads the slots OP_1 and OP_2 and writes only RES, and only
// when it succeeds.
ERROR CalcAddition(INTEGS& integ, FRACTS& fract, SIGNS& sign);
ERROR CalcMultiplication(INTEGS& integ, FRACTS& fract, SIGNS& sign);
ERROR Inverse(int32_t* p_integ, EXTENDED* p_fract);
// Compute RES from OP_1 and OP_2 by the operator.
ERROR FinallyCalculate(INTEGS& integ, FRACTS& fract, SIGNS& sign, OPER operation);
