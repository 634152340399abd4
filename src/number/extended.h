// The extended real type the arithmetic uses: the x87 80-bit format, in
// hardware on x86 and in software (softextended.h) elsewhere, with bit
// access, absolute value, sign and the `_ext` literal for both.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "number/extformat.h"
#include "number/softextended.h"

#if (defined(__x86_64__) || defined(__i386__)) && !defined(TERVAN_SOFT_EXTENDED)
#define TERVAN_HARDWARE_EXTENDED 1
#endif

#if defined(__x86_64__) || defined(__i386__)
static_assert(std::numeric_limits<long double>::digits == 64, "x86 long double must be the x87 80-bit format");

// A hardware value's fields: the first 10 bytes, little-endian, the rest padding.
inline EXTENDED_BITS BitsOf(long double x) {
    uint64_t significand = 0;
    uint16_t sign_exponent = 0;
    std::memcpy(&significand, &x, sizeof significand);
    std::memcpy(&sign_exponent, reinterpret_cast<const char*>(&x) + sizeof significand, sizeof sign_exponent);
    return {(sign_exponent & extended_format::SIGN_BIT) != 0, static_cast<uint16_t>(sign_exponent & extended_format::MAX_EXPONENT),
            significand};
}

inline long double HardwareFromBits(EXTENDED_BITS bits) {
    long double x = 0;
    const uint16_t sign_exponent = static_cast<uint16_t>((bits.negative ? extended_format::SIGN_BIT : 0) | (bits.exponent & extended_format::MAX_EXPONENT));
    std::memcpy(&x, &bits.significand, sizeof bits.significand);
    std::memcpy(reinterpret_cast<char*>(&x) + sizeof bits.significand, &sign_exponent, sizeof sign_exponent);
    return x;
}

// Whether two values have the same encoding (told apart: -0 from +0, NaNs
// by payload). Comparing the bytes in place keeps a loop's values in the
// x87 registers, where taking them apart into fields would spill them.
inline bool SameBits(long double x, long double y) { return std::memcmp(&x, &y, 10) == 0; }

inline long double Fabs(long double x) { return std::fabs(x); }
inline bool SignBit(long double x) { return std::signbit(x); }
#endif

constexpr EXTENDED_BITS BitsOf(SOFT_EXTENDED x) { return x.Bits(); }
constexpr SOFT_EXTENDED Fabs(SOFT_EXTENDED x) {
    x.sign_exponent &= extended_format::MAX_EXPONENT;
    return x;
}
constexpr bool SignBit(SOFT_EXTENDED x) { return soft_extended::Negative(x); }
constexpr bool SameBits(SOFT_EXTENDED x, SOFT_EXTENDED y) {
    return x.significand == y.significand && x.sign_exponent == y.sign_exponent;
}

#ifdef TERVAN_HARDWARE_EXTENDED
using EXTENDED = long double;

inline EXTENDED FromBits(EXTENDED_BITS bits) { return HardwareFromBits(bits); }

// The compiler reads the literal into the hardware format itself.
constexpr long double operator""_ext(long double value) { return value; }
constexpr long double operator""_ext(unsigned long long value) { return static_cast<long double>(value); }
#else
using EXTENDED = SOFT_EXTENDED;

constexpr EXTENDED FromBits(EXTENDED_BITS bits) { return SOFT_EXTENDED::FromBits(bits); }

// The literal's characters read exactly and rounded once, as a compiler
// for the hardware format reads them.
consteval SOFT_EXTENDED operator""_ext(const char* text) { return soft_extended::Parse(text); }
#endif

