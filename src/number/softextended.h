// The x87 extended real format in software, for machines without it: a
// 64-bit significand with an explicit integer bit and a 15-bit exponent,
// every operation rounded to nearest even at 64 bits, with the hardware's
// subnormals, signed zeros, infinities and NaNs.
#pragma once

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>

#include "number/extformat.h"

namespace soft_extended {

using extended_format::BIAS;
using extended_format::INDEFINITE_SIGNIFICAND;
using extended_format::INTEGER_BIT;
using extended_format::MAX_EXPONENT;
using extended_format::QUIET_BIT;
using extended_format::SIGN_BIT;

// A 128-bit unsigned value.
struct U128 {
    uint64_t hi;
    uint64_t lo;
};

// The compiler's 128-bit integers where it has them (not on 32-bit ARM),
// unless the build asks for the code without them (TERVAN_NO_INT128), so
// that a machine with them can test that code too.
#if defined(__SIZEOF_INT128__) && !defined(TERVAN_NO_INT128)
#define TERVAN_INT128 1
__extension__ typedef unsigned __int128 NATIVE_U128;
#endif

// a * b in full: one instruction where the compiler has 128-bit integers,
// else four 32-bit products.
constexpr U128 MulWide(uint64_t a, uint64_t b) {
#ifdef TERVAN_INT128
    const NATIVE_U128 product = NATIVE_U128{a} * b;
    return {static_cast<uint64_t>(product >> 64), static_cast<uint64_t>(product)};
#else
    const uint64_t a_lo = a & 0xFFFFFFFF, a_hi = a >> 32;
    const uint64_t b_lo = b & 0xFFFFFFFF, b_hi = b >> 32;
    const uint64_t ll = a_lo * b_lo, lh = a_lo * b_hi, hl = a_hi * b_lo, hh = a_hi * b_hi;
    const uint64_t middle = (ll >> 32) + (lh & 0xFFFFFFFF) + (hl & 0xFFFFFFFF);
    return {hh + (lh >> 32) + (hl >> 32) + (middle >> 32), (middle << 32) | (ll & 0xFFFFFFFF)};
#endif
}

// (hi * 2^64 + lo) / divisor and the remainder, for hi < divisor (so that the
// quotient fits in 64 bits): the hardware's 128-by-64 division where the
// compiler has 128-bit integers, else 64 steps of one bit.
struct QUOTIENT64 {
    uint64_t quotient;
    uint64_t remainder;
};

constexpr QUOTIENT64 DivideWide(uint64_t hi, uint64_t lo, uint64_t divisor) {
#ifdef TERVAN_INT128
    const NATIVE_U128 dividend = (NATIVE_U128{hi} << 64) | lo;
    const auto quotient = static_cast<uint64_t>(dividend / divisor);
    return {quotient, lo - quotient * divisor};
#else
    uint64_t quotient = 0;
    for (int i = 0; i < 64; ++i) {
        const bool carry = (hi >> 63) != 0;  // the remainder's bit 64
        hi = (hi << 1) | (lo >> 63);
        lo <<= 1;
        quotient <<= 1;
        if (carry || hi >= divisor) {
            hi -= divisor;
            quotient |= 1;
        }
    }
    return {quotient, hi};
#endif
}

// x shifted right by n bits, the lowest bit set when any set bit fell off
// (so that rounding still sees that the value was above the kept bits).
constexpr U128 ShiftRightSticky(U128 x, int n) {
    if (n <= 0) return x;
    if (n >= 128) return {0, (x.hi | x.lo) != 0 ? 1u : 0u};
    if (n >= 64) {
        const uint64_t lost = (n == 64 ? 0 : x.hi << (128 - n)) | x.lo;
        return {0, (n == 64 ? x.hi : x.hi >> (n - 64)) | (lost != 0 ? 1 : 0)};
    }
    const uint64_t lost = x.lo << (64 - n);
    return {x.hi >> n, (x.hi << (64 - n)) | (x.lo >> n) | (lost != 0 ? 1 : 0)};
}

// x shifted left by n (0..127) bits.
constexpr U128 ShiftLeft(U128 x, int n) {
    if (n == 0) return x;
    if (n >= 64) return {x.lo << (n - 64), 0};
    return {(x.hi << n) | (x.lo >> (64 - n)), x.lo << n};
}

// A finite non-zero value as sign, exponent and normalised significand:
// significand * 2^(exponent - BIAS - 63), bit 63 set. Subnormal inputs get
// exponents below 1.
struct UNPACKED {
    bool negative;
    int32_t exponent;
    uint64_t significand;
};

enum CLASS { ZERO, FINITE, INFINITE, NAN_QUIET, NAN_SIGNALING, UNSUPPORTED };

}  // namespace soft_extended

// The software extended real. Trivially copyable; zero-initialised it is +0.
struct SOFT_EXTENDED {
    uint64_t significand = 0;
    uint16_t sign_exponent = 0;  // sign in bit 15, biased exponent below

