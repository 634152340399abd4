// Tests of the extended real type: the software type against the x87
// hardware bit for bit, its literals against the compiler's and the C
// library's reading of decimal text, and fixed encodings on every machine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "extcompare.h"
#include "number/numeric.h"
#include "number/extended.h"

namespace {

constexpr uint64_t INT_BIT = uint64_t{1} << 63;

bool SameFields(EXTENDED_BITS a, EXTENDED_BITS b) {
    return a.negative == b.negative && a.exponent == b.exponent && a.significand == b.significand;
}

TEST(SoftExtended, MatchesTheHardwareBitForBit) {
    if (!HardwareExtendedAvailable()) GTEST_SKIP() << "no x87 hardware to compare with";
    const EXT_REPORT report = CompareWithHardware(20261222, 300000);
    for (int op = 0; op < EXT_OPERATION_COUNT; ++op) {
        EXPECT_GT(report.checked[op], 1000u) << ExtOperationName(static_cast<EXT_OPERATION>(op));
        EXPECT_EQ(report.mismatched[op], 0u) << ExtOperationName(static_cast<EXT_OPERATION>(op));
    }
    EXPECT_EQ(report.first_mismatches, "");
}

// Encodings every machine must produce, taken from the hardware: rounding
// of a repeating fraction, ties to even, the subnormal boundary, and the
// indefinite results.
TEST(SoftExtended, FixedEncodings) {
    struct ROW {
        const char* label;
        SOFT_EXTENDED value;
        EXTENDED_BITS bits;
    };
    const SOFT_EXTENDED smallest = SOFT_EXTENDED::FromBits({false, 0, 1});
    const SOFT_EXTENDED two63 = SOFT_EXTENDED(INT_BIT);
    const ROW rows[] = {
        {"1 / 3", SOFT_EXTENDED(1) / 3, {false, 0x3FFD, 0xAAAAAAAAAAAAAAABu}},
        {"1 / 10", SOFT_EXTENDED(1) / 10, {false, 0x3FFB, 0xCCCCCCCCCCCCCCCDu}},
        {"2^63 + 0.5 ties down to even", two63 + SOFT_EXTENDED(1) / 2, {false, 0x403E, INT_BIT}},
        {"2^64 - 0.5 ties up", SOFT_EXTENDED(~uint64_t{0}) + SOFT_EXTENDED(1) / 2, {false, 0x403F, INT_BIT}},
        {"smallest / 2 ties to zero", smallest / 2, {false, 0, 0}},
        {"smallest * 1.5 rounds to 2 units", smallest * (SOFT_EXTENDED(3) / 2), {false, 0, 2}},
        {"-0 + -0", -SOFT_EXTENDED(0) + -SOFT_EXTENDED(0), {true, 0, 0}},
        {"1 - 1 is +0", SOFT_EXTENDED(1) - 1, {false, 0, 0}},
        {"0 / 0 is the indefinite", SOFT_EXTENDED(0) / 0, {true, 0x7FFF, 0xC000000000000000u}},
        {"1 / -0", SOFT_EXTENDED(1) / -SOFT_EXTENDED(0), {true, 0x7FFF, INT_BIT}},
        {"overflow", SOFT_EXTENDED::FromBits({false, 0x7FFE, ~uint64_t{0}}) * 2, {false, 0x7FFF, INT_BIT}},
        {"1e-19 from double", SOFT_EXTENDED(1e-19), {false, 0x3FBF, 0xEC1E4A7DB6956000u}},
    };
    for (const ROW& row : rows) {
        const EXTENDED_BITS got = BitsOf(row.value);
        EXPECT_TRUE(SameFields(got, row.bits))
            << row.label << ": " << got.negative << " " << std::hex << got.exponent << " " << got.significand;
    }
    EXPECT_EQ(TruncToInt32(SOFT_EXTENDED(int64_t{2147483648})), INT32_MIN);
    EXPECT_EQ(TruncToInt32(SOFT_EXTENDED(int64_t{-2147483648}) - SOFT_EXTENDED(1) / 2), -2147483647 - 1);
    EXPECT_EQ(TruncToInt32(SOFT_EXTENDED(-7) / 2), -3);
    EXPECT_EQ(TruncToInt32(SOFT_EXTENDED(0) / 0), INT32_MIN);
}

// Decimal and hexadecimal text read by the software type, rounded once.
TEST(SoftExtended, LiteralsAreCorrectlyRounded) {
    struct ROW {
        const char* text;
        EXTENDED_BITS bits;
    };
    const ROW rows[] = {
        {"0.1", {false, 0x3FFB, 0xCCCCCCCCCCCCCCCDu}},
        {"1e-11", {false, 0x3FDA, 0xAFEBFF0BCB24AAFFu}},
        {"0x1p-64", {false, 0x3FBF, INT_BIT}},
        {"0x1p-16445", {false, 0, 1}},
        {"1e5000", {false, 0x7FFF, INT_BIT}},
        {"1e-5000", {false, 0, 0}},
        {"2147483648", {false, 0x401E, INT_BIT}},
        {"18446744073709551615.5", {false, 0x403F, INT_BIT}},  // 2^64 - 0.5 ties up
    };
    for (const ROW& row : rows) {
        const EXTENDED_BITS got = BitsOf(soft_extended::Parse(row.text));
        EXPECT_TRUE(SameFields(got, row.bits)) << row.text << ": " << std::hex << got.exponent << " " << got.significand;
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Random decimal text, short and long, near and far from 1: the software
// reading equals the C library's correctly rounded strtold.
TEST(SoftExtended, LiteralsMatchTheCLibrary) {
    std::mt19937_64 random(99);
    for (int i = 0; i < 20000; ++i) {
        std::string text = std::to_string(random() >> (random() % 64));
        if (random() % 2) text += "." + std::to_string(random()) + std::to_string(random() % 1000);
        const int exponent = static_cast<int>(random() % 9000) - 4500;
        if (random() % 2) text += "e" + std::to_string(random() % 4 ? exponent % 40 : exponent);
        const long double expected = std::strtold(text.c_str(), nullptr);
        const EXTENDED_BITS got = BitsOf(soft_extended::Parse(text.c_str()));
        ASSERT_TRUE(SameFields(got, BitsOf(expected))) << text;
    }
    EXPECT_TRUE(SameFields(BitsOf(soft_extended::Parse("0.41421356237")), BitsOf(0.41421356237L)));
    EXPECT_TRUE(SameFields(BitsOf(soft_extended::Parse("1e200")), BitsOf(1e200L)));
}
#endif

}  // namespace
