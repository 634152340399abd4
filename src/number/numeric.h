// Integer and extended-real helpers with defined behaviour for every input:
// wrapping 32-bit sums and products, and the one real-to-integer truncation.
#pragma once

#include <cstdint>
#include <limits>

#include "number/extended.h"

// a + b modulo 2^32, as a signed 32-bit value.
constexpr int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// a * b modulo 2^32, as a signed 32-bit value.
constexpr int32_t WrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// x truncated toward zero to a 32-bit integer. A NaN or a value outside the
// 32-bit range gives INT32_MIN, the x87 "integer indefinite" result. For
// the hardware and the software extended type alike.
template <typename REAL>
int32_t TruncToInt32(REAL x) {
    if (!(x > REAL(int64_t{-2147483649}) && x < REAL(int64_t{2147483648}))) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}