    constexpr SOFT_EXTENDED() = default;
    // Every integer converts exactly (64 bits fit the significand).
    template <std::integral I>
    constexpr SOFT_EXTENDED(I value) {
        if (value == 0) return;
        const bool negative = value < 0;
        uint64_t magnitude = static_cast<uint64_t>(value);
        if (negative) magnitude = ~magnitude + 1;
        const int shift = std::countl_zero(magnitude);
        significand = magnitude << shift;
        sign_exponent = static_cast<uint16_t>((negative ? extended_format::SIGN_BIT : 0) | (extended_format::BIAS + 63 - shift));
    }
    // A double converts exactly; a NaN keeps its payload's top bits, made quiet.
    constexpr SOFT_EXTENDED(double value);
    // A long double may be wider or narrower than this format; there is no
    // silent way in.
    SOFT_EXTENDED(long double value) = delete;

    static constexpr SOFT_EXTENDED FromBits(EXTENDED_BITS bits) {
        SOFT_EXTENDED x;
        x.significand = bits.significand;
        x.sign_exponent = static_cast<uint16_t>((bits.negative ? extended_format::SIGN_BIT : 0) | (bits.exponent & extended_format::MAX_EXPONENT));
        return x;
    }
    constexpr EXTENDED_BITS Bits() const {
        return {(sign_exponent & extended_format::SIGN_BIT) != 0, static_cast<uint16_t>(sign_exponent & extended_format::MAX_EXPONENT), significand};
    }

    // Truncation toward zero; a NaN, an infinity or a value out of range
    // gives the hardware's "integer indefinite", the type's smallest value.
    explicit constexpr operator int64_t() const;
    explicit constexpr operator int32_t() const;
    // Rounded to nearest even, with double's subnormals.
    explicit constexpr operator double() const;

    constexpr SOFT_EXTENDED operator-() const {
        SOFT_EXTENDED x = *this;
        x.sign_exponent ^= extended_format::SIGN_BIT;
        return x;
    }
    constexpr SOFT_EXTENDED operator+() const { return *this; }

    friend constexpr SOFT_EXTENDED operator+(SOFT_EXTENDED a, SOFT_EXTENDED b);
    friend constexpr SOFT_EXTENDED operator-(SOFT_EXTENDED a, SOFT_EXTENDED b);
    friend constexpr SOFT_EXTENDED operator*(SOFT_EXTENDED a, SOFT_EXTENDED b);
    friend constexpr SOFT_EXTENDED operator/(SOFT_EXTENDED a, SOFT_EXTENDED b);
    friend constexpr bool operator==(SOFT_EXTENDED a, SOFT_EXTENDED b);
    friend constexpr std::partial_ordering operator<=>(SOFT_EXTENDED a, SOFT_EXTENDED b);

    constexpr SOFT_EXTENDED& operator+=(SOFT_EXTENDED b) { return *this = *this + b; }
    constexpr SOFT_EXTENDED& operator-=(SOFT_EXTENDED b) { return *this = *this - b; }
    constexpr SOFT_EXTENDED& operator*=(SOFT_EXTENDED b) { return *this = *this * b; }
    constexpr SOFT_EXTENDED& operator/=(SOFT_EXTENDED b) { return *this = *this / b; }
};

