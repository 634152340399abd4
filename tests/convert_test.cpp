// Tests of the digit-string conversions: reading digits in a base, rendering
// values as digits, the sign character, and the rendering of a whole line.
#include "number/convert.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "convcompare.h"

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr EXTENDED kBelowOne = 1.0_ext - 0x1p-64_ext;  // largest extended value below 1

// A digit buffer holding text, every other byte set to filler.
DIGITS Buffer(std::string_view text, char filler = '\0') {
    DIGITS digits;
    digits.fill(filler);
    std::copy(text.begin(), text.end(), digits.begin());
    if (text.size() < digits.size()) digits[text.size()] = '\0';
    return digits;
}

std::string Text(const DIGITS& digits) { return std::string(DigitView(digits)); }

// True when every byte after the string's terminator is NUL.
bool TailIsClear(const DIGITS& digits) {
    for (size_t i = DigitView(digits).size(); i < digits.size(); ++i)
        if (digits[i] != '\0') return false;
    return true;
}

char RefChar(int value) { return "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[value]; }

// Plain reference conversion of a value into upper-case digits.
std::string RefDigits(uint64_t value, int base) {
    std::string text;
    do {
        text.insert(text.begin(), RefChar(static_cast<int>(value % static_cast<uint64_t>(base))));
        value /= static_cast<uint64_t>(base);
    } while (value != 0);
    return text;
}

// Reference digit value: 0-9, A-Z, a-z, nothing else.
int RefDigit(unsigned char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'A' && c <= 'Z') value = c - 'A' + 10;
    if (c >= 'a' && c <= 'z') value = c - 'a' + 10;
    return value < base ? value : -1;
}

uint64_t Power(int base, int k) {
    uint64_t power = 1;
    for (int i = 0; i < k; ++i) power *= static_cast<uint64_t>(base);
    return power;
}

struct IntCase {
    std::string text;
    int base;
    ERROR error;
    int32_t value;
};

TEST(ToIntDecimalTest, EdgeCases) {
    const std::string ones31(31, '1');
    const std::vector<IntCase> cases = {
        {"", 10, OK, 0},
        {"0", 2, OK, 0},
        {"2147483647", 10, OK, kMax},
        {"7FFFFFFF", 16, OK, kMax},
        {"17777777777", 8, OK, kMax},
        {ones31, 2, OK, kMax},
        {"ZIK0ZJ", 36, OK, kMax},
        {"zik0zj", 36, OK, kMax},
        // One above the range: the digits before the last one stay.
        {"2147483648", 10, OUT_OF_BOUNDS, 214748364},
        {"80000000", 16, OUT_OF_BOUNDS, 0x8000000},
        {"20000000000", 8, OUT_OF_BOUNDS, 02000000000},
        {"1" + std::string(31, '0'), 2, OUT_OF_BOUNDS, 0x40000000},
        {"ZIK0ZK", 36, OUT_OF_BOUNDS, kMax / 36},
        {"99999999999", 10, OUT_OF_BOUNDS, 999999999},
        {std::string(30, '0') + "1", 10, OK, 1},
        {std::string(4000, '0') + "7", 10, OK, 7},
        {"ff", 16, OK, 255},
        {"FF", 16, OK, 255},
        {"fF", 16, OK, 255},
        {"g", 16, ILLEGAL_DIGITS, 0},
        {"G", 17, OK, 16},
        {"1", 2, OK, 1},
        {"2", 2, ILLEGAL_DIGITS, 0},
        {"Z", 35, ILLEGAL_DIGITS, 0},
        {"z", 36, OK, 35},
        {" 5", 10, ILLEGAL_DIGITS, 0},
        {"12A", 10, ILLEGAL_DIGITS, 12},
        {"1-", 10, ILLEGAL_DIGITS, 1},
        // Between '9' and 'A' and just past 'Z'/'z': never digits.
        {"7:", 36, ILLEGAL_DIGITS, 7},
        {"3@", 36, ILLEGAL_DIGITS, 3},
        {"[", 36, ILLEGAL_DIGITS, 0},
        {"`", 36, ILLEGAL_DIGITS, 0},
        {"{", 36, ILLEGAL_DIGITS, 0},
        // Bytes from 128 up, including '9', 'A' and 'a' with the high bit set.
        {"1\xB9", 10, ILLEGAL_DIGITS, 1},
        {"\xC1", 36, ILLEGAL_DIGITS, 0},
        {"\xE1", 36, ILLEGAL_DIGITS, 0},
        {"\xFF", 36, ILLEGAL_DIGITS, 0},
        // The string ends at a NUL.
        {std::string("12\0" "34", 5), 10, OK, 12},
    };
    for (const IntCase& c : cases) {
        int32_t value = -1;
        EXPECT_EQ(ToIntDecimal(c.text, c.base, &value), c.error) << c.text << " base " << c.base;
        EXPECT_EQ(value, c.value) << c.text << " base " << c.base;
    }
}

