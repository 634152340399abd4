// Speed of each extended operation the arithmetic uses, the hardware
// format (x86) beside the software type, in nanoseconds per operation over
// arrays of operands in the calculator's range. Prints a table.
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>

#include "arith/realpower.h"
#include "number/numeric.h"
#include "number/extended.h"

namespace {

constexpr int COUNT = 4096;
constexpr int ROUNDS = 500;

using CLOCK = std::chrono::steady_clock;

template <typename REAL>
struct OPERANDS {
    std::array<REAL, COUNT> a;
    std::array<REAL, COUNT> b;
    std::array<int32_t, COUNT> n;
};

// Operands as the arithmetic meets them: fractions, and integers below 2^31 with fractions.
template <typename REAL>
OPERANDS<REAL> MakeOperands() {
    std::mt19937_64 random(7);
    OPERANDS<REAL> o{};
    for (int i = 0; i < COUNT; ++i) {
        const uint64_t bits_a = random(), bits_b = random() | 1;
        o.n[i] = static_cast<int32_t>(random() >> (33 + random() % 31));
        o.a[i] = REAL(static_cast<int32_t>(random() >> 40)) + REAL(bits_a) / REAL(INT64_MAX);
        o.b[i] = REAL(bits_b) / REAL(INT64_MAX);
    }
    return o;
}

// Nanoseconds per call of `step` over the operands, ROUNDS times.
template <typename REAL, typename STEP>
double Time(const OPERANDS<REAL>& o, STEP step, int rounds = ROUNDS) {
    uint64_t sink = 0;
    auto start = CLOCK::now();
    for (int r = 0; r < rounds; ++r)
        for (int i = 0; i < COUNT; ++i) sink ^= BitsOf(step(o, i)).significand;
    const double ns = std::chrono::duration<double, std::nano>(CLOCK::now() - start).count();
    asm volatile("" : : "r"(&sink) : "memory");
    return ns / (double(rounds) * COUNT);
}

// One row per operation: the step's time minus the bare loop's (sum of a).
template <typename REAL>
std::array<double, 7> Measure() {
    const OPERANDS<REAL> o = MakeOperands<REAL>();
    const double loop = Time(o, [](const OPERANDS<REAL>& p, int i) { return p.a[i]; });
    auto net = [&](auto step) { return Time(o, step) - loop; };
    return {
        loop,
        net([](const OPERANDS<REAL>& p, int i) { return p.a[i] + p.b[i]; }),
        net([](const OPERANDS<REAL>& p, int i) { return p.a[i] - p.b[i]; }),
        net([](const OPERANDS<REAL>& p, int i) { return p.a[i] * p.b[i]; }),
        net([](const OPERANDS<REAL>& p, int i) { return p.a[i] / p.b[i]; }),
        net([](const OPERANDS<REAL>& p, int i) { return p.a[i] < p.b[i] ? p.a[i] : p.b[i]; }),
        net([](const OPERANDS<REAL>& p, int i) { return REAL(p.n[i]) + REAL(TruncToInt32(p.a[i])); }),
    };
}

// The real power, in the program's type.
double MeasureRealPower() {
    const OPERANDS<EXTENDED> o = MakeOperands<EXTENDED>();
    return Time(o, [](const OPERANDS<EXTENDED>& p, int i) { return RealPower(p.a[i], p.b[i]); }, 5);
}

}  // namespace

int main() {
    constexpr const char* NAMES[] = {"loop (read, bits out)", "add", "subtract", "multiply", "divide", "compare",
                                     "int32 in + TruncToInt32 out"};
    const std::array<double, 7> soft = Measure<SOFT_EXTENDED>();
#ifdef TERVAN_HARDWARE_EXTENDED
    const std::array<double, 7> hard = Measure<long double>();
    std::printf("%-32s %12s %12s\n", "ns per operation", "x87", "software");
    for (int i = 0; i < 7; ++i) std::printf("%-32s %12.2f %12.2f\n", NAMES[i], hard[i], soft[i]);
#else
    std::printf("%-32s %12s\n", "ns per operation", "software");
    for (int i = 0; i < 7; ++i) std::printf("%-32s %12.2f\n", NAMES[i], soft[i]);
#endif
    std::printf("%-32s %12.2f\n", "RealPower", MeasureRealPower());
    return 0;
}