namespace soft_extended {

constexpr bool Negative(SOFT_EXTENDED x) { return (x.sign_exponent & SIGN_BIT) != 0; }
constexpr uint16_t Exponent(SOFT_EXTENDED x) { return x.sign_exponent & MAX_EXPONENT; }

constexpr SOFT_EXTENDED Make(bool negative, uint16_t exponent, uint64_t significand) {
    return SOFT_EXTENDED::FromBits({negative, exponent, significand});
}

constexpr SOFT_EXTENDED Indefinite() { return Make(true, MAX_EXPONENT, INDEFINITE_SIGNIFICAND); }
constexpr SOFT_EXTENDED Infinity(bool negative) { return Make(negative, MAX_EXPONENT, INTEGER_BIT); }
constexpr SOFT_EXTENDED Zero(bool negative) { return Make(negative, 0, 0); }

// What kind of value an encoding holds. The hardware rejects encodings
// without the integer bit above exponent 0 (unnormals, pseudo-infinities,
// pseudo-NaNs) as invalid operands; exponent 0 with the integer bit set
// (a pseudo-subnormal) counts as a subnormal.
constexpr CLASS Classify(SOFT_EXTENDED x) {
    const uint16_t exponent = Exponent(x);
    if (exponent == 0) return x.significand == 0 ? ZERO : FINITE;
    if ((x.significand & INTEGER_BIT) == 0) return UNSUPPORTED;
    if (exponent != MAX_EXPONENT) return FINITE;
    if (x.significand == INTEGER_BIT) return INFINITE;
    return (x.significand & QUIET_BIT) != 0 ? NAN_QUIET : NAN_SIGNALING;
}

constexpr bool IsNan(CLASS c) { return c == NAN_QUIET || c == NAN_SIGNALING || c == UNSUPPORTED; }

// Whether x is a normal number (exponent 1..MAX_EXPONENT - 1, the integer
// bit set): the common case, which needs none of Classify's cases.
constexpr bool IsNormal(SOFT_EXTENDED x) {
    return static_cast<uint16_t>(Exponent(x) - 1) < MAX_EXPONENT - 1 && (x.significand & INTEGER_BIT) != 0;
}

constexpr bool BothNormal(SOFT_EXTENDED a, SOFT_EXTENDED b) { return IsNormal(a) && IsNormal(b); }

// A finite non-zero value, normalised.
constexpr UNPACKED Unpack(SOFT_EXTENDED x) {
    int32_t exponent = Exponent(x);
    uint64_t significand = x.significand;
    if (exponent == 0) {
        // Subnormals share the smallest normal exponent's scale.
        const int shift = std::countl_zero(significand);
        significand <<= shift;
        exponent = 1 - shift;
    }
    return {Negative(x), exponent, significand};
}

// The NaN operation result with one or two NaN operands: a quiet NaN
// operand over a signalling one, else the larger significand (the positive
// one when they are equal), made quiet. An unsupported encoding gives the
// indefinite.
constexpr SOFT_EXTENDED PropagateNan(SOFT_EXTENDED a, CLASS ca, SOFT_EXTENDED b, CLASS cb) {
    if (ca == UNSUPPORTED || cb == UNSUPPORTED) return Indefinite();
    const bool a_nan = ca == NAN_QUIET || ca == NAN_SIGNALING;
    const bool b_nan = cb == NAN_QUIET || cb == NAN_SIGNALING;
    SOFT_EXTENDED pick = a;
    if (a_nan && b_nan) {
        if (ca != cb) {
            pick = ca == NAN_QUIET ? a : b;
        } else if (a.significand != b.significand) {
            pick = a.significand > b.significand ? a : b;
        } else {
            pick = Negative(a) ? b : a;
        }
    } else if (b_nan) {
        pick = b;
    }
    pick.significand |= QUIET_BIT;
    return pick;
}

// A normal magnitude in its fields: significand * 2^(exponent - BIAS - 63),
// bit 63 set.
struct MAGNITUDE {
    int32_t exponent;
    uint64_t significand;
};

// A magnitude before its rounding: sig * 2^(exponent - BIAS - 127), bit 127
// set, the lowest bit sticky.
struct WIDE {
    int32_t exponent;
    U128 sig;
};

// sig rounded to nearest even at 64 bits; a carry out of the significand
// moves the exponent up.
[[gnu::always_inline]] constexpr MAGNITUDE RoundMagnitude(int32_t exponent, U128 sig) {
    // Whether to round up, as a number rather than a branch: either way is
    // as likely.
    const uint64_t half = uint64_t{1} << 63;
    const uint64_t round_up = static_cast<uint64_t>(sig.lo > half) | (static_cast<uint64_t>(sig.lo == half) & sig.hi & 1);
    const uint64_t kept = sig.hi + round_up;
    if (kept < sig.hi) return {exponent + 1, INTEGER_BIT};
    return {exponent, kept};
}

// Round sig (bit 127 set, the value sig * 2^(exponent - BIAS - 127)) to
// nearest even at 64 bits and pack it, giving infinity above the normal
// range.
[[gnu::always_inline]] constexpr SOFT_EXTENDED RoundPackNormal(bool negative, int32_t exponent, U128 sig) {
    const MAGNITUDE rounded = RoundMagnitude(exponent, sig);
    return SOFT_EXTENDED::FromBits(extended_format::RoundedBits(negative, rounded.exponent, rounded.significand, false));
}

// The rare results below the normal range, kept out of the common path.
[[gnu::noinline]] constexpr SOFT_EXTENDED RoundPackSubnormal(bool negative, int32_t exponent, U128 sig) {
    return RoundPackNormal(negative, 0, ShiftRightSticky(sig, 1 - exponent));
}

[[gnu::always_inline]] constexpr SOFT_EXTENDED RoundPack(bool negative, int32_t exponent, U128 sig) {
    if (exponent < 1) return RoundPackSubnormal(negative, exponent, sig);
    return RoundPackNormal(negative, exponent, sig);
}

// The significand of a value `distance` (>= 0) binary places below
// another's, in 128 bits below that one's top, the lowest bit set when any
// set bit fell off the end.
[[gnu::always_inline]] constexpr U128 Aligned(uint64_t significand, int32_t distance) {
    if (distance == 0) return {significand, 0};
    if (distance < 64) return {significand >> distance, significand << (64 - distance)};
    if (distance == 64) return {0, significand};
    if (distance >= 128) return {0, 1};
    const uint64_t lost = significand << (128 - distance);
    return {0, (significand >> (distance - 64)) | (lost != 0 ? 1 : 0)};
}

// The exact sum of two magnitudes, a's exponent not below b's: a's
// significand the top of 128 bits and b's aligned below it.
[[gnu::always_inline]] constexpr WIDE WideSum(int32_t a_exponent, uint64_t a_significand, int32_t b_exponent, uint64_t b_significand) {
    const U128 small = Aligned(b_significand, a_exponent - b_exponent);
    U128 sum = {a_significand + small.hi, small.lo};
    if (sum.hi >= a_significand) return {a_exponent, sum};
    // Carry out of bit 127: one place right (the bit that falls off kept as
    // sticky), the carry as the new top bit.
    return {a_exponent + 1, {(sum.hi >> 1) | INTEGER_BIT, (sum.hi << 63) | (sum.lo >> 1) | (sum.lo & 1)}};
}

// A sum of two finite non-zero magnitudes with their signs.
[[gnu::always_inline]] constexpr SOFT_EXTENDED AddFinite(UNPACKED a, UNPACKED b) {
    // a gets the larger magnitude.
    if (b.exponent > a.exponent || (b.exponent == a.exponent && b.significand > a.significand)) {
        const UNPACKED t = a;
        a = b;
        b = t;
    }
    if (a.negative == b.negative) {
        const WIDE sum = WideSum(a.exponent, a.significand, b.exponent, b.significand);
        return RoundPack(a.negative, sum.exponent, sum.sig);
    }
    const U128 small = Aligned(b.significand, a.exponent - b.exponent);
    U128 diff = {a.significand - small.hi - (small.lo != 0 ? 1 : 0), 0 - small.lo};
    if (diff.hi == 0 && diff.lo == 0) return Zero(false);
    const int shift = diff.hi != 0 ? std::countl_zero(diff.hi) : 64 + std::countl_zero(diff.lo);
    return RoundPack(a.negative, a.exponent - shift, ShiftLeft(diff, shift));
}

// AddOrSubtract with an operand that is not a normal number.
[[gnu::noinline]] constexpr SOFT_EXTENDED AddOrSubtractSpecial(SOFT_EXTENDED a, SOFT_EXTENDED b, bool subtract) {
    const CLASS ca = Classify(a), cb = Classify(b);
    if (IsNan(ca) || IsNan(cb)) return PropagateNan(a, ca, b, cb);
    if (subtract) b = -b;
    if (ca == INFINITE || cb == INFINITE) {
        if (ca == INFINITE && cb == INFINITE && Negative(a) != Negative(b)) return Indefinite();
        return ca == INFINITE ? a : b;
    }
    if (ca == ZERO && cb == ZERO) return Zero(Negative(a) && Negative(b));
    if (ca == ZERO) return RoundPack(Negative(b), Unpack(b).exponent, {Unpack(b).significand, 0});
    if (cb == ZERO) return RoundPack(Negative(a), Unpack(a).exponent, {Unpack(a).significand, 0});
    return AddFinite(Unpack(a), Unpack(b));
}

[[gnu::always_inline]] constexpr SOFT_EXTENDED AddOrSubtract(SOFT_EXTENDED a, SOFT_EXTENDED b, bool subtract) {
    if (!BothNormal(a, b)) return AddOrSubtractSpecial(a, b, subtract);
    return AddFinite(Unpack(a), Unpack(subtract ? -b : b));
}

// The exact product of two normalised significands, normalised.
[[gnu::always_inline]] constexpr WIDE WideProduct(int32_t a_exponent, uint64_t a_significand, int32_t b_exponent, uint64_t b_significand) {
    const U128 product = MulWide(a_significand, b_significand);
    const int32_t exponent = a_exponent + b_exponent - BIAS + 1;
    if ((product.hi & INTEGER_BIT) == 0) return {exponent - 1, ShiftLeft(product, 1)};
    return {exponent, product};
}

// The product of two finite non-zero values.
[[gnu::always_inline]] constexpr SOFT_EXTENDED MultiplyFinite(SOFT_EXTENDED a, SOFT_EXTENDED b) {
    const bool negative = Negative(a) != Negative(b);
    const UNPACKED ua = Unpack(a), ub = Unpack(b);
    const WIDE product = WideProduct(ua.exponent, ua.significand, ub.exponent, ub.significand);
    return RoundPack(negative, product.exponent, product.sig);
}

// Multiply with an operand that is not a normal number.
[[gnu::noinline]] constexpr SOFT_EXTENDED MultiplySpecial(SOFT_EXTENDED a, SOFT_EXTENDED b) {
    const CLASS ca = Classify(a), cb = Classify(b);
    if (IsNan(ca) || IsNan(cb)) return PropagateNan(a, ca, b, cb);
    const bool negative = Negative(a) != Negative(b);
    if (ca == INFINITE || cb == INFINITE) {
        if (ca == ZERO || cb == ZERO) return Indefinite();
        return Infinity(negative);
    }
    if (ca == ZERO || cb == ZERO) return Zero(negative);
    return MultiplyFinite(a, b);
}

[[gnu::always_inline]] constexpr SOFT_EXTENDED Multiply(SOFT_EXTENDED a, SOFT_EXTENDED b) {
    if (!BothNormal(a, b)) return MultiplySpecial(a, b);
    return MultiplyFinite(a, b);
}

// The quotient of two finite non-zero values.
constexpr SOFT_EXTENDED DivideFinite(SOFT_EXTENDED a, SOFT_EXTENDED b) {
    const bool negative = Negative(a) != Negative(b);
    const UNPACKED ua = Unpack(a), ub = Unpack(b);
    // 66 quotient bits of ua / ub (the first may be 0), the remainder making
    // the sticky bit: the top bit by one comparison, the next 64 by one
    // 128-by-64 division, the last from twice that division's remainder.
    const uint64_t divisor = ub.significand;
    const uint64_t top = ua.significand >= divisor ? 1 : 0;
    const QUOTIENT64 middle = DivideWide(ua.significand - (top != 0 ? divisor : 0), 0, divisor);
    const uint64_t last = middle.remainder >= divisor - middle.remainder ? 1 : 0;
    const uint64_t remainder = last != 0 ? middle.remainder - (divisor - middle.remainder) : middle.remainder;
    const uint64_t quotient_hi = (top << 1) | (middle.quotient >> 63);
    const uint64_t quotient_lo = (middle.quotient << 1) | last;
    // The quotient q = floor(ua * 2^65 / ub) sits in bits 0..65: move it to
    // the top of 128 bits.
    U128 sig = ShiftLeft({quotient_hi, quotient_lo}, 62);
    if (remainder != 0) sig.lo |= 1;
    int32_t exponent = ua.exponent - ub.exponent + BIAS;
    if ((sig.hi & INTEGER_BIT) == 0) {
        sig = ShiftLeft(sig, 1);
        --exponent;
    }
    return RoundPack(negative, exponent, sig);
}

// Divide with an operand that is not a normal number.
[[gnu::noinline]] constexpr SOFT_EXTENDED DivideSpecial(SOFT_EXTENDED a, SOFT_EXTENDED b) {
    const CLASS ca = Classify(a), cb = Classify(b);
    if (IsNan(ca) || IsNan(cb)) return PropagateNan(a, ca, b, cb);
    const bool negative = Negative(a) != Negative(b);
    if (ca == INFINITE) return cb == INFINITE ? Indefinite() : Infinity(negative);
    if (cb == INFINITE) return Zero(negative);
    if (cb == ZERO) return ca == ZERO ? Indefinite() : Infinity(negative);
    if (ca == ZERO) return Zero(negative);
    return DivideFinite(a, b);
}

constexpr SOFT_EXTENDED Divide(SOFT_EXTENDED a, SOFT_EXTENDED b) {
    if (!BothNormal(a, b)) return DivideSpecial(a, b);
    return DivideFinite(a, b);
}

// Truncation of a finite value to a signed integer of `bits` bits (32 or
// 64); NaNs, infinities and values out of range give the smallest value.
constexpr int64_t Truncate(SOFT_EXTENDED x, int bits) {
    const int64_t indefinite = bits == 64 ? INT64_MIN : INT32_MIN;
    const CLASS c = Classify(x);
    if (c == ZERO) return 0;
    if (c != FINITE) return indefinite;
    const UNPACKED u = Unpack(x);
    const int32_t shift = BIAS + 63 - u.exponent;  // magnitude = significand >> shift
    if (shift >= 64) return 0;
    if (shift <= 0) return indefinite;  // 2^63 and above
    const uint64_t magnitude = u.significand >> shift;
    const uint64_t limit = (uint64_t{1} << (bits - 1)) - (u.negative ? 0 : 1);
    if (magnitude > limit) return indefinite;
    return u.negative ? static_cast<int64_t>(~magnitude + 1) : static_cast<int64_t>(magnitude);
}

}  // namespace soft_extended