TEST(ToIntDecimalTest, EveryBaseLargestAndOneMore) {
    for (int base = 2; base <= 36; ++base) {
        int32_t value = 0;
        EXPECT_EQ(ToIntDecimal(RefDigits(kMax, base), base, &value), OK) << base;
        EXPECT_EQ(value, kMax) << base;
        const uint64_t above = uint64_t{kMax} + 1;
        EXPECT_EQ(ToIntDecimal(RefDigits(above, base), base, &value), OUT_OF_BOUNDS) << base;
        EXPECT_EQ(value, static_cast<int32_t>(above / static_cast<uint64_t>(base))) << base;
    }
}

// Random digit strings about as long as the largest integer, so that about
// half of them pass the range: the result and the partial value must match
// plain 64-bit arithmetic.
TEST(ToIntDecimalTest, OverflowMatchesWideArithmetic) {
    std::mt19937_64 rng(7);
    for (int base = 2; base <= 36; ++base) {
        const size_t width = RefDigits(kMax, base).size();
        for (int n = 0; n < 500; ++n) {
            std::string text(width + static_cast<size_t>(rng() % 3) - 1, '0');
            for (char& c : text) c = RefChar(static_cast<int>(rng() % static_cast<uint64_t>(base)));
            int64_t expected = 0;
            ERROR expected_error = OK;
            for (char c : text) {
                const int64_t next = expected * base + RefDigit(static_cast<unsigned char>(c), base);
                if (next > kMax) {
                    expected_error = OUT_OF_BOUNDS;
                    break;
                }
                expected = next;
            }
            int32_t value = 0;
            ASSERT_EQ(ToIntDecimal(text, base, &value), expected_error) << text << " base " << base;
            ASSERT_EQ(value, expected) << text << " base " << base;
        }
    }
}

TEST(ToFracDecimalTest, EdgeCases) {
    EXTENDED value = -1;
    EXPECT_EQ(ToFracDecimal("", 10, &value), OK);
    EXPECT_EQ(value, 0.0_ext);

    EXPECT_EQ(ToFracDecimal("8", 16, &value), OK);
    EXPECT_EQ(value, 0.5_ext);
    EXPECT_EQ(ToFracDecimal("1", 10, &value), OK);
    EXPECT_EQ(value, 1.0_ext / 10);
    EXPECT_EQ(ToFracDecimal("c", 16, &value), OK);
    EXPECT_EQ(value, 0.75_ext);

    // Eleven Z digits stay below 1 by about 36^-11.
    EXPECT_EQ(ToFracDecimal(std::string(11, 'Z'), 36, &value), OK);
    EXPECT_LT(value, 1.0_ext);
    EXPECT_NEAR(static_cast<double>(1.0_ext - value), 7.6e-18, 0.05e-18);

    // Sixty-four ones in base 2 add up exactly to the largest value below 1.
    EXPECT_EQ(ToFracDecimal(std::string(64, '1'), 2, &value), OK);
    EXPECT_EQ(value, kBelowOne);

    EXPECT_EQ(ToFracDecimal("1x", 10, &value), ILLEGAL_DIGITS);
    EXPECT_EQ(value, 1.0_ext / 10);
    EXPECT_EQ(ToFracDecimal("25.", 10, &value), ILLEGAL_DIGITS);
    EXPECT_EQ(value, 0.25_ext);
    EXPECT_EQ(ToFracDecimal("\x80", 10, &value), ILLEGAL_DIGITS);
    EXPECT_EQ(value, 0.0_ext);
    EXPECT_EQ(ToFracDecimal("5:", 10, &value), ILLEGAL_DIGITS);
    EXPECT_EQ(value, 0.5_ext);
}

