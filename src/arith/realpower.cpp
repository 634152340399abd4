// The real power x^y for a fractional exponent, computed in fixed point
// with integers only, so that every machine gives the same bits: the
// logarithm and the exponential by shift-and-add steps, with enough bits
// to round to nearest even correctly, and more bits again in the rare case
// where the result lies too close to a halfway point to tell.
#include "arith/realpower.h"

#include <array>
#include <bit>
#include <cstdint>

namespace {

using extended_format::BIAS;
using extended_format::INDEFINITE_SIGNIFICAND;
using extended_format::INTEGER_BIT;
using extended_format::MAX_EXPONENT;

// A non-negative fixed-point number of N 32-bit limbs, the first the
// integer part, the others 32 fraction bits each (most significant first).
template <int N>
struct FIX {
    std::array<uint32_t, N> limb{};
};

constexpr int FractionBits(int n) { return 32 * (n - 1); }

template <int N>
bool IsZero(const FIX<N>& a) {
    for (uint32_t l : a.limb)
        if (l != 0) return false;
    return true;
}

template <int N>
bool Less(const FIX<N>& a, const FIX<N>& b) {
    for (int i = 0; i < N; ++i)
        if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i];
    return false;
}

template <int N>
FIX<N> Add(const FIX<N>& a, const FIX<N>& b) {
    FIX<N> r;
    uint64_t carry = 0;
    for (int i = N - 1; i >= 0; --i) {
        const uint64_t t = uint64_t{a.limb[i]} + b.limb[i] + carry;
        r.limb[i] = static_cast<uint32_t>(t);
        carry = t >> 32;
    }
    return r;
}

// a - b, for a >= b.
template <int N>
FIX<N> Subtract(const FIX<N>& a, const FIX<N>& b) {
    FIX<N> r;
    uint64_t borrow = 0;
    for (int i = N - 1; i >= 0; --i) {
        const uint64_t t = uint64_t{a.limb[i]} - b.limb[i] - borrow;
        r.limb[i] = static_cast<uint32_t>(t);
        borrow = (t >> 32) != 0 ? 1 : 0;
    }
    return r;
}

// a * 2^-k, truncated.
template <int N>
FIX<N> ShiftRight(const FIX<N>& a, int k) {
    FIX<N> r;
    const int limbs = k / 32, bits = k % 32;
    for (int i = N - 1; i >= limbs; --i) {
        uint64_t t = a.limb[i - limbs] >> bits;
        if (bits != 0 && i - limbs - 1 >= 0) t |= uint64_t{a.limb[i - limbs - 1]} << (32 - bits);
        r.limb[i] = static_cast<uint32_t>(t);
    }
    return r;
}

// a * 2^k, the integer part kept modulo 2^32.
template <int N>
FIX<N> ShiftLeft(const FIX<N>& a, int k) {
    FIX<N> r;
    const int limbs = k / 32, bits = k % 32;
    for (int i = 0; i + limbs < N; ++i) {
        uint64_t t = uint64_t{a.limb[i + limbs]} << bits;
        if (bits != 0 && i + limbs + 1 < N) t |= a.limb[i + limbs + 1] >> (32 - bits);
        r.limb[i] = static_cast<uint32_t>(t);
    }
    return r;
}

template <int N>
FIX<N> MultiplySmall(const FIX<N>& a, uint32_t m) {
    FIX<N> r;
    uint64_t carry = 0;
    for (int i = N - 1; i >= 0; --i) {
        const uint64_t t = uint64_t{a.limb[i]} * m + carry;
        r.limb[i] = static_cast<uint32_t>(t);
        carry = t >> 32;
    }
    return r;
}

template <int N>
FIX<N> DivideSmall(const FIX<N>& a, uint32_t d) {
    FIX<N> r;
    uint64_t remainder = 0;
    for (int i = 0; i < N; ++i) {
        const uint64_t t = (remainder << 32) | a.limb[i];
        r.limb[i] = static_cast<uint32_t>(t / d);
        remainder = t % d;
    }
    return r;
}

// a * b, truncated, for a product below 2^32.
template <int N>
FIX<N> Multiply(const FIX<N>& a, const FIX<N>& b) {
    // Column k weighs 2^(-32 k); a limb product of columns i and j puts its
    // low half in column i + j and its high half in column i + j - 1.
    std::array<uint64_t, 2 * N> column{};
    for (int i = 0; i < N; ++i) {
        for (int j = 0; j < N; ++j) {
            const uint64_t p = uint64_t{a.limb[i]} * b.limb[j];
            column[static_cast<size_t>(i + j)] += p & 0xFFFFFFFF;
            if (i + j > 0) column[static_cast<size_t>(i + j - 1)] += p >> 32;
        }
    }
    FIX<N> r;
    uint64_t carry = 0;
    for (int k = 2 * N - 1; k >= 0; --k) {
        const uint64_t t = column[static_cast<size_t>(k)] + carry;
        if (k < N) r.limb[static_cast<size_t>(k)] = static_cast<uint32_t>(t);
        carry = t >> 32;
    }
    return r;
}

