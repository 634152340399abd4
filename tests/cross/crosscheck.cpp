// Output to compare between two builds of the program (two architectures):
//   crosscheck sessions FIRST_SEED COUNT KEYS
//     seeded random key sessions on the headless backend; one line per key
//     read with a digest of the screen shown, and each session's last screen;
//   crosscheck screen SEED KEYS WAIT
//     the whole screen of one session as the program waits for key WAIT
//     (numbered from 0), to show where two builds part;
//   crosscheck expressions SEED COUNT
//     seeded random expressions for tervan -e, one per line, edge values and
//     real powers among them.
// Run on both builds; the outputs must be equal byte for byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzzdriver.h"
#include "harness.h"
#include "platform/console.h"

namespace {

// FNV-1a over every cell and the cursor: the whole screen as shown.
uint64_t ScreenDigest() {
    uint64_t h = 0xCBF29CE484222325ULL;
    auto mix = [&h](uint8_t byte) {
        h ^= byte;
        h *= 0x100000001B3ULL;
    };
    const TEXT_SCREEN& screen = Screen();
    for (const CELL& cell : screen.cells) {
        mix(cell.ch);
        mix(static_cast<uint8_t>(cell.fg));
        mix(static_cast<uint8_t>(cell.bg));
    }
    mix(static_cast<uint8_t>(screen.x));
    mix(static_cast<uint8_t>(screen.y));
    return h;
}

void PrintScreen() {
    for (int y = 1; y <= SCREEN_ROWS; ++y) {
        std::string row;
        for (int x = 1; x <= SCREEN_COLS; ++x) row += static_cast<char>(CellAt(x, y).ch);
        while (!row.empty() && row.back() == ' ') row.pop_back();
        std::printf("|%s\n", Cp437ToUtf8(row).c_str());
    }
}

int Sessions(uint64_t first_seed, uint64_t count, long keys) {
    for (uint64_t seed = first_seed; seed < first_seed + count; ++seed) {
        long waits = 0;
        FUZZ_OPTIONS options;
        options.max_keys = keys;
        options.on_wait = [&] {
            std::printf("%llu.%ld %016llx\n", static_cast<unsigned long long>(seed), waits++,
                        static_cast<unsigned long long>(ScreenDigest()));
        };
        SEEDED_CHOOSER chooser(seed);
        FUZZ_RESULT r = FuzzRun(chooser, options);
        std::printf("session %llu: %ld keys, %ld quits%s%s\n", static_cast<unsigned long long>(seed), r.keys,
                    r.quits, r.failure.empty() ? "" : ", failed: ", r.failure.c_str());
        PrintScreen();
    }
    return 0;
}

int OneScreen(uint64_t seed, long keys, long wait) {
    long waits = 0;
    FUZZ_OPTIONS options;
    options.max_keys = keys;
    options.on_wait = [&] {
        if (waits++ == wait) PrintScreen();
    };
    SEEDED_CHOOSER chooser(seed);
    FuzzRun(chooser, options);
    return 0;
}

constexpr std::string_view DIGITS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

std::string Written(uint32_t value, uint32_t base) {
    std::string text;
    do {
        text.insert(text.begin(), DIGITS[value % base]);
        value /= base;
    } while (value != 0);
    return text;
}

// A number in a base: edge integers (0, 1, the limit) and fractions (the
// smallest and largest eleven-digit ones, halves), or random digits; the
// integer part at most integer_limit.
std::string Number(SEEDED_CHOOSER& r, uint32_t integer_limit) {
    static const uint32_t COMMON_BASES[] = {2, 3, 7, 10, 16, 36};
    const uint32_t base = r.Below(2) == 0 ? COMMON_BASES[r.Below(6)] : 2 + r.Below(35);
    const char highest = DIGITS[base - 1];
    uint32_t integer = 0;
    switch (r.Below(5)) {
    case 0: integer = r.Below(3) == 0 ? integer_limit : r.Below(2); break;
    case 1: integer = r.Below(16) % (integer_limit + 1); break;
    default: integer = r.Below(1u << r.Below(31)) % (integer_limit + 1);  // all magnitudes alike
    }
    std::string fraction;
    switch (r.Below(6)) {
    case 0: break;
    case 1: fraction = std::string(11, highest); break;
    case 2: fraction = std::string(10, '0') + "1"; break;
    case 3: fraction = std::string(1, DIGITS[base / 2]); break;
    default:
        for (uint32_t i = 0, n = 1 + r.Below(11); i < n; ++i) fraction += DIGITS[r.Below(base)];
    }
    std::string text = r.Below(4) == 0 ? "-" : "";
    text += Written(integer, base);
    if (!fraction.empty()) text += "." + fraction;
    return text + "@" + std::to_string(base);
}

int Expressions(uint64_t seed, long count) {
    SEEDED_CHOOSER r(seed);
    static const char OPERATORS[] = "+-*/^$";
    for (long n = 0; n < count; ++n) {
        const uint32_t kind = r.Below(8);
        std::string line;
        if (kind == 0) {
            line = (r.Below(3) == 0 ? "inv " : "") + Number(r, 0x7FFFFFFF);
        } else if (kind <= 2) {
            // Real powers: a non-negative base, an exponent with a fraction.
            std::string base = Number(r, 0x7FFFFFFF);
            if (base[0] == '-') base.erase(0, 1);
            line = base + " ^ " + Written(r.Below(3), 10) + "." + Written(r.Below(0x7FFFFFFF), 10).substr(0, 11);
        } else {
            const char op = OPERATORS[r.Below(6)];
            // Powers and roots repeat a multiplication per unit of the
            // exponent: small exponents keep the run short.
            const uint32_t limit = (op == '^' || op == '$') ? 40 : 0x7FFFFFFF;
            line = (r.Below(8) == 0 ? "inv " : "") + Number(r, 0x7FFFFFFF) + " " + op + " " + Number(r, limit);
        }
        if (r.Below(3) != 0) line += " = @" + std::to_string(2 + r.Below(35));
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

int Usage() {
    std::fputs("usage: crosscheck sessions FIRST_SEED COUNT KEYS | crosscheck screen SEED KEYS WAIT |\n"
               "       crosscheck expressions SEED COUNT\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "sessions" && argc == 5) {
        return Sessions(std::strtoull(argv[2], nullptr, 10), std::strtoull(argv[3], nullptr, 10),
                        std::strtol(argv[4], nullptr, 10));
    }
    if (mode == "screen" && argc == 5) {
        return OneScreen(std::strtoull(argv[2], nullptr, 10), std::strtol(argv[3], nullptr, 10),
                         std::strtol(argv[4], nullptr, 10));
    }
    if (mode == "expressions" && argc == 4) {
        return Expressions(std::strtoull(argv[2], nullptr, 10), std::strtol(argv[3], nullptr, 10));
    }
    return Usage();
}