// Places beyond the 64-bit powers (36^13 > 2^64) keep their value, and very
// long strings fade to zero without overflow.
TEST(ToFracDecimalTest, PlacesBeyondSixtyFourBitPowers) {
    EXTENDED value = 0;
    EXPECT_EQ(ToFracDecimal(std::string(12, '0') + "Z", 36, &value), OK);
    const EXTENDED expected = 35.0_ext / 36 / static_cast<EXTENDED>(Power(36, 12));
    EXPECT_NEAR(static_cast<double>(value / expected), 1.0, 1e-17);

    EXPECT_EQ(ToFracDecimal(std::string(199, '0') + "1", 10, &value), OK);
    EXPECT_NEAR(static_cast<double>(value * 1e200_ext), 1.0, 1e-15);

    EXPECT_EQ(ToFracDecimal(std::string(5000, '0') + "Z", 36, &value), OK);
    EXPECT_EQ(value, 0.0_ext);
    EXPECT_EQ(ToFracDecimal(std::string(5000, '0') + "Z.", 36, &value), ILLEGAL_DIGITS);
}

// Each digit's place value is the correctly rounded 1 / base^k of the exact
// power, not a chain of divisions by the base.
TEST(ToFracDecimalTest, PlaceValuesAreCorrectlyRounded) {
    for (int base = 2; base <= 36; ++base) {
        for (int k = 1; k <= 12; ++k) {
            const EXTENDED place = 1.0_ext / static_cast<EXTENDED>(Power(base, k));
            const std::string zeros(static_cast<size_t>(k - 1), '0');
            EXTENDED value = 0;
            ASSERT_EQ(ToFracDecimal(zeros + "1", base, &value), OK);
            EXPECT_EQ(value, place) << "base " << base << " place " << k;
            ASSERT_EQ(ToFracDecimal(zeros + RefChar(base - 1), base, &value), OK);
            EXPECT_EQ(value, static_cast<EXTENDED>(base - 1) * place) << "base " << base << " place " << k;
        }
    }
}

// The digit string one unit of its last place lower, trailing zeros dropped
// (the text must not be all zeros).
std::string OneUnitLower(std::string text, int base) {
    size_t i = text.size();
    while (text[--i] == '0') text[i] = RefChar(base - 1);
    text[i] = RefChar(RefDigit(static_cast<unsigned char>(text[i]), base) - 1);
    while (text.size() > 1 && text.back() == '0') text.pop_back();
    return text;
}

// Up to eleven random digits read close to their exact value and render back
// as the same digits: the divisor bias of the rendering absorbs the rounding
// of the sum. Where the sum ends a few units of 2^-64 below the typed value
// and the bias does not reach that far (a last digit 1, about one string in
// several thousand), the truncated digits show one unit less, never more.
TEST(ToFracDecimalTest, TypedDigitsComeBackInEveryBase) {
    std::mt19937_64 rng(11);
    for (int base = 2; base <= 36; ++base) {
        for (int n = 0; n < 2000; ++n) {
            std::string text(1 + rng() % 11, '0');
            uint64_t exact = 0;
            for (char& c : text) {
                const int digit = static_cast<int>(rng() % static_cast<uint64_t>(base));
                c = RefChar(digit);
                exact = exact * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
            }
            if (text.size() > 1 && text.back() == '0') {  // no trailing zero to trim
                text.back() = '1';
                exact += 1;
            }
            EXTENDED value = 0;
            ASSERT_EQ(ToFracDecimal(text, base, &value), OK);
            const EXTENDED reference =
                static_cast<EXTENDED>(exact) / static_cast<EXTENDED>(Power(base, static_cast<int>(text.size())));
            EXPECT_LE(std::fabs(static_cast<double>(value - reference)), 16 * 0x1p-64) << text << " base " << base;

            DIGITS out = Buffer("");
            EXPECT_EQ(FromFracDecimal(value, base, out, 0), 0) << text << " base " << base;
            if (Text(out) == text) continue;
            EXPECT_LT(value, reference) << text << " base " << base;
            EXPECT_EQ(Text(out), OneUnitLower(text, base)) << text << " base " << base;
        }
    }
}

