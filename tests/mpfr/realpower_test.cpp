// Tests of the real power against MPFR's correctly rounded power at the
// extended format's precision and range: exact cases, hard cases at the
// edges of the format, and seeded random operands.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
// The intmax_t functions of MPFR (mpfr_set_uj_2exp) need <cstdint> first and this.
#define MPFR_USE_INTMAX_T
#include <gmp.h>
#include <mpfr.h>

#include <cstdio>
#include <random>
#include <string>

#include "arith/realpower.h"

namespace {

constexpr uint64_t INT_BIT = uint64_t{1} << 63;
constexpr int32_t BIAS = 16383;

// An extended value into an MPFR number of 64 bits, exactly.
void SetExact(mpfr_t out, EXTENDED x) {
    const EXTENDED_BITS b = BitsOf(x);
    const long exponent = (b.exponent == 0 ? 1 : b.exponent) - BIAS - 63;
    mpfr_set_uj_2exp(out, b.significand, exponent, MPFR_RNDN);
    if (b.negative) mpfr_neg(out, out, MPFR_RNDN);
}

// The MPFR power x^y rounded to nearest in the extended format, subnormals
// included, against RealPower; empty when they agree.
std::string Disagreement(EXTENDED x, EXTENDED y) {
    mpfr_exp_t old_min = mpfr_get_emin(), old_max = mpfr_get_emax();
    mpfr_set_emin(-16444);  // 2^-16445 is 0.1b * 2^-16444
    mpfr_set_emax(16384);
    mpfr_t mx, my, expected, got;
    mpfr_inits2(64, mx, my, expected, got, static_cast<mpfr_ptr>(nullptr));
    SetExact(mx, x);
    SetExact(my, y);
    int inexact = mpfr_pow(expected, mx, my, MPFR_RNDN);
    mpfr_subnormalize(expected, inexact, MPFR_RNDN);
    const EXTENDED result = RealPower(x, y);
    SetExact(got, result);
    std::string text;
    if (!mpfr_equal_p(expected, got) || BitsOf(result).negative) {
        const EXTENDED_BITS xb = BitsOf(x), yb = BitsOf(y), rb = BitsOf(result);
        char line[200];
        std::snprintf(line, sizeof line, "x %04x:%016" PRIx64 " y %04x:%016" PRIx64 " got %04x:%016" PRIx64, xb.exponent,
                      xb.significand, yb.exponent, yb.significand, rb.exponent, rb.significand);
        text = line;
        char* shown = nullptr;
        mpfr_asprintf(&shown, " expected %.25Rg got %.25Rg", expected, got);
        text += shown;
        mpfr_free_str(shown);
    }
    mpfr_clears(mx, my, expected, got, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_emin(old_min);
    mpfr_set_emax(old_max);
    return text;
}

EXTENDED Bits(uint16_t exponent, uint64_t significand) { return FromBits({false, exponent, significand}); }

TEST(RealPower, ExactCases) {
    struct ROW {
        const char* label;
        EXTENDED x, y, expected;
    };
    const ROW rows[] = {
        {"9^0.5", 9, 0.5_ext, 3},
        {"4^0.5", 4, 0.5_ext, 2},
        {"16^0.25", 16, 0.25_ext, 2},
        {"81^0.75", 81, 0.75_ext, 27},
        {"7^8^0.75", 5764801, 0.75_ext, 117649},
        {"3^40^0.5", EXTENDED(uint64_t{12157665459056928801u}), 0.5_ext, 3486784401},
        {"(2^32 - 1)^2 ^ 0.5", EXTENDED(uint64_t{18446744065119617025u}), 0.5_ext, 4294967295},
        {"0.25^0.5", 0.25_ext, 0.5_ext, 0.5_ext},
        {"2^-16444 ^ 0.5", Bits(0, 2), 0.5_ext, Bits(BIAS - 8222, INT_BIT)},
        {"x^1", 2147483647.75_ext, 1, 2147483647.75_ext},
        {"0^y", 0, 0.3_ext, 0},
        {"1^y", 1, 0.7_ext, 1},
    };
    for (const ROW& row : rows) {
        EXPECT_TRUE(SameBits(RealPower(row.x, row.y), row.expected)) << row.label;
        EXPECT_EQ(Disagreement(row.x, row.y), "") << row.label;
    }
}

// Operands at the format's edges: subnormal bases with exponents near 1
// (subnormal results), bases and exponents next to 1, the largest base,
// exponents far below an ulp.
TEST(RealPower, HardCasesMatchMpfr) {
    const EXTENDED below_one = 1 - 0x1p-64_ext;
    const EXTENDED tiny = Bits(0, 1);
    const EXTENDED cases[][2] = {
        {2, 0.5_ext},
        {2, 0.75_ext},
        {3, 0.5_ext},
        {10, 0.1_ext},
        {tiny, below_one},
        {tiny, 0.99999_ext},
        {tiny, 0.5_ext},
        {Bits(0, INT_BIT - 1), below_one},
        {Bits(1, INT_BIT), 0.999_ext},
        {2147483647.99999999_ext, below_one},
        {2147483647, 0.5_ext},
        {1 + 0x1p-63_ext, 0x1p-64_ext},
        {1 + 0x1p-63_ext, below_one},
        {below_one, 0.5_ext},
        {below_one, 0x1p-70_ext},
        {0.5_ext, 0x1p-64_ext},
        {0.5_ext, 0x1p-65_ext},
        {2, tiny},
        {2, 0x1p-63_ext},
        {2, 0x1p-64_ext},
        {2, 0x1p-65_ext},
        {2147483647, tiny},
        {0x1p-64_ext, 0.5_ext},
        {1.0000000001_ext, 0.00000000001_ext},
        {123456.789_ext, 1 / 3.0_ext},
        {5, 1 / 7.0_ext},
    };
    for (const auto& c : cases) EXPECT_EQ(Disagreement(c[0], c[1]), "");
}

// A random base as the calculator forms one (an integer part of any length
// plus a 64-bit fraction), or of any exponent down to the subnormals.
EXTENDED RandomBase(std::mt19937_64& random) {
    if (random() % 4 == 0) {
        const auto exponent = static_cast<uint16_t>(random() % (BIAS + 31));
        const uint64_t significand = random();
        return Bits(exponent, exponent == 0 ? significand >> 1 : significand | INT_BIT);
    }
    const auto integ = static_cast<int32_t>(random() >> (33 + random() % 31));
    return integ + static_cast<EXTENDED>(random()) * 0x1p-64_ext;
}

// A random exponent in (0, 1]: 64 random bits at any of the first 100
// binary places, or a reciprocal 1/k as a root forms it.
EXTENDED RandomExponent(std::mt19937_64& random) {
    if (random() % 4 == 0) return 1 / static_cast<EXTENDED>(2 + random() % 100000);
    EXTENDED y = static_cast<EXTENDED>(random() | 1) * 0x1p-64_ext;
    for (uint64_t k = random() % 100; k > 0; --k) y = y / 2;
    return y;
}

TEST(RealPower, RandomOperandsMatchMpfr) {
    std::mt19937_64 random(20261222);
    int failures = 0;
    std::string shown;
    for (int i = 0; i < 100000; ++i) {
        const EXTENDED x = RandomBase(random);
        const EXTENDED y = RandomExponent(random);
        const std::string d = Disagreement(x, y);
        if (d.empty()) continue;
        if (failures++ < 10) shown += d + "\n";
    }
    EXPECT_EQ(failures, 0) << shown;
}

}  // namespace