constexpr SOFT_EXTENDED::SOFT_EXTENDED(double value) {
    using namespace soft_extended;
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int32_t exponent = static_cast<int32_t>((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    if (exponent == 0x7FF) {
        *this = fraction == 0 ? Infinity(negative) : Make(negative, MAX_EXPONENT, INTEGER_BIT | QUIET_BIT | (fraction << 11));
        return;
    }
    if (exponent == 0) {
        if (fraction == 0) {
            *this = Zero(negative);
            return;
        }
        const int shift = std::countl_zero(fraction);
        *this = Make(negative, static_cast<uint16_t>(BIAS - 1022 - (shift - 11)), fraction << shift);
        return;
    }
    *this = Make(negative, static_cast<uint16_t>(exponent - 1023 + BIAS), INTEGER_BIT | (fraction << 11));
}

constexpr SOFT_EXTENDED::operator int64_t() const { return soft_extended::Truncate(*this, 64); }

constexpr SOFT_EXTENDED::operator int32_t() const {
    return static_cast<int32_t>(soft_extended::Truncate(*this, 32));
}

constexpr SOFT_EXTENDED::operator double() const {
    using namespace soft_extended;
    const CLASS c = Classify(*this);
    const bool negative = Negative(*this);
    const uint64_t sign = negative ? uint64_t{1} << 63 : 0;
    if (c == ZERO) return std::bit_cast<double>(sign);
    if (c == INFINITE) return std::bit_cast<double>(sign | (uint64_t{0x7FF} << 52));
    if (c == UNSUPPORTED) return std::bit_cast<double>((uint64_t{0xFFF8} << 48));
    if (c != FINITE) {
        return std::bit_cast<double>(sign | (uint64_t{0x7FF} << 52) | (uint64_t{1} << 51) |
                                     ((significand >> 11) & ((uint64_t{1} << 52) - 1)));
    }
    const UNPACKED u = Unpack(*this);
    int32_t exponent = u.exponent - BIAS + 1023;  // double's biased exponent
    // Keep 53 bits, or fewer for double's subnormals.
    int drop = 11;
    if (exponent < 1) {
        drop += 1 - exponent;
        exponent = 0;
    }
    if (drop > 64) return std::bit_cast<double>(sign);
    uint64_t kept = drop == 64 ? 0 : u.significand >> drop;
    const uint64_t rest = drop == 64 ? u.significand : u.significand << (64 - drop);
    const uint64_t half = uint64_t{1} << 63;
    if (rest > half || (rest == half && (kept & 1) != 0)) {
        ++kept;
        if (kept == (uint64_t{1} << 53)) {
            kept >>= 1;
            ++exponent;
        }
    }
    if (exponent == 0 && (kept >> 52) != 0) exponent = 1;
    if (exponent >= 0x7FF) return std::bit_cast<double>(sign | (uint64_t{0x7FF} << 52));
    return std::bit_cast<double>(sign | (static_cast<uint64_t>(exponent) << 52) | (kept & ((uint64_t{1} << 52) - 1)));
}

constexpr SOFT_EXTENDED operator+(SOFT_EXTENDED a, SOFT_EXTENDED b) { return soft_extended::AddOrSubtract(a, b, false); }
constexpr SOFT_EXTENDED operator-(SOFT_EXTENDED a, SOFT_EXTENDED b) { return soft_extended::AddOrSubtract(a, b, true); }
constexpr SOFT_EXTENDED operator*(SOFT_EXTENDED a, SOFT_EXTENDED b) { return soft_extended::Multiply(a, b); }
constexpr SOFT_EXTENDED operator/(SOFT_EXTENDED a, SOFT_EXTENDED b) { return soft_extended::Divide(a, b); }

namespace soft_extended {

// The order of two values of one sign from keys that order their
// magnitudes: reversed for negative values.
constexpr std::partial_ordering OrderOfKeys(bool negative, U128 ka, U128 kb) {
    std::partial_ordering magnitude = std::partial_ordering::equivalent;
    if (ka.hi != kb.hi) {
        magnitude = ka.hi < kb.hi ? std::partial_ordering::less : std::partial_ordering::greater;
    } else if (ka.lo != kb.lo) {
        magnitude = ka.lo < kb.lo ? std::partial_ordering::less : std::partial_ordering::greater;
    }
    if (!negative) return magnitude;
    if (magnitude == std::partial_ordering::less) return std::partial_ordering::greater;
    if (magnitude == std::partial_ordering::greater) return std::partial_ordering::less;
    return magnitude;
}

// The order with an operand that is not a normal number.
[[gnu::noinline]] constexpr std::partial_ordering CompareSpecial(SOFT_EXTENDED a, SOFT_EXTENDED b) {
    const CLASS ca = Classify(a), cb = Classify(b);
    if (IsNan(ca) || IsNan(cb)) return std::partial_ordering::unordered;
    if (ca == ZERO && cb == ZERO) return std::partial_ordering::equivalent;
    // A key that orders the magnitudes: infinity above every finite value.
    auto key = [](SOFT_EXTENDED x, CLASS c) {
        if (c == ZERO) return U128{0, 0};
        if (c == INFINITE) return U128{uint64_t{1} << 32, 0};
        const UNPACKED u = Unpack(x);
        return U128{static_cast<uint64_t>(u.exponent + 64), u.significand};
    };
    const bool a_negative = ca != ZERO && Negative(a);
    const bool b_negative = cb != ZERO && Negative(b);
    if (a_negative != b_negative) return a_negative ? std::partial_ordering::less : std::partial_ordering::greater;
    return OrderOfKeys(a_negative, key(a, ca), key(b, cb));
}

}  // namespace soft_extended

// Ordered by value: zeros of both signs are equal, a NaN is unordered with
// everything, itself included. Normal numbers order by sign, then by
// exponent and significand.
[[gnu::always_inline]] constexpr std::partial_ordering operator<=>(SOFT_EXTENDED a, SOFT_EXTENDED b) {
    using namespace soft_extended;
    if (!BothNormal(a, b)) return CompareSpecial(a, b);
    const bool a_negative = Negative(a);
    if (a_negative != Negative(b)) return a_negative ? std::partial_ordering::less : std::partial_ordering::greater;
    return OrderOfKeys(a_negative, {Exponent(a), a.significand}, {Exponent(b), b.significand});
}

constexpr bool operator==(SOFT_EXTENDED a, SOFT_EXTENDED b) { return (a <=> b) == std::partial_ordering::equivalent; }

namespace soft_extended {

// A positive normal value held in its fields, for runs of sums and products
// among positive values (the repeated multiplication of the power): each
// operation is the packed one's own arithmetic (WideSum, WideProduct,
// RoundMagnitude) without its classification, unpacking and packing. A
// value is in range with an exponent of 2..MAX_EXPONENT - 3. On operands in
// range, an operation whose result is in range gives exactly the packed
// operation's bits: its operands are normal, so the packed one takes its
// finite path; its exponent before the rounding is at least 1 (the rounding
// adds at most 1), so it takes no subnormal path; and after it at most
// MAX_EXPONENT - 1, so it gives no infinity. A run keeps its values in
// range, or stops.
struct POSITIVE {
    MAGNITUDE m;

    // x positive and normal.
    static constexpr POSITIVE Of(SOFT_EXTENDED x) { return {{Exponent(x), x.significand}}; }
    // A whole number above 0, exactly.
    static constexpr POSITIVE Whole(uint64_t value) {
        const int shift = std::countl_zero(value);
        return {{BIAS + 63 - shift, value << shift}};
    }
    constexpr SOFT_EXTENDED Packed() const { return Make(false, static_cast<uint16_t>(m.exponent), m.significand); }

    friend constexpr POSITIVE operator+(POSITIVE a, POSITIVE b) {
        // Of equal exponents the order makes no difference to the sum.
        if (b.m.exponent > a.m.exponent) {
            const POSITIVE t = a;
            a = b;
            b = t;
        }
        const WIDE sum = WideSum(a.m.exponent, a.m.significand, b.m.exponent, b.m.significand);
        return {RoundMagnitude(sum.exponent, sum.sig)};
    }
    friend constexpr POSITIVE operator*(POSITIVE a, POSITIVE b) {
        const WIDE product = WideProduct(a.m.exponent, a.m.significand, b.m.exponent, b.m.significand);
        return {RoundMagnitude(product.exponent, product.sig)};
    }
    friend constexpr bool operator<(POSITIVE a, POSITIVE b) {
        return a.m.exponent != b.m.exponent ? a.m.exponent < b.m.exponent : a.m.significand < b.m.significand;
    }
    friend constexpr bool operator==(POSITIVE a, POSITIVE b) {
        return a.m.exponent == b.m.exponent && a.m.significand == b.m.significand;
    }
};

constexpr bool InRange(POSITIVE x) { return x.m.exponent >= 2 && x.m.exponent <= MAX_EXPONENT - 3; }

// A value split into its whole part and the rest.
struct SPLIT {
    uint64_t whole;
    POSITIVE fraction;  // exponent 0, out of range, when the value is whole
};

// x (below 2^63) split exactly: the rest is what the packed x - whole gives,
// the difference being exact. Its bits are those of x below the unit,
// normalised.
constexpr SPLIT Split(POSITIVE x) {
    const int32_t unit = x.m.exponent - BIAS;  // x lies in [2^unit, 2^(unit + 1))
    if (unit < 0) return {0, x};
    const uint64_t whole = x.m.significand >> (63 - unit);
    const uint64_t rest = unit == 63 ? 0 : x.m.significand << (unit + 1);  // the value rest * 2^-64
    if (rest == 0) return {whole, {{0, 0}}};
    const int shift = std::countl_zero(rest);
    return {whole, {{BIAS - 1 - shift, rest << shift}}};
}

// Whether x is positive and normal with an exponent in POSITIVE's range.
constexpr bool OpensInRange(SOFT_EXTENDED x) {
    return !Negative(x) && IsNormal(x) && InRange(POSITIVE::Of(x));
}

}  // namespace soft_extended

namespace soft_extended {

// An unsigned integer of up to BIG_LIMBS 32-bit limbs, lowest first, for
// reading literals exactly.
constexpr int BIG_LIMBS = 600;
struct BIG {
    uint32_t limb[BIG_LIMBS] = {};
    int used = 0;  // limbs in use; the top one is non-zero
};

constexpr void BigMulAdd(BIG& x, uint32_t factor, uint32_t addend) {
    uint64_t carry = addend;
    for (int i = 0; i < x.used; ++i) {
        const uint64_t t = uint64_t{x.limb[i]} * factor + carry;
        x.limb[i] = static_cast<uint32_t>(t);
        carry = t >> 32;
    }
    if (carry != 0) x.limb[x.used++] = static_cast<uint32_t>(carry);
}

constexpr int BigBitLength(const BIG& x) {
    return x.used == 0 ? 0 : 32 * x.used - std::countl_zero(x.limb[x.used - 1]);
}

constexpr bool BigBit(const BIG& x, int bit) {
    return bit / 32 < x.used && ((x.limb[bit / 32] >> (bit % 32)) & 1) != 0;
}

constexpr BIG BigShiftLeft(const BIG& x, int n) {
    BIG y;
    if (x.used == 0) return y;
    const int limbs = n / 32, bits = n % 32;
    for (int i = x.used - 1; i >= 0; --i) {
        const uint64_t t = uint64_t{x.limb[i]} << bits;
        y.limb[i + limbs + 1] |= static_cast<uint32_t>(t >> 32);
        y.limb[i + limbs] |= static_cast<uint32_t>(t);
    }
    y.used = x.used + limbs + 1;
    while (y.used > 0 && y.limb[y.used - 1] == 0) --y.used;
    return y;
}

constexpr int BigCompare(const BIG& a, const BIG& b) {
    if (a.used != b.used) return a.used < b.used ? -1 : 1;
    for (int i = a.used - 1; i >= 0; --i)
        if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
    return 0;
}

// a - b, for a >= b.
constexpr void BigSubtract(BIG& a, const BIG& b) {
    int64_t borrow = 0;
    for (int i = 0; i < a.used; ++i) {
        int64_t t = int64_t{a.limb[i]} - (i < b.used ? int64_t{b.limb[i]} : 0) - borrow;
        borrow = t < 0 ? 1 : 0;
        a.limb[i] = static_cast<uint32_t>(t + (borrow << 32));
    }
    while (a.used > 0 && a.limb[a.used - 1] == 0) --a.used;
}

// The value q * 2^scale rounded, q non-zero, with `inexact` telling that
// the true value is a little above it.
constexpr SOFT_EXTENDED RoundBig(bool negative, const BIG& q, int32_t scale, bool inexact) {
    const int length = BigBitLength(q);
    U128 sig = {0, 0};
    for (int i = 0; i < 128 && i < length; ++i) {
        if (!BigBit(q, length - 1 - i)) continue;
        if (i < 64) {
            sig.hi |= uint64_t{1} << (63 - i);
        } else {
            sig.lo |= uint64_t{1} << (127 - i);
        }
    }
    for (int i = 0; i < length - 128 && !inexact; ++i) inexact = BigBit(q, i);
    if (inexact) sig.lo |= 1;
    const int32_t exponent = scale + length - 1 + BIAS;
    if (exponent > 2 * MAX_EXPONENT) return Infinity(negative);
    return RoundPack(negative, exponent < -2 * MAX_EXPONENT ? -2 * MAX_EXPONENT : exponent, sig);
}

constexpr int DigitOf(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value of a C++ floating or integer literal's characters (decimal, or
// hexadecimal with a binary exponent), rounded to nearest even once.
constexpr SOFT_EXTENDED Parse(const char* text) {
    bool hex = false;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        hex = true;
        text += 2;
    }
    const uint32_t radix = hex ? 16 : 10;
    BIG mantissa;
    int32_t exponent = 0;  // of 10, or of 2 for hexadecimal
    bool point = false;
    for (; *text != '\0'; ++text) {
        const char c = *text;
        if (c == '\'') continue;
        if (c == '.') {
            point = true;
            continue;
        }
        if ((!hex && (c == 'e' || c == 'E')) || (hex && (c == 'p' || c == 'P'))) break;
        const int digit = DigitOf(c);
        if (digit < 0 || digit >= static_cast<int>(radix)) break;
        // Digits past the first 800 can only make the value inexact.
        if (BigBitLength(mantissa) < 2700) {
            BigMulAdd(mantissa, radix, static_cast<uint32_t>(digit));
            if (point) exponent -= hex ? 4 : 1;
        } else if (!point) {
            exponent += hex ? 4 : 1;
        }
    }
    if (*text == 'e' || *text == 'E' || *text == 'p' || *text == 'P') {
        ++text;
        bool minus = false;
        if (*text == '+' || *text == '-') minus = *text++ == '-';
        int32_t value = 0;
        for (; *text >= '0' && *text <= '9'; ++text)
            if (value < 100000) value = value * 10 + (*text - '0');
        exponent += minus ? -value : value;
    }
    if (mantissa.used == 0) return Zero(false);
    if (hex) return RoundBig(false, mantissa, exponent, false);
    const int32_t magnitude = exponent + BigBitLength(mantissa) * 3 / 10;
    if (magnitude > 5000) return Infinity(false);
    if (magnitude < -5000) return Zero(false);
    if (exponent >= 0) {
        for (int32_t i = 0; i < exponent; ++i) BigMulAdd(mantissa, 10, 0);
        return RoundBig(false, mantissa, 0, false);
    }
    // mantissa / 10^k = (mantissa / 5^k) * 2^-k: 68 quotient bits of the
    // division, the remainder making the sticky bit.
    BIG divisor;
    divisor.limb[0] = 1;
    divisor.used = 1;
    for (int32_t i = 0; i < -exponent; ++i) BigMulAdd(divisor, 5, 0);
    const int shift = 67 + BigBitLength(divisor) - BigBitLength(mantissa);
    BIG remainder = shift > 0 ? BigShiftLeft(mantissa, shift) : mantissa;
    const int top_bit = 67 + (shift < 0 ? -shift : 0);
    BIG quotient;
    quotient.used = top_bit / 32 + 1;
    for (int bit = top_bit; bit >= 0; --bit) {
        const BIG step = BigShiftLeft(divisor, bit);
        if (BigCompare(remainder, step) < 0) continue;
        BigSubtract(remainder, step);
        quotient.limb[bit / 32] |= uint32_t{1} << (bit % 32);
    }
    while (quotient.used > 0 && quotient.limb[quotient.used - 1] == 0) --quotient.used;
    return RoundBig(false, quotient, exponent - (shift > 0 ? shift : 0), remainder.used != 0);
}

}  // namespace soft_extended