TEST(CheckAlterTest, Table) {
    struct Case {
        const char* integ;
        const char* fract;
        int8_t base;
        ERROR error;
    };
    const Case cases[] = {
        {"FFFFFFFF", "0", 16, NUMBER_OUT_OF_RANGE},
        {"7", "9", 8, DIGIT_OUT_OF_RANGE},   // found in the fraction
        {"19", "0", 8, DIGIT_OUT_OF_RANGE},  // found in the integer
        {"17", "5", 8, OK},
        {"ZIK0ZJ", "ZZ", 36, OK},
        // The integer field is read first; whichever fault comes first in it decides.
        {"80000000G", "0", 16, NUMBER_OUT_OF_RANGE},
        {"G80000000", "0", 16, DIGIT_OUT_OF_RANGE},
        {"100000000", "G", 16, NUMBER_OUT_OF_RANGE},
        {"", "", 2, OK},
    };
    for (const Case& c : cases) {
        const NUMBER number = {Buffer(c.integ), Buffer(c.fract)};
        EXPECT_EQ(CheckAlter(number, c.base), c.error) << c.integ << "." << c.fract << " base " << int{c.base};
    }
}

TEST(FromIntDecimalTest, EdgeCases) {
    struct Case {
        int32_t integ;
        int base;
        char location;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {0, 10, 0, "0"},
        {0, 10, 1, " 0"},
        {255, 16, 0, "FF"},
        {255, 16, 1, " FF"},
        {35, 36, 0, "Z"},
        {36, 36, 0, "10"},
        {kMax, 36, 0, "ZIK0ZJ"},
        {kMax, 10, 1, " 2147483647"},
        // Base 2: the blank only where it fits in 31 characters.
        {kMax, 2, 1, std::string(31, '1')},
        {0x40000000, 2, 1, "1" + std::string(30, '0')},
        {0x3FFFFFFF, 2, 1, " " + std::string(30, '1')},
        {kMax, 3, 1, " " + RefDigits(kMax, 3)},
    };
    for (const Case& c : cases) {
        DIGITS out = Buffer("", 'x');  // a longer string was there before
        FromIntDecimal(c.integ, c.base, out, c.location);
        EXPECT_EQ(Text(out), c.expected) << c.integ << " base " << c.base;
        EXPECT_TRUE(TailIsClear(out)) << c.integ << " base " << c.base;
    }
    EXPECT_EQ(RefDigits(kMax, 3).size(), 20u);
}

// Every base, boundary and random magnitudes: the digits match a plain
// reference conversion and read back to the same value.
TEST(FromIntDecimalTest, RoundTripEveryBase) {
    std::mt19937_64 rng(3);
    for (int base = 2; base <= 36; ++base) {
        std::vector<int32_t> values = {0, 1, base - 1, base, kMax, kMax - 1};
        for (uint64_t p = static_cast<uint64_t>(base); p <= static_cast<uint64_t>(kMax); p *= static_cast<uint64_t>(base)) {
            values.push_back(static_cast<int32_t>(p - 1));
            values.push_back(static_cast<int32_t>(p));
        }
        for (int n = 0; n < 3000; ++n) {
            const auto bits = static_cast<int>(1 + rng() % 31);  // spread over all lengths
            values.push_back(static_cast<int32_t>(rng() & ((uint64_t{1} << bits) - 1)));
        }
        for (const int32_t value : values) {
            DIGITS out = Buffer("", 'x');
            FromIntDecimal(value, base, out, 0);
            ASSERT_EQ(Text(out), RefDigits(static_cast<uint64_t>(value), base)) << value << " base " << base;
            ASSERT_TRUE(TailIsClear(out));
            int32_t back = -1;
            ASSERT_EQ(ToIntDecimal(DigitView(out), base, &back), OK);
            ASSERT_EQ(back, value) << "base " << base;
        }
    }
}