template <int N>
FIX<N> Whole(uint32_t n) {
    FIX<N> r;
    r.limb[0] = n;
    return r;
}

// sig * 2^-shift, truncated, for shift >= 0.
template <int N>
FIX<N> FromSignificand(uint64_t sig, int shift) {
    FIX<N> r;
    // Bit `bit` of sig weighs 2^(bit - shift); bits below the last fraction
    // place are dropped.
    for (int bit = 0; bit < 64; ++bit) {
        if (((sig >> bit) & 1) == 0) continue;
        const int position = shift - bit;  // weight 2^-position
        if (position < 0 || position > FractionBits(N)) continue;
        if (position == 0) {
            r.limb[0] |= 1;
            continue;
        }
        const int index = (position - 1) / 32 + 1;
        r.limb[static_cast<size_t>(index)] |= uint32_t{1} << (31 - (position - 1) % 32);
    }
    return r;
}

// The steps of the shift-and-add loops: the factors (1 - 2^-k) for k up
// to about half the fraction bits, after which one term of the series is
// enough.
constexpr int Steps(int n) { return FractionBits(n) / 2 + 2; }

// c_k = -ln(1 - 2^-k) = sum over j of 2^-kj / j, for k = 1..Steps; c_1 is ln 2.
template <int N>
const std::array<FIX<N>, Steps(N) + 1>& LogTable() {
    static const std::array<FIX<N>, Steps(N) + 1> table = [] {
        std::array<FIX<N>, Steps(N) + 1> t{};
        for (int k = 1; k <= Steps(N); ++k) {
            FIX<N> sum;
            for (int j = 1; k * j <= FractionBits(N); ++j) {
                FIX<N> term = ShiftRight(Whole<N>(1), k * j);
                sum = Add(sum, DivideSmall(term, static_cast<uint32_t>(j)));
            }
            t[static_cast<size_t>(k)] = sum;
        }
        return t;
    }();
    return table;
}

// ln m for 1 <= m < 2: m is brought down to 1 by factors (1 - 2^-k), whose
// logarithms add up, and the rest d gives ln(1 + d) = d - d^2 / 2.
template <int N>
FIX<N> LogOfSignificand(const FIX<N>& m) {
    const auto& c = LogTable<N>();
    const FIX<N> one = Whole<N>(1);
    FIX<N> u = m, sum;
    for (int k = 1; k <= Steps(N); ++k) {
        for (;;) {
            FIX<N> next = Subtract(u, ShiftRight(u, k));
            if (Less(next, one)) break;
            u = next;
            sum = Add(sum, c[static_cast<size_t>(k)]);
        }
    }
    const FIX<N> d = Subtract(u, one);
    return Subtract(Add(sum, d), ShiftRight(Multiply(d, d), 1));
}

// e^-r for 0 <= r <= ln 2, times 2: r is taken apart into the c_k, each
// one multiplying by (1 - 2^-k), and the rest s gives e^-s = 1 - s + s^2 / 2.
template <int N>
FIX<N> TwiceExpMinus(FIX<N> r) {
    const auto& c = LogTable<N>();
    FIX<N> e = Whole<N>(2);
    for (int k = 1; k <= Steps(N); ++k) {
        while (!Less(r, c[static_cast<size_t>(k)])) {
            r = Subtract(r, c[static_cast<size_t>(k)]);
            e = Subtract(e, ShiftRight(e, k));
        }
    }
    const FIX<N> er = Multiply(e, r);
    return Add(Subtract(e, er), ShiftRight(Multiply(er, r), 1));
}

// The rounding of an approximation, or none when it lies too near a
// halfway point for its error bound.
struct ROUNDED {
    bool decided;
    EXTENDED_BITS bits;
};

// Bits of error allowed in the last place of z and of the result: the
// sum of the truncations and table errors, with room to spare.
constexpr int ERROR_BITS = 26;

