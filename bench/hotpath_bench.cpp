// Speed of the hot paths that every key and every one-shot line goes
// through: the four digit conversions, the refresh of the three lines (all
// of them changed, and one of them) and the input decoder, in nanoseconds
// per call (the best of several rounds, so that a busy moment does not
// count). Prints a table; bench/placement.sh runs it from builds that only
// move code.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "number/convert.h"
#include "number/state.h"
#include "platform/console.h"
#include "screen/refresh.h"
// Where older commits keep the decoder, so that bench/compare.sh builds this there too.
#if __has_include("term/keydecode.h")
#include "term/keydecode.h"
#else
#include "platform/keydecode.h"
#endif

namespace {

constexpr int COUNT = 4096;
constexpr int ROUNDS = 25;

using CLOCK = std::chrono::steady_clock;

// A sink the compiler cannot see through.
void Keep(const void* p) { asm volatile("" : : "r"(p) : "memory"); }

// Nanoseconds per call of body(i) for i in 0..COUNT-1, the best round.
template <typename BODY>
double NanosecondsPerCall(BODY body) {
    double best = 1e30;
    for (int round = 0; round < ROUNDS; ++round) {
        const auto start = CLOCK::now();
        for (int i = 0; i < COUNT; ++i) body(i);
        best = std::min(best, std::chrono::duration<double, std::nano>(CLOCK::now() - start).count() / COUNT);
    }
    return best;
}

char DigitChar(uint64_t value) { return "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[value]; }

struct INPUTS {
    std::array<int, COUNT> base;
    std::array<EXTENDED, COUNT> fract;      // typed fractions and results of divisions
    std::array<int32_t, COUNT> integ;
    std::array<std::string, COUNT> fraction_digits;  // eleven digits
    std::array<std::string, COUNT> integer_digits;
};

INPUTS MakeInputs() {
    std::mt19937_64 random(23);
    INPUTS in;
    for (int i = 0; i < COUNT; ++i) {
        const int base = 2 + static_cast<int>(random() % 35);
        in.base[i] = base;
        std::string digits;
        for (int k = 0; k < FRACT_DIGITS; ++k) digits += DigitChar(random() % static_cast<uint64_t>(base));
        in.fraction_digits[i] = digits;
        in.integ[i] = static_cast<int32_t>(random() >> 33);
        in.integer_digits[i] = std::string(DigitView([&] {
            DIGITS d;
            FromIntDecimal(in.integ[i], base, d, 0);
            return d;
        }()));
        EXTENDED typed = 0;
        ToFracDecimal(digits.substr(0, 1 + random() % FRACT_DIGITS), base, &typed);
        in.fract[i] = i % 2 == 0 ? typed : typed / 7;
    }
    return in;
}

void Row(const char* name, double ns) { std::printf("%-34s %10.1f ns\n", name, ns); }

}  // namespace

int main() {
    const INPUTS in = MakeInputs();
    DIGITS out;
    Row("FromFracDecimal, fractions", NanosecondsPerCall([&](int i) {
            FromFracDecimal(in.fract[i], in.base[i], out, 0);
            Keep(&out);
        }));
    Row("FromFracDecimal, zero", NanosecondsPerCall([&](int i) {
            FromFracDecimal(0, in.base[i], out, 0);
            Keep(&out);
        }));
    Row("ToFracDecimal, 11 digits", NanosecondsPerCall([&](int i) {
            EXTENDED fract = 0;
            ToFracDecimal(in.fraction_digits[i], in.base[i], &fract);
            Keep(&fract);
        }));
    Row("FromIntDecimal", NanosecondsPerCall([&](int i) {
            FromIntDecimal(in.integ[i], in.base[i], out, 0);
            Keep(&out);
        }));
    Row("ToIntDecimal", NanosecondsPerCall([&](int i) {
            int32_t integ = 0;
            ToIntDecimal(in.integer_digits[i], in.base[i], &integ);
            Keep(&integ);
        }));

    // The refresh of the three lines, a typed value in each, as after a key.
    CALC_STATE state;
    InitState(state);
    ConsoleReset();
    Row("RefreshLines, three values", NanosecondsPerCall([&](int i) {
            for (int l = OP_1; l <= RES; ++l) {
                const int k = (i + l) % COUNT;
                state.base[l] = static_cast<int8_t>(in.base[k]);
                state.integ[l] = in.integ[k];
                state.fract[l] = in.fract[k];
            }
            RefreshLines(state);
            Keep(&Screen());
        }));

    // The refresh after a typed key: one line's value changes, the other
    // two are as they were.
    Row("RefreshLines, one value changed", NanosecondsPerCall([&](int i) {
            state.integ[OP_1] = in.integ[i];
            RefreshLines(state);
            Keep(&Screen());
        }));

    // The decoder over what a terminal sends for digits, Backspace, cursor
    // and function keys.
    const std::string typed = "5\x7f" "a\x1b[D\x1b[C\x1bOP\x1b[15~\x1b[1;5C" "7\x1b[3~";
    std::vector<uint8_t> bytes;
    while (bytes.size() < COUNT) bytes.insert(bytes.end(), typed.begin(), typed.end());
    bytes.resize(COUNT);
    DECODER_PROFILE profile{};
    profile.family = FamilyOfTerm("xterm-256color");
    Row("DecodeKey, per byte", NanosecondsPerCall([&](int i) {
            if (i != 0) return;
            KEY_DECODER decoder;
            std::span<const uint8_t> rest(bytes);
            while (!rest.empty()) {
                const DECODED decoded = DecodeKey(decoder, rest, 0, profile);
                Keep(&decoded);
                rest = rest.subspan(static_cast<size_t>(std::max(decoded.consumed, 1)));
            }
        }) * COUNT / static_cast<double>(bytes.size()));
    return 0;
}