TEST(FromFracDecimalTest, Examples) {
    struct Case {
        EXTENDED fract;
        int base;
        int8_t trailing_zeroes;
        std::string expected;
        int32_t carry;
    };
    const EXTENDED tenth = 1.0_ext / 10;
    const std::vector<Case> cases = {
        {0, 10, 0, "0", 0},
        {0, 10, 3, "0000", 0},
        {0, 10, 15, std::string(11, '0'), 0},
        {0.5_ext, 10, 2, "500", 0},
        {0.5_ext, 10, -3, "5", 0},  // a negative count keeps no zeros
        {0.5_ext, 2, 0, "1", 0},
        {0.75_ext, 16, 20, "C0000000000", 0},
        {tenth, 10, 0, "1", 0},
        {tenth, 2, 0, "000110011", 0},
        {tenth, 16, 0, "19999999999", 0},
        {tenth, 3, 0, "00220022002", 0},
        {1.0_ext / 3, 10, 0, "33333333333", 0},
        {1.0_ext / 3, 3, 0, "1", 0},
        {2.0_ext / 3, 10, 0, "66666666666", 0},
        {1.0_ext / 36, 36, 0, "1", 0},
        {1.0_ext - 1.0_ext / static_cast<EXTENDED>(Power(36, 11)), 36, 0, std::string(11, 'Z'), 0},
        // The second digit overflows and advances the 9 before it.
        {0.625_ext - 1.3e-18_ext, 16, 0, "A", 0},
        {0.625_ext, 16, 0, "A", 0},
        // The eighth digit overflows while the seventh is 5, the highest digit
        // of base 6: the unit carries on into the sixth digit, no "6" appears.
        {0xb.3cc0705f840b2fdp-19_ext, 6, 0, "000001", 0},
    };
    for (const Case& c : cases) {
        DIGITS out = Buffer("", 'x');
        EXPECT_EQ(FromFracDecimal(c.fract, c.base, out, c.trailing_zeroes), c.carry) << c.expected;
        EXPECT_EQ(Text(out), c.expected) << "base " << c.base;
        EXPECT_TRUE(TailIsClear(out)) << c.expected;
    }
}

TEST(FromFracDecimalTest, WholeUnitCarriesInEveryBase) {
    for (int base = 2; base <= 36; ++base) {
        for (const EXTENDED fract : {1.0_ext, kBelowOne}) {
            DIGITS out = Buffer("", 'x');
            EXPECT_EQ(FromFracDecimal(fract, base, out, 0), 1) << "base " << base;
            EXPECT_EQ(Text(out), "0") << "base " << base;
        }
        // The carried value keeps trailing zeros like any zero fraction.
        DIGITS out;
        EXPECT_EQ(FromFracDecimal(1.0_ext, base, out, 2), 1);
        EXPECT_EQ(Text(out), "000");
    }
}

