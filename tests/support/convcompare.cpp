// The digit conversions against their reference versions, output for output.
#include "convcompare.h"

#include <cinttypes>
#include <cstdio>
#include <random>
#include <string_view>

#include "convertref.h"
#include "number/convert.h"

namespace {

constexpr int MISMATCHES_SHOWN = 10;
constexpr int32_t BIAS = extended_format::BIAS;
constexpr uint64_t INT_BIT = extended_format::INTEGER_BIT;
constexpr const char* FUNCTION_NAMES[] = {"ToIntDecimal", "ToFracDecimal", "FromIntDecimal", "FromFracDecimal",
                                           "RenderNumbers"};
static_assert(std::size(FUNCTION_NAMES) == CONV_FUNCTION_COUNT);

using RANDOM = std::mt19937_64;

char DigitCharOf(uint64_t value) { return "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[value]; }

// A digit string of up to `longest` characters in base: mostly digits of the
// base in either case, sometimes a character outside it or a NUL inside.
std::string DigitString(RANDOM& random, int base, size_t longest) {
    std::string text(random() % (longest + 1), '0');
    for (char& c : text) {
        c = DigitCharOf(random() % static_cast<uint64_t>(base));
        if (random() % 4 == 0 && c >= 'A') c = static_cast<char>(c - 'A' + 'a');
        if (random() % 64 == 0) c = static_cast<char>(random() % 256);
    }
    return text;
}

// Digits of value in base, upper case.
std::string DigitsOf(uint64_t value, int base) {
    std::string text;
    do {
        text.insert(text.begin(), DigitCharOf(value % static_cast<uint64_t>(base)));
        value /= static_cast<uint64_t>(base);
    } while (value != 0);
    return text;
}

EXTENDED Bits(bool negative, int32_t exponent, uint64_t significand) {
    return FromBits({negative, static_cast<uint16_t>(exponent), significand});
}

// x moved by `steps` units in its last place (within its binade, the
// significand kept normal).
EXTENDED Nudged(EXTENDED x, int steps) {
    EXTENDED_BITS bits = BitsOf(x);
    if (bits.exponent == 0 || bits.exponent == extended_format::MAX_EXPONENT) return x;
    const uint64_t moved = bits.significand + static_cast<uint64_t>(static_cast<int64_t>(steps));
    if ((moved & INT_BIT) == 0) return x;
    bits.significand = moved;
    return FromBits(bits);
}

// A fraction to render: typed digit strings as the conversion reads them,
// the same a few units in the last place away (a digit boundary is where
// the rendering's bias matters), exact sums and wide random fractions, and
// the edges: zeros, values just below 1, 1 and above, negatives, NaNs and
// infinities.
EXTENDED Fraction(RANDOM& random, int base) {
    switch (random() % 8) {
    case 0:
    case 1: {
        EXTENDED typed = 0;
        ReferenceToFracDecimal(DigitsOf(random(), base).substr(0, 1 + random() % FRACT_DIGITS), base, &typed);
        return typed;
    }
    case 2:
    case 3: {
        EXTENDED typed = 0;
        ReferenceToFracDecimal(DigitsOf(random(), base).substr(0, 1 + random() % FRACT_DIGITS), base, &typed);
        return Nudged(typed, static_cast<int>(random() % 9) - 4);
    }
    case 4: return Bits(false, BIAS - 1 - static_cast<int32_t>(random() % 4), random() | INT_BIT);
    case 5: return Bits(false, BIAS - 1 - static_cast<int32_t>(random() % 70), random() | INT_BIT);
    case 6: {
        // The sum of a calculation's parts: a typed value plus or minus a
        // place value's small multiple.
        EXTENDED typed = 0;
        ReferenceToFracDecimal(DigitsOf(random(), base).substr(0, 1 + random() % FRACT_DIGITS), base, &typed);
        EXTENDED place = 0;
        ReferenceToFracDecimal(std::string(random() % FRACT_DIGITS, '0') + "1", base, &place);
        return typed + place * static_cast<EXTENDED>(static_cast<int>(random() % 7) - 3) / 3;
    }
    default: {
        constexpr EXTENDED_BITS EDGES[] = {
            {false, 0, 0},
            {true, 0, 0},
            {false, 0, 1},
            {false, BIAS - 1, ~uint64_t{0}},  // just below 1
            {false, BIAS, INT_BIT},           // 1
            {false, BIAS + 5, INT_BIT | 12345},
            {false, BIAS + 40, INT_BIT},      // far above the digit range
            {true, BIAS - 1, INT_BIT},        // -0.5
            {true, BIAS - 30, INT_BIT | 99},  // a small negative
            {false, extended_format::MAX_EXPONENT, INT_BIT},
            {true, extended_format::MAX_EXPONENT, INT_BIT | (uint64_t{1} << 62)},
            {false, BIAS - 64, INT_BIT},
        };
        return Nudged(FromBits(EDGES[random() % std::size(EDGES)]), static_cast<int>(random() % 3) - 1);
    }
    }
}

// An integer part to render: the whole 32-bit range, the largest values,
// powers of the base and their neighbours, negatives.
int32_t Integer(RANDOM& random, int base) {
    switch (random() % 4) {
    case 0: return static_cast<int32_t>(random());
    case 1: return LARGEST_INTEG - static_cast<int32_t>(random() % 1000);
    case 2: {
        int64_t power = 1;
        for (uint64_t k = random() % 32; k > 0 && power * base <= LARGEST_INTEG; --k) power *= base;
        return static_cast<int32_t>(power + static_cast<int64_t>(random() % 3) - 1);
    }
    default: return static_cast<int32_t>(random() % 100000);
    }
}

// An integer digit string: random digits, the largest value and the one
// above it, padded with leading zeros at times.
std::string IntegerDigits(RANDOM& random, int base) {
    switch (random() % 4) {
    case 0: return DigitsOf(static_cast<uint64_t>(LARGEST_INTEG) + random() % 2, base);
    case 1: return std::string(random() % 3, '0') + DigitsOf(random() % (uint64_t{1} << (random() % 40)), base);
    default: return DigitString(random, base, NUM_SIZE);
    }
}

std::string Hex(EXTENDED x) {
    const EXTENDED_BITS bits = BitsOf(x);
    char text[40];
    std::snprintf(text, sizeof text, "%s%04x:%016" PRIx64, bits.negative ? "-" : "+", bits.exponent, bits.significand);
    return text;
}

std::string Shown(const DIGITS& digits) {
    std::string text;
    for (const char c : digits) text += c == '\0' ? '_' : c;
    return text;
}

struct CHECKER {
    CONV_REPORT report;
    int shown = 0;

    // detail() tells the input and both outputs of a mismatch.
    template <typename DETAIL>
    void Check(CONV_FUNCTION function, bool same, DETAIL detail) {
        ++report.checked[function];
        if (same) return;
        ++report.mismatched[function];
        if (shown++ < MISMATCHES_SHOWN) report.first_mismatches += std::string(FUNCTION_NAMES[function]) + " " + detail() + "\n";
    }
};

}  // namespace

const char* ConvFunctionName(CONV_FUNCTION function) { return FUNCTION_NAMES[function]; }

CONV_REPORT CompareConversions(uint64_t seed, uint64_t values) {
    RANDOM random(seed);
    CHECKER checker;
    for (uint64_t i = 0; i < values; ++i) {
        const int base = MIN_BASE + static_cast<int>(i % (MAX_BASE - MIN_BASE + 1));
        const std::string base_text = " base " + std::to_string(base);

        const std::string integer = IntegerDigits(random, base);
        int32_t new_integ = 0, old_integ = 0;
        const ERROR new_int_error = ToIntDecimal(integer, base, &new_integ);
        const ERROR old_int_error = ReferenceToIntDecimal(integer, base, &old_integ);
        checker.Check(CONV_TO_INT, new_int_error == old_int_error && new_integ == old_integ, [&] { return "'" + integer + "'" + base_text + ": " + std::to_string(new_integ) + " against " + std::to_string(old_integ); });

        const std::string fraction = DigitString(random, base, NUM_SIZE);
        EXTENDED new_fract = 0, old_fract = 0;
        const ERROR new_fract_error = ToFracDecimal(fraction, base, &new_fract);
        const ERROR old_fract_error = ReferenceToFracDecimal(fraction, base, &old_fract);
        checker.Check(CONV_TO_FRACT, new_fract_error == old_fract_error && SameBits(new_fract, old_fract), [&] { return "'" + fraction + "'" + base_text + ": " + Hex(new_fract) + " against " + Hex(old_fract); });

        const int32_t integ = Integer(random, base);
        const char location = static_cast<char>(random() % 2);
        DIGITS new_int_digits, old_int_digits;
        new_int_digits.fill('#');
        old_int_digits.fill('#');
        FromIntDecimal(integ, base, new_int_digits, location);
        ReferenceFromIntDecimal(integ, base, old_int_digits, location);
        checker.Check(CONV_FROM_INT, new_int_digits == old_int_digits, [&] { return std::to_string(integ) + base_text + ": " + Shown(new_int_digits) + " against " + Shown(old_int_digits); });

        const EXTENDED fract = Fraction(random, base);
        const auto trailing = static_cast<int8_t>(static_cast<int>(random() % 14) - 1);
        DIGITS new_fract_digits, old_fract_digits;
        new_fract_digits.fill('#');
        old_fract_digits.fill('#');
        const int32_t new_flow = FromFracDecimal(fract, base, new_fract_digits, trailing);
        const int32_t old_flow = ReferenceFromFracDecimal(fract, base, old_fract_digits, trailing);
        checker.Check(CONV_FROM_FRACT, new_flow == old_flow && new_fract_digits == old_fract_digits, [&] { return Hex(fract) + base_text + ": " + Shown(new_fract_digits) + " carry " + std::to_string(new_flow) + " against " + Shown(old_fract_digits) + " carry " + std::to_string(old_flow); });

        // The same fraction in three bases side by side, its own among them.
        std::array<int8_t, 3> bases;
        for (int8_t& b : bases) b = static_cast<int8_t>(MIN_BASE + static_cast<int>(random() % (MAX_BASE - MIN_BASE + 1)));
        bases[random() % bases.size()] = static_cast<int8_t>(base);
        DIGITS unwritten;
        unwritten.fill('#');
        std::array<NUMBER, 3> side_by_side;
        for (NUMBER& number : side_by_side) number.fill(unwritten);
        RenderNumbers(integ, fract, bases, side_by_side, trailing, location);
        std::array<NUMBER, 3> one_by_one;
        for (size_t b = 0; b < bases.size(); ++b) {
            one_by_one[b].fill(unwritten);
            RenderNumber(integ, fract, bases[b], one_by_one[b], trailing, location);
        }
        checker.Check(CONV_RENDER_BASES, side_by_side == one_by_one, [&] {
            std::string detail = Hex(fract) + " " + std::to_string(integ) + ":";
            for (size_t b = 0; b < bases.size(); ++b) {
                detail += " base " + std::to_string(bases[b]) + " " + Shown(side_by_side[b][INTEG]) + "." +
                          Shown(side_by_side[b][FRACT]) + " against " + Shown(one_by_one[b][INTEG]) + "." +
                          Shown(one_by_one[b][FRACT]);
            }
            return detail;
        });
    }
    return checker.report;
}
