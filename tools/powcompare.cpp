// How often the program's real power differs from the C library's powl on
// this machine (scripts/power-compare.sh): in the last bit, and in the
// eleven decimal fraction digits the calculator shows, over seeded random
// bases and exponents; with the time per call of each.
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "arith/realpower.h"
#include "number/convert.h"
#include "number/numeric.h"

namespace {

struct OPERANDS {
    EXTENDED x, y;
};

// An 11-digit decimal fraction as typed.
EXTENDED TypedFraction(std::mt19937_64& random) {
    std::string digits = std::to_string(random() % 100000000000);
    digits.insert(0, 11 - digits.size(), '0');
    EXTENDED fract = 0;
    ToFracDecimal(digits, 10, &fract);
    return fract;
}

// Bases and exponents as typed (integer parts of every length, 11 decimal
// fraction digits), or of 64 random bits.
OPERANDS Draw(std::mt19937_64& random, bool typed) {
    const auto integ = static_cast<int32_t>(random() >> (33 + random() % 31));
    if (typed) {
        EXTENDED y = TypedFraction(random);
        if (y == 0) y = 0.5_ext;
        return {integ + TypedFraction(random), y};
    }
    const EXTENDED fract = static_cast<EXTENDED>(random()) * 0x1p-64_ext;
    const EXTENDED y = static_cast<EXTENDED>(random() | 1) * 0x1p-64_ext;
    return {integ + fract, y};
}

// The value as the calculator shows it in base 10.
std::string Shown(EXTENDED v) {
    const int32_t integ = TruncToInt32(v);
    NUMBER number{};
    RenderNumber(integ, v - integ, 10, number, 0, 0);
    return std::string(DigitView(number[INTEG])) + "." + std::string(DigitView(number[FRACT]));
}

}  // namespace

int main(int argc, char** argv) {
#ifndef TERVAN_HARDWARE_EXTENDED
    (void)argc;
    (void)argv;
    std::printf("powl is not the extended format's power on this build; nothing to compare\n");
    return 0;
#else
    long cases = 1000000;
    if (argc > 2 && std::strcmp(argv[1], "--cases") == 0) cases = std::strtol(argv[2], nullptr, 10);
    for (const bool typed : {true, false}) {
        std::mt19937_64 random(typed ? 1 : 2);
        std::vector<OPERANDS> operands;
        for (long i = 0; i < cases; ++i) operands.push_back(Draw(random, typed));
        long last_bit = 0, more_bits = 0, digits = 0;
        std::string example;
        for (const OPERANDS& o : operands) {
            const EXTENDED ours = RealPower(o.x, o.y);
            const EXTENDED theirs = powl(o.x, o.y);
            if (SameBits(ours, theirs)) continue;
            const EXTENDED_BITS a = BitsOf(ours), b = BitsOf(theirs);
            const uint64_t apart = a.significand > b.significand ? a.significand - b.significand : b.significand - a.significand;
            ++(a.exponent == b.exponent && apart == 1 ? last_bit : more_bits);
            if (Shown(ours) != Shown(theirs)) {
                if (digits++ == 0) {
                    char line[160];
                    std::snprintf(line, sizeof line, "  e.g. %.20Lg ^ %.20Lg: ours %s, powl %s\n", o.x, o.y, Shown(ours).c_str(),
                                  Shown(theirs).c_str());
                    example = line;
                }
            }
        }
        using CLOCK = std::chrono::steady_clock;
        EXTENDED sink = 0;
        auto start = CLOCK::now();
        for (const OPERANDS& o : operands) sink += RealPower(o.x, o.y);
        const double ours_ns = std::chrono::duration<double, std::nano>(CLOCK::now() - start).count() / cases;
        start = CLOCK::now();
        for (const OPERANDS& o : operands) sink += powl(o.x, o.y);
        const double powl_ns = std::chrono::duration<double, std::nano>(CLOCK::now() - start).count() / cases;
        std::printf("%s: %ld cases; differ from powl in the last bit only: %ld, by more: %ld; "
                    "in the 11 digits shown: %ld\n",
                    typed ? "typed 11-digit decimals" : "64-bit random fractions", cases, last_bit, more_bits, digits);
        std::fputs(example.c_str(), stdout);
        std::printf("  time per call: RealPower %.0f ns, powl %.0f ns (checksum %.3Lg)\n", ours_ns, powl_ns, sink);
    }
    return 0;
#endif
}