// Random binary fractions m / 2^64, kept only when no digit position lies
// near a digit boundary (where the divisor bias or rounding may decide): the
// eleven digits equal the truncated digits of the exact value.
TEST(FromFracDecimalTest, DigitsOfExactBinaryFractions) {
    std::mt19937_64 rng(5);
    for (int base = 2; base <= 36; ++base) {
        int checked = 0;
        for (int tries = 0; tries < 100000 && checked < 300; ++tries) {
            const uint64_t m = rng() >> (rng() % 40);  // small fractions too
            std::string expected;
            uint64_t rest = m;  // the fraction still to write, in units of 2^-64
            bool clear = true;
            EXTENDED power = base;  // base^(position + 1)
            for (int out = 0; out < 11; ++out, power *= base) {
                // rest * base exactly, in 32-bit halves: the digit is what passes 2^64.
                const uint64_t low = (rest & 0xFFFFFFFF) * static_cast<unsigned>(base);
                const uint64_t high = (rest >> 32) * static_cast<unsigned>(base) + (low >> 32);
                const int digit = static_cast<int>(high >> 32);
                rest = (high << 32) | (low & 0xFFFFFFFF);
                expected += RefChar(digit);
                const EXTENDED f = static_cast<EXTENDED>(rest) * 0x1p-64_ext;
                const EXTENDED error = 1e-18_ext * power;  // rounding of remainders, in units of the place
                const EXTENDED bias = 1e-19_ext * power;   // relative shrink of the divisor
                if (f < error || (digit + f + error) * (1 + bias) * (1 + 1e-6_ext) >= digit + 1) clear = false;
            }
            if (!clear) continue;
            ++checked;
            while (expected.size() > 1 && expected.back() == '0') expected.pop_back();
            DIGITS out;
            EXPECT_EQ(FromFracDecimal(static_cast<EXTENDED>(m) * 0x1p-64_ext, base, out, 0), 0);
            EXPECT_EQ(Text(out), expected) << "m " << m << " base " << base;
        }
        EXPECT_EQ(checked, 300) << "base " << base;
    }
}

// The first eleven digits of a held fraction 2^-60 <= fract < 1 in base,
// truncated, exactly: the value as a 128-bit binary fraction in 32-bit
// limbs (highest first), multiplied by the base once per digit.
std::vector<int> TruncatedDigits(EXTENDED fract, int base) {
    const EXTENDED_BITS bits = BitsOf(fract);
    const int shift = bits.exponent - (extended_format::BIAS - 65);  // of the significand into the 128 bits
    std::array<uint64_t, 4> limbs{};
    for (int i = 0; i < 64; ++i)
        if ((bits.significand >> i) & 1) limbs[static_cast<size_t>(3 - (i + shift) / 32)] |= uint64_t{1} << ((i + shift) % 32);
    std::vector<int> digits;
    for (int out = 0; out < 11; ++out) {
        uint64_t carry = 0;
        for (size_t i = 4; i-- > 0;) {
            const uint64_t product = limbs[i] * static_cast<unsigned>(base) + carry;
            limbs[i] = product & 0xFFFFFFFF;
            carry = product >> 32;
        }
        digits.push_back(static_cast<int>(carry));
    }
    return digits;
}

// The divisor bias leans the shown digits up: against the exact truncation
// of the held value to eleven digits, the shown digits (with a carry into
// the integer part) are never below it and at most one unit of the
// eleventh digit above. Typed digit strings in base 10 and in the base
// itself, and random binary fractions, from 2^-60 up.
TEST(FromFracDecimalTest, LeanIsAtMostOneUnitUp) {
    std::mt19937_64 rng(11);
    int above_in_base_36 = 0;
    for (int base = 2; base <= 36; ++base) {
        for (int i = 0; i < 3000; ++i) {
            EXTENDED fract = 0;
            if (i % 3 == 2) {
                fract = static_cast<EXTENDED>(rng() | (uint64_t{1} << 63)) * 0x1p-64_ext;
                fract *= static_cast<EXTENDED>(uint64_t{1} << (rng() % 60)) * 0x1p-59_ext;
            } else {
                const int in_base = i % 3 == 0 ? 10 : base;
                ToFracDecimal(RefDigits(rng(), in_base).substr(0, 1 + rng() % 11), in_base, &fract);
            }
            if (!(fract >= 0x1p-60_ext && fract < 1)) continue;
            const std::vector<int> truncated = TruncatedDigits(fract, base);
            std::vector<int> above = truncated;  // one unit of the eleventh digit more
            int above_carry = 1;
            for (size_t k = above.size(); k-- > 0 && above_carry != 0;) {
                above_carry = above[k] == base - 1 ? 1 : 0;
                above[k] = above_carry != 0 ? 0 : above[k] + 1;
            }
            DIGITS out;
            const int32_t carry = FromFracDecimal(fract, base, out, 11);
            std::vector<int> shown;
            for (const char c : DigitView(out)) shown.push_back(RefDigit(static_cast<unsigned char>(c), base));
            const bool exact = carry == 0 && shown == truncated;
            EXPECT_TRUE(exact || (carry == above_carry && shown == above)) << "base " << base << " " << Text(out);
            if (base == 36 && !exact) ++above_in_base_36;
        }
    }
    EXPECT_GT(above_in_base_36, 0);
    EXTENDED eight_tenths = 0;
    ToFracDecimal("8", 10, &eight_tenths);
    DIGITS out;
    FromFracDecimal(eight_tenths, 36, out, 0);
    EXPECT_EQ(Text(out), "SSSSSSSSSST");
}

