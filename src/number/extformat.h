// The x87 extended real format's fields and constants, and the last step
// of rounding a result into it, shared by the software type and the real
// power.
#pragma once

#include <cstdint>

// An extended value's fields.
struct EXTENDED_BITS {
    bool negative;
    uint16_t exponent;     // biased by BIAS; 0 for zeros and subnormals, MAX_EXPONENT for infinities and NaNs
    uint64_t significand;  // with the explicit integer bit (bit 63)
};

namespace extended_format {

constexpr int32_t BIAS = 16383;
constexpr uint16_t MAX_EXPONENT = 0x7FFF;
constexpr uint16_t SIGN_BIT = 0x8000;  // of the 16 bits that hold the sign and the exponent
constexpr uint64_t INTEGER_BIT = uint64_t{1} << 63;
constexpr uint64_t QUIET_BIT = uint64_t{1} << 62;
// The hardware's answer to an invalid operation: the negative quiet NaN
// called "real indefinite".
constexpr uint64_t INDEFINITE_SIGNIFICAND = INTEGER_BIT | QUIET_BIT;

// The fields of a result whose top 64 bits are kept at exponent (0 for a
// subnormal), one unit in the last place added when round_up: a carry out
// of the significand moves the exponent up, a subnormal that rounds up to
// the integer bit becomes the smallest normal, and an exponent above the
// range gives infinity.
constexpr EXTENDED_BITS RoundedBits(bool negative, int32_t exponent, uint64_t kept, bool round_up) {
    if (round_up && ++kept == 0) {
        kept = INTEGER_BIT;
        ++exponent;
    }
    if (exponent == 0 && (kept & INTEGER_BIT) != 0) exponent = 1;
    if (exponent >= MAX_EXPONENT) return {negative, MAX_EXPONENT, INTEGER_BIT};
    return {negative, static_cast<uint16_t>(exponent), kept};
}

}  // namespace extended_format
