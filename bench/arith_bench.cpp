// Speed of the power repetition and the multiplication, against a bare chain
// of extended multiplications, the limit of any exact repetition. Prints a
// table; run it on a quiet machine.
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "arith/power.h"

namespace {

// The largest int32_t, so the longest whole exponent CalcPower can repeat. Loops must compare with
// < because i <= LONGEST would overflow.
constexpr int32_t LONGEST = 2147483647;

using CLOCK = std::chrono::steady_clock;

double SecondsSince(CLOCK::time_point start) {
    return std::chrono::duration<double>(CLOCK::now() - start).count();
}

// A value the compiler cannot see through, in and out.
[[gnu::noinline]] EXTENDED Opaque(EXTENDED x) {
    // The empty asm takes the address of x and clobbers memory, so the compiler must assume x
    // changed and cannot fold the constant passed in.
    asm volatile("" : : "r"(&x) : "memory");
    return x;
}

// acc = acc * x, LONGEST times, each product depending on the last.
double BareReference() {
    EXTENDED x = Opaque(0.99999999999_ext);
    EXTENDED acc = 1;
    auto start = CLOCK::now();
    for (int32_t i = 0; i < LONGEST; ++i) acc = acc * x;
    double seconds = SecondsSince(start);
    // Using acc keeps the loop from being dropped as dead; the clock has already been read.
    Opaque(acc);
    return seconds;
}

struct POWER_CASE {
    const char* name;
    int32_t base_integ;
    EXTENDED base_fract;
    SIGN base_sign;
    int32_t exponent;
};

// The cases end in different ways. 1, -1, 0 and 0.5 reach a magnitude that stops changing and
// return early. 1.00000001 grows to about 2.12e9, just inside the range. 2 overflows at its 31st
// multiplication and 46341 at its second.
const POWER_CASE POWER_CASES[] = {
    {"1 ^ 2147483647", 1, 0, POS, LONGEST},
    {"-1 ^ 2147483647", 1, 0, NEG, LONGEST},
    {"0 ^ 2147483647", 0, 0, POS, LONGEST},
    {"0.5 ^ 2147483647", 0, 0.5_ext, POS, LONGEST},
    {"0.99999999999 ^ 2147483647", 0, 0.99999999999_ext, POS, LONGEST},
    {"(1-36^-11) ^ 2147483647", 0, 1 - 1 / 131621703842267136.0_ext, POS, LONGEST},
    {"1.0000000001 ^ 2147483647", 1, 0.0000000001_ext, POS, LONGEST},
    {"1.00000001 ^ 2147483647", 1, 0.00000001_ext, POS, LONGEST},
    {"2 ^ 1000000", 2, 0, POS, 1000000},
    {"46341 ^ 1000000", 46341, 0, POS, 1000000},
};

// Two names suffice: with whole, positive exponents and no progress hook, CalcPower can fail only
// by overflow.
const char* ErrorName(ERROR error_code) { return error_code == OK ? "OK" : "RESULT_TOO_BIG"; }

void RunPower(const POWER_CASE& c, double bare) {
    INTEGS integ = {c.base_integ, c.exponent, 0};
    FRACTS fract = {c.base_fract, 0, 0};
    SIGNS sign = {c.base_sign, POS, POS};
    auto start = CLOCK::now();
    ERROR error_code = CalcPower(integ, fract, sign);
    double seconds = SecondsSince(start);
    // The ratio divides by the time of LONGEST products even when the exponent is 1000000. After
    // an error RES still holds its initial zeros.
    std::printf("%-30s %12.6f s  %8.3fx  %s %d + %.12g\n", c.name, seconds, seconds / bare,
                ErrorName(error_code), sign[RES] * integ[RES], static_cast<double>(fract[RES]));
}

void RunMultiplication(const char* name, int32_t a, int32_t b) {
    constexpr int ROUNDS = 10000000;
    INTEGS integ = {a, b, 0};
    FRACTS fract = {0, 0, 0};
    SIGNS sign = {POS, POS, POS};
    ERROR error_code = OK;
    auto start = CLOCK::now();
    // Only RES is written, so every round multiplies the same operands.
    for (int i = 0; i < ROUNDS; ++i) error_code = CalcMultiplication(integ, fract, sign);
    double seconds = SecondsSince(start);
    std::printf("%-30s %12.3f ns per call  %s %d\n", name, seconds / ROUNDS * 1e9, ErrorName(error_code),
                integ[RES]);
}

}  // namespace

int main() {
    // 46341 x 46341 = 2147488281 is past 2147483647 and takes the error return; 46340 x 46341 =
    // 2147441940 fits.
    RunMultiplication("46341 x 46341", 46341, 46341);
    RunMultiplication("46340 x 46341", 46340, 46341);
    double bare = BareReference();
    std::printf("%-30s %12.6f s  %8.3fx\n", "bare: 2147483647 products", bare, 1.0);
    for (const POWER_CASE& c : POWER_CASES) RunPower(c, bare);
    return 0;
}