TEST(RenderNumberTest, CarryIntoTheInteger) {
    NUMBER number = {Buffer("", 'x'), Buffer("", 'x')};
    RenderNumber(41, 1.0_ext, 10, number, 0, 0);
    EXPECT_EQ(Text(number[INTEG]), "42");
    EXPECT_EQ(Text(number[FRACT]), "0");
    RenderNumber(0xFE, kBelowOne, 16, number, 1, 1);
    EXPECT_EQ(Text(number[INTEG]), " FF");
    EXPECT_EQ(Text(number[FRACT]), "00");
    RenderNumber(41, 0.5_ext, 10, number, 0, 0);
    EXPECT_EQ(Text(number[INTEG]), "41");
    EXPECT_EQ(Text(number[FRACT]), "5");
}

// 2147483647 with a carrying fraction cannot show 2147483648: it shows the
// largest value the fields hold, never more than the stored value.
TEST(RenderNumberTest, CarryPastLargestInteger) {
    struct Case {
        int base;
        char location;
        std::string integ;
        std::string fract;
    };
    const Case cases[] = {
        {2, 0, std::string(31, '1'), std::string(11, '1')},
        {2, 1, std::string(31, '1'), std::string(11, '1')},
        {10, 0, "2147483647", std::string(11, '9')},
        {10, 1, " 2147483647", std::string(11, '9')},
        {36, 0, "ZIK0ZJ", std::string(11, 'Z')},
    };
    for (const Case& c : cases) {
        for (const EXTENDED fract : {1.0_ext, kBelowOne}) {
            NUMBER number = {Buffer("", 'x'), Buffer("", 'x')};
            RenderNumber(kMax, fract, c.base, number, 5, c.location);
            EXPECT_EQ(Text(number[INTEG]), c.integ) << "base " << c.base;
            EXPECT_EQ(Text(number[FRACT]), c.fract) << "base " << c.base;
            EXPECT_TRUE(TailIsClear(number[INTEG]));
            EXPECT_TRUE(TailIsClear(number[FRACT]));
        }
    }
}

TEST(SignCharTest, Table) {
    struct Case {
        int16_t sign;
        int32_t integ;
        EXTENDED fract;
        char flag;
        char expected;
    };
    const Case cases[] = {
        {NEG, 0, 0, 0, ' '},        {NEG, 0, -0.0_ext, 1, ' '},   {NEG, 0, 1e-12_ext, 0, '-'},
        {NEG, 0, 1e-30_ext, 1, '-'},   {NEG, 7, 0, 0, '-'},       {POS, 7, 0.5_ext, 0, ' '},
        {POS, 0, 0, 1, ' '},        {POS, 7, 0, 1, '+'},       {POS, 0, 1e-12_ext, 1, '+'},
        {0, 7, 0, 1, ' '},          {2, 7, 0.5_ext, 1, ' '},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SignChar(c.sign, c.integ, c.fract, c.flag), c.expected)
            << c.sign << " " << c.integ << " " << static_cast<double>(c.fract) << " " << int{c.flag};
}