// x^y for x = m * 2^ex (m = significand / 2^63) and y = y_sig * 2^-y_shift.
template <int N>
ROUNDED PowerAt(uint64_t significand, int32_t ex, uint64_t y_sig, int y_shift) {
    const auto& c = LogTable<N>();
    const FIX<N> ln2 = c[1];
    const FIX<N> m = FromSignificand<N>(significand, 63);
    const FIX<N> log_m = LogOfSignificand(m);
    // L = ln x = ex ln 2 + ln m, as a magnitude and a sign.
    const bool negative = ex < 0;
    const uint32_t ex_magnitude = static_cast<uint32_t>(negative ? -ex : ex);
    const FIX<N> ex_ln2 = MultiplySmall(ln2, ex_magnitude);
    const FIX<N> log_x = negative ? Subtract(ex_ln2, log_m) : Add(ex_ln2, log_m);
    const FIX<N> z = Multiply(log_x, FromSignificand<N>(y_sig, y_shift));  // |y ln x|

    // z = q ln 2 + rest, 0 <= rest < ln 2; q starts a little below z / ln 2
    // (1.442 < 1 / ln 2) and counts up.
    uint32_t q = z.limb[0] / 1000 * 1442 + z.limb[0] % 1000 * 1442 / 1000;
    FIX<N> rest = Subtract(z, MultiplySmall(ln2, q));
    while (!Less(rest, ln2)) {
        rest = Subtract(rest, ln2);
        ++q;
    }
    // x^y = 2^n e^r = 2^(n + 1) e^-(ln 2 - r), with 0 <= r < ln 2.
    int32_t n;
    FIX<N> r_complement;
    if (!negative) {
        n = static_cast<int32_t>(q);
        r_complement = Subtract(ln2, rest);
    } else if (IsZero(rest)) {
        n = -static_cast<int32_t>(q);
        r_complement = ln2;
    } else {
        n = -static_cast<int32_t>(q) - 1;
        r_complement = rest;
    }
    FIX<N> e = TwiceExpMinus(r_complement);  // e^r, in [1, 2] up to the error
    if (e.limb[0] >= 2) {
        e = ShiftRight(e, 1);
        ++n;
    } else if (e.limb[0] == 0) {
        e = ShiftLeft(e, 1);
        --n;
    }

    // Keep 64 bits (fewer for a subnormal result): kept = floor(e 2^f),
    // the rest of e 2^f decides the rounding.
    int32_t exponent = n + BIAS;
    int f = 63;
    if (exponent < 1) {
        f -= 1 - exponent;
        exponent = 0;
    }
    if (f < 0) return {true, {false, 0, 0}};  // never for x >= the smallest subnormal
    const uint64_t top_fraction = (uint64_t{e.limb[1]} << 32) | e.limb[2];
    uint64_t kept = uint64_t{e.limb[0]} << f;
    if (f > 0) kept |= top_fraction >> (64 - f);
    FIX<N> fraction = ShiftLeft(e, f);  // its fraction limbs are those of e 2^f
    fraction.limb[0] = 0;
    const FIX<N> half = ShiftRight(Whole<N>(1), 1);
    const FIX<N> distance = Less(fraction, half) ? Subtract(half, fraction) : Subtract(fraction, half);
    const FIX<N> tolerance = ShiftLeft(ShiftRight(Whole<N>(1), FractionBits(N)), ERROR_BITS + f + 2);
    if (!Less(tolerance, distance)) return {false, {}};
    return {true, extended_format::RoundedBits(false, exponent, kept, !Less(fraction, half))};
}

}  // namespace

EXTENDED RealPower(EXTENDED x, EXTENDED y) {
    const EXTENDED_BITS xb = BitsOf(x), yb = BitsOf(y);
    const bool x_valid = x >= 0 && xb.exponent < MAX_EXPONENT;
    const bool y_valid = !yb.negative && yb.exponent < MAX_EXPONENT && y > 0 && y <= 1;
    if (!x_valid || !y_valid) return FromBits({true, MAX_EXPONENT, INDEFINITE_SIGNIFICAND});
    if (y == 1 || x == 0 || x == 1) return x == 0 ? EXTENDED(0) : x;
    // x = significand * 2^(ex - 63) with the integer bit set; y likewise.
    uint64_t significand = xb.significand;
    int32_t ex = xb.exponent == 0 ? 1 - BIAS : xb.exponent - BIAS;
    const int x_shift = std::countl_zero(significand);
    significand <<= x_shift;
    ex -= x_shift;
    uint64_t y_sig = yb.significand;
    int32_t ey = yb.exponent == 0 ? 1 - BIAS : yb.exponent - BIAS;
    const int y_lead = std::countl_zero(y_sig);
    y_sig <<= y_lead;
    ey -= y_lead;
    // y = y_sig * 2^-(63 - ey). Bits of y beyond a level's fraction bits
    // are dropped; their share of y ln x is within the error bound.
    const int y_shift = 63 - ey;

    ROUNDED r = PowerAt<6>(significand, ex, y_sig, y_shift);
    if (!r.decided) r = PowerAt<12>(significand, ex, y_sig, y_shift);
    if (!r.decided) r = PowerAt<34>(significand, ex, y_sig, y_shift);
    return FromBits(r.bits);
}