// Random byte strings, bases and values, checked against the reference digit
// rule; run under the sanitizers this also shows that no input misbehaves.
TEST(ConvertFuzz, RandomInputs) {
    std::mt19937_64 rng(13);
    for (int n = 0; n < 200000; ++n) {
        const int base = 2 + static_cast<int>(rng() % 35);
        std::string text(rng() % 40, '\0');
        for (char& c : text) c = static_cast<char>(rng() % 4 == 0 ? RefChar(static_cast<int>(rng() % 36)) : rng());

        // The reference: digits up to the first NUL or illegal byte.
        int64_t expected = 0;
        ERROR int_error = OK;
        ERROR fract_error = OK;
        for (const char c : text) {
            if (c == '\0') break;
            const int digit = RefDigit(static_cast<unsigned char>(c), base);
            if (digit < 0) {
                fract_error = ILLEGAL_DIGITS;
                if (int_error == OK) int_error = ILLEGAL_DIGITS;
                break;
            }
            if (int_error == OK && expected * base + digit > kMax) int_error = OUT_OF_BOUNDS;
            if (int_error == OK) expected = expected * base + digit;
        }
        int32_t integ = -1;
        ASSERT_EQ(ToIntDecimal(text, base, &integ), int_error) << "base " << base;
        ASSERT_EQ(integ, expected);
        EXTENDED fract = -1;
        ASSERT_EQ(ToFracDecimal(text, base, &fract), fract_error) << "base " << base;
        ASSERT_TRUE(fract >= 0 && fract <= 1);

        // A full buffer without a NUL.
        NUMBER number;
        for (DIGITS& digits : number)
            for (char& c : digits) c = static_cast<char>(rng());
        (void)CheckAlter(number, static_cast<int8_t>(rng()));

        // Any value of the line's range renders as digits of the base only.
        const int out_base = 2 + static_cast<int>(rng() % 35);
        RenderNumber(static_cast<int32_t>(rng() >> 33), static_cast<EXTENDED>(rng()) * 0x1p-64_ext, out_base,
                     number, static_cast<int8_t>(rng() % 12), static_cast<char>(rng() % 2));
        std::string_view integ_text = DigitView(number[INTEG]);
        if (!integ_text.empty() && integ_text[0] == ' ') integ_text.remove_prefix(1);
        for (const std::string_view digits : {integ_text, DigitView(number[FRACT])}) {
            ASSERT_FALSE(digits.empty());
            for (const char c : digits) ASSERT_GE(RefDigit(static_cast<unsigned char>(c), out_base), 0) << c;
        }

        // Values, bases and counts outside their ranges stay inside the buffers.
        RenderNumber(static_cast<int32_t>(rng()), static_cast<EXTENDED>(std::bit_cast<double>(rng())),
                     static_cast<int8_t>(rng()), number, static_cast<int8_t>(rng()), static_cast<char>(rng()));
        ASSERT_LE(DigitView(number[INTEG]).size(), 31u);
        ASSERT_LE(DigitView(number[FRACT]).size(), 11u);
        ASSERT_TRUE(TailIsClear(number[INTEG]));
        ASSERT_TRUE(TailIsClear(number[FRACT]));
    }
}

}  // namespace

// The conversions against their reference versions over seeded values of
// every base (scripts/convert-compare.sh runs 100 million).
TEST(ConvertReference, SameOutputAsTheReference) {
    const CONV_REPORT report = CompareConversions(20261225, 200000);
    for (int f = 0; f < CONV_FUNCTION_COUNT; ++f) {
        EXPECT_EQ(report.checked[f], 200000u) << ConvFunctionName(static_cast<CONV_FUNCTION>(f));
        EXPECT_EQ(report.mismatched[f], 0u) << ConvFunctionName(static_cast<CONV_FUNCTION>(f));
    }
    EXPECT_EQ(report.first_mismatches, "");
}
