// Tests of the arithmetic: edge cases of each operation through the
// dispatcher, and the shortcuts of multiplication and power against
// straightforward one-step-at-a-time versions of the same algorithms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "arith/power.h"
#include "arith/realpower.h"
#include "number/numeric.h"
#include "platform/console.h"

namespace {

constexpr int32_t LARGEST = 2147483647;

// Three parallel arrays, indexed by OP_1, OP_2 and RES. A number is the magnitude integ + fract
// with its sign apart, and a fraction of exactly 1 is allowed: 1 and a fraction 1 stand for two.
struct LINES {
    INTEGS integ;
    FRACTS fract;
    SIGNS sign;
};

// A result slot that no test expects, to see that failures leave it alone.
constexpr int32_t STALE_INTEG = 777;
constexpr EXTENDED STALE_FRACT = 0.125_ext;

// The result slot starts out negative as well as stale, so a calculation that forgets to write its
// sign fails the cases that expect POS.
LINES Operands(int32_t i1, EXTENDED f1, SIGN s1, int32_t i2, EXTENDED f2, SIGN s2) {
    return {{i1, i2, STALE_INTEG}, {f1, f2, STALE_FRACT}, {s1, s2, NEG}};
}

// Fractions are compared by their bits, so even a zero of the other sign counts as a change.
bool SameLine(const LINES& a, const LINES& b, int l) {
    return a.integ[l] == b.integ[l] && SameBits(a.fract[l], b.fract[l]) && a.sign[l] == b.sign[l];
}

// --- Reference multiplication and power, one step at a time, no shortcuts (test-only) ---

ERROR ReferenceMultiplication(INTEGS& integ, FRACTS& fract, SIGNS& sign) {
    // Splits (i1 + f1) x (i2 + f2) into four products. For 1.5 x 1.5 the cross products are 0.5
    // each and f1 x f2 is 0.25; they add up to 1.25, whose unit goes into integ_flow. With 1 x 1
    // from the loop the result is 2 and 0.25.
    int32_t temp_integ = 0;
    int32_t new_temp_integ = 0;
    EXTENDED temp_fract1 = fract[OP_1] * fract[OP_2];
    EXTENDED temp_fract2 = integ[OP_1] * fract[OP_2];
    EXTENDED temp_fract3 = integ[OP_2] * fract[OP_1];
    int32_t integ_flow = WrapAdd(TruncToInt32(temp_fract2), TruncToInt32(temp_fract3));
    // Both addends are zero or more, so a sum past 2147483647 wraps to a negative number, which is
    // less than either addend. The other overflow tests below rest on the same fact.
    if (integ_flow < TruncToInt32(temp_fract2)) return RESULT_TOO_BIG;
    temp_fract2 = temp_fract2 - TruncToInt32(temp_fract2);
    temp_fract3 = temp_fract3 - TruncToInt32(temp_fract3);
    // The order of these additions decides the rounding of the last bit. ExpectSameResult compares
    // bits, so regrouping them could make the tests fail.
    temp_fract1 = (temp_fract2 + temp_fract3) + temp_fract1;
    integ_flow = WrapAdd(integ_flow, TruncToInt32(temp_fract1));
    if (integ_flow < TruncToInt32(temp_fract1)) return RESULT_TOO_BIG;
    temp_fract1 = temp_fract1 - TruncToInt32(temp_fract1);
    // Adding the larger number as often as the smaller one says keeps the loop short: overflow
    // ends it by pass 46341 at the latest. For 46341 x 46341, 46340 passes reach 2147441940 and
    // the next one wraps.
    int32_t m = std::min(integ[OP_1], integ[OP_2]);
    int32_t big_m = std::max(integ[OP_1], integ[OP_2]);
    for (int32_t i = 0; i < m; ++i) {
        new_temp_integ = WrapAdd(temp_integ, big_m);
        if (new_temp_integ < temp_integ) return RESULT_TOO_BIG;
        temp_integ = new_temp_integ;
    }
    // new_temp_integ still holds the bare product of the integer parts, or 0 when the loop did not
    // run, so it serves to detect a wrap from the carried units.
    temp_integ = WrapAdd(temp_integ, integ_flow);
    if (temp_integ < new_temp_integ) return RESULT_TOO_BIG;
    fract[RES] = temp_fract1;
    integ[RES] = temp_integ;
    // A negative product below 1e-11 becomes positive, as its 11 decimal digits would all be
    // zeros: -0.000001 x 0.000001 gives 1e-12 without a sign, while 2e-11 keeps its minus.
    if (sign[OP_1] == sign[OP_2] || (integ[RES] == 0 && fract[RES] < 1e-11_ext))
        sign[RES] = POS;
    else
        sign[RES] = NEG;
    return OK;
}

ERROR ReferencePower(INTEGS& integ, FRACTS& fract, SIGNS& sign) {
    // Refused whatever the integer part of the exponent is, so (-4)^2.5 fails just as (-4)^0.5
    // does, and the steps below meet a fractional exponent only with a positive base.
    if (sign[OP_1] == NEG && fract[OP_2] != 0) return ROOT_OF_NEGATIVE;
    // Local slots: the base stays in OP_2 and the running product starts as 1 in RES, moving to
    // OP_1 before each multiplication. (-2)^3 goes 1, -2, 4, -8. An exponent of 0 skips the loop
    // and leaves 1, for 0^0 too. The caller's arrays stay untouched until the end.
    INTEGS mul_integ = {0, integ[OP_1], 1};
    FRACTS mul_fract = {0, fract[OP_1], 0};
    SIGNS mul_sign = {POS, sign[OP_1], POS};
    for (int32_t i = 0; i < integ[OP_2]; ++i) {
        mul_integ[OP_1] = mul_integ[RES];
        mul_fract[OP_1] = mul_fract[RES];
        mul_sign[OP_1] = mul_sign[RES];
        ERROR error_code = ReferenceMultiplication(mul_integ, mul_fract, mul_sign);
        if (error_code != OK) return error_code;
    }
    // The fractional part of the exponent adds one more factor: for 2^1.5 the loop gives 2,
    // RealPower gives about 1.41421, and their product is about 2.82842.
    if (fract[OP_2] != 0) {
        EXTENDED temp_num = RealPower(integ[OP_1] + fract[OP_1], fract[OP_2]);
        mul_integ[OP_1] = mul_integ[RES];
        mul_fract[OP_1] = mul_fract[RES];
        mul_sign[OP_1] = mul_sign[RES];
        mul_integ[OP_2] = TruncToInt32(temp_num);
        mul_fract[OP_2] = temp_num - mul_integ[OP_2];
        mul_sign[OP_2] = POS;
        ERROR error_code = ReferenceMultiplication(mul_integ, mul_fract, mul_sign);
        if (error_code != OK) return error_code;
    }
    // The inversion comes last, so the positive power has to fit first: 10^-10 fails with
    // RESULT_TOO_BIG because 10^10 does not. The sign is not passed to Inverse, so (-2)^-3 stays
    // negative.
    if (sign[OP_2] == NEG) {
        ERROR error_code = Inverse(&mul_integ[RES], &mul_fract[RES]);
        if (error_code != OK) return error_code;
    }
    integ[RES] = mul_integ[RES];
    fract[RES] = mul_fract[RES];
    sign[RES] = mul_sign[RES];
    return OK;
}

// --- Edge cases through the dispatcher ---

// fract_low == fract_high asks for that exact fraction; otherwise the
// fraction lies in [fract_low, fract_high), which pins the 11 base-10
// digits that the display shows truncated.
struct CALC_CASE {
    const char* label;
    int32_t integ1;
    EXTENDED fract1;
    SIGN sign1;
    OPER operation;
    int32_t integ2;
    EXTENDED fract2;
    SIGN sign2;
    // With any error but OK the four fields below are not compared, and the tables fill them with
    // zeros and POS.
    ERROR error;
    int32_t integ;
    EXTENDED fract_low;
    EXTENDED fract_high;
    SIGN sign;
};

// The interval of fractions that show as the given 11 digits.
constexpr EXTENDED SHOWN = 1e-11_ext;

// Runs each case through FinallyCalculate and holds it to two rules as well: both operands come
// back bit for bit, and a failure leaves the result slot as Operands filled it.
void CheckCases(const std::vector<CALC_CASE>& cases) {
    for (const CALC_CASE& c : cases) {
        SCOPED_TRACE(c.label);
        LINES lines = Operands(c.integ1, c.fract1, c.sign1, c.integ2, c.fract2, c.sign2);
        const LINES before = lines;
        ERROR error_code = FinallyCalculate(lines.integ, lines.fract, lines.sign, c.operation);
        EXPECT_EQ(error_code, c.error);
        EXPECT_TRUE(SameLine(lines, before, OP_1)) << "first operand changed";
        EXPECT_TRUE(SameLine(lines, before, OP_2)) << "second operand changed";
        if (c.error != OK) {
            EXPECT_TRUE(SameLine(lines, before, RES)) << "result written on failure";
            continue;
        }
        EXPECT_EQ(lines.integ[RES], c.integ);
        // Exact cases compare by value, so a zero of either sign passes. The interval is for
        // results that rounding makes inexact; its upper end is excluded, as it would already show
        // the next digit.
        if (c.fract_low == c.fract_high) {
            EXPECT_EQ(lines.fract[RES], c.fract_low);
        } else {
            EXPECT_GE(lines.fract[RES], c.fract_low);
            EXPECT_LT(lines.fract[RES], c.fract_high);
        }
        EXPECT_EQ(lines.sign[RES], c.sign);
    }
}

// Fractions near a decimal value: within rounding of the operands.
constexpr EXTENDED NEAR = 1e-15_ext;

// The groups cover carry, borrow, zero results, which must be positive, and the limit. For 3 -
// 1e-20 the borrowed fraction 1 - 1e-20 is nearer to 1 than to the next value below it, about 1 -
// 5.4e-20, so the result is 2 and a fraction of 1, still worth 3.
TEST(Addition, EdgeCases) {
    CheckCases({
        {"1.5 + 2.7 carries", 1, 0.5_ext, POS, ADD, 2, 0.7_ext, POS, OK, 4, 0.2_ext - NEAR, 0.2_ext + NEAR, POS},
        {"1.5 - 2.7 both parts negative", 1, 0.5_ext, POS, SUB, 2, 0.7_ext, POS, OK, 1, 0.2_ext - NEAR, 0.2_ext + NEAR, NEG},
        {"3 - 0.25 borrows", 3, 0, POS, SUB, 0, 0.25_ext, POS, OK, 2, 0.75_ext, 0.75_ext, POS},
        {"-3 - -0.25", 3, 0, NEG, SUB, 0, 0.25_ext, NEG, OK, 2, 0.75_ext, 0.75_ext, NEG},
        {"-3 + 0.25", 3, 0, NEG, ADD, 0, 0.25_ext, POS, OK, 2, 0.75_ext, 0.75_ext, NEG},
        {"5 - 5", 5, 0, POS, SUB, 5, 0, POS, OK, 0, 0, 0, POS},
        {"-0.5 + 0.5", 0, 0.5_ext, NEG, ADD, 0, 0.5_ext, POS, OK, 0, 0, 0, POS},
        {"0 - 0", 0, 0, POS, SUB, 0, 0, POS, OK, 0, 0, 0, POS},
        {"-0.25 - -0.25", 0, 0.25_ext, NEG, SUB, 0, 0.25_ext, NEG, OK, 0, 0, 0, POS},
        {"2147483646.5 + 0.5", LARGEST - 1, 0.5_ext, POS, ADD, 0, 0.5_ext, POS, OK, LARGEST, 0, 0, POS},
        {"2147483647 + 1", LARGEST, 0, POS, ADD, 1, 0, POS, RESULT_TOO_BIG, 0, 0, 0, POS},
        {"2147483647.5 + 0.5", LARGEST, 0.5_ext, POS, ADD, 0, 0.5_ext, POS, RESULT_TOO_BIG, 0, 0, 0, POS},
        {"2147483647 - -1", LARGEST, 0, POS, SUB, 1, 0, NEG, RESULT_TOO_BIG, 0, 0, 0, POS},
        {"-2147483647 - 2147483647", LARGEST, 0, NEG, SUB, LARGEST, 0, POS, RESULT_TOO_BIG, 0, 0, 0, POS},
        {"2147483647.(1) + 2147483647.(1)", LARGEST, 1, POS, ADD, LARGEST, 1, POS, RESULT_TOO_BIG, 0, 0, 0, POS},
        {"0 - 2147483647", 0, 0, POS, SUB, LARGEST, 0, POS, OK, LARGEST, 0, 0, NEG},
        {"1 - 0.00000000001", 1, 0, POS, SUB, 0, 1e-11_ext, POS, OK, 0, 1 - 1e-11_ext, 1 - 1e-11_ext, POS},
        {"3 - 1e-20 rounds the borrow up to 1", 3, 0, POS, SUB, 0, 1e-20_ext, POS, OK, 2, 1, 1, POS},
    });
}

// The limit is approached from both sides: 46340 x 46341 fits, while 65536 x 32768 is 2^31, one
// too many. In 1073741823.5 x 2 the integer parts give 2147483646 and the two halves add the last
// unit. 0.001 has no exact binary form, so 123.456789 comes out slightly low and its truncated
// digits end in 99999.
TEST(Multiplication, EdgeCases) {
    CheckCases({
        {"1.5 x 1.5", 1, 0.5_ext, POS, MUL, 1, 0.5_ext, POS, OK, 2, 0.25_ext, 0.25_ext, POS},
        {"-1.5 x 1.5", 1, 0.5_ext, NEG, MUL, 1, 0.5_ext, POS, OK, 2, 0.25_ext, 0.25_ext, NEG},
        {"-1.5 x -1.5", 1, 0.5_ext, NEG, MUL, 1, 0.5_ext, NEG, OK, 2, 0.25_ext, 0.25_ext, POS},
        {"46340 x 46341", 46340, 0, POS, MUL, 46341, 0, POS, OK, 2147441940, 0, 0, POS},
        {"46341 x 46341", 46341, 0, POS, MUL, 46341, 0, POS, RESULT_TOO_BIG, 0, 0, 0, POS},
        {"65536 x 32768", 65536, 0, POS, MUL, 32768, 0, POS, RESULT_TOO_BIG, 0, 0, 0, POS},
        {"65536 x 32767.99999 just fits", 65536, 0, POS, MUL, 32767, 0.99999_ext, POS, OK, LARGEST,
         0.34464_ext - 1e-9_ext, 0.34464_ext + 1e-9_ext, POS},
        {"1073741823.5 x 2", 1073741823, 0.5_ext, POS, MUL, 2, 0, POS, OK, LARGEST, 0, 0, POS},
        {"1 x 2147483647", 1, 0, POS, MUL, LARGEST, 0, POS, OK, LARGEST, 0, 0, POS},
        {"2147483647 x 1.5: carried units overflow", LARGEST, 0, POS, MUL, 1, 0.5_ext, POS, RESULT_TOO_BIG, 0, 0,
         0, POS},
        {"cross units overflow", LARGEST, 1, POS, MUL, 1, 1, POS, RESULT_TOO_BIG, 0, 0, 0, POS},
        {"fraction carry overflows", LARGEST, 1, POS, MUL, 0, 1, POS, RESULT_TOO_BIG, 0, 0, 0, POS},
        {"-0.000001 x 0.000001 is signless", 0, 1e-6_ext, NEG, MUL, 0, 1e-6_ext, POS, OK, 0, 1e-12_ext - 1e-20_ext,
         1e-12_ext + 1e-20_ext, POS},
        {"-0.00001 x 0.000002 keeps its sign", 0, 1e-5_ext, NEG, MUL, 0, 2e-6_ext, POS, OK, 0, 2e-11_ext - 1e-20_ext,
         2e-11_ext + 1e-20_ext, NEG},
        {"-3 x 0", 3, 0, NEG, MUL, 0, 0, POS, OK, 0, 0, 0, POS},
        {"123456.789 x 0.001 shows 123.45678899999", 123456, 0.789_ext, POS, MUL, 0, 0.001_ext, POS, OK, 123,
         0.45678899999_ext, 0.45678899999_ext + SHOWN, POS},
    });
}

// Covers signs, zero bases, fractional exponents and the order of the steps. (-0.1)^13 is 1e-13 in
// size and so loses its sign. 1.0000000001^-1 fails although its inverse is near 1, because
// Inverse refuses a nonzero fraction that small even beside an integer part.
TEST(Power, EdgeCases) {
    CheckCases({
        {"2^10", 2, 0, POS, POW, 10, 0, POS, OK, 1024, 0, 0, POS},
        {"2^30", 2, 0, POS, POW, 30, 0, POS, OK, 1073741824, 0, 0, POS},
        {"2^31", 2, 0, POS, POW, 31, 0, POS, RESULT_TOO_BIG, 0, 0, 0, POS},
        {"46341^2", 46341, 0, POS, POW, 2, 0, POS, RESULT_TOO_BIG, 0, 0, 0, POS},
        {"(-2)^3", 2, 0, NEG, POW, 3, 0, POS, OK, 8, 0, 0, NEG},
        {"(-2)^2", 2, 0, NEG, POW, 2, 0, POS, OK, 4, 0, 0, POS},
        {"(-1)^5", 1, 0, NEG, POW, 5, 0, POS, OK, 1, 0, 0, NEG},
        {"(-1)^4", 1, 0, NEG, POW, 4, 0, POS, OK, 1, 0, 0, POS},
        {"(-0.1)^3", 0, 0.1_ext, NEG, POW, 3, 0, POS, OK, 0, 0.001_ext - NEAR, 0.001_ext + NEAR, NEG},
        {"(-0.1)^13 is signless", 0, 0.1_ext, NEG, POW, 13, 0, POS, OK, 0, 1e-13_ext - 1e-25_ext, 1e-13_ext + 1e-25_ext, POS},
        {"3^0", 3, 0, POS, POW, 0, 0, POS, OK, 1, 0, 0, POS},
        {"0^0", 0, 0, POS, POW, 0, 0, POS, OK, 1, 0, 0, POS},
        {"(-5)^0", 5, 0, NEG, POW, 0, 0, POS, OK, 1, 0, 0, POS},
        {"2^-2", 2, 0, POS, POW, 2, 0, NEG, OK, 0, 0.25_ext, 0.25_ext, POS},
        {"(-2)^-3", 2, 0, NEG, POW, 3, 0, NEG, OK, 0, 0.125_ext, 0.125_ext, NEG},
        {"(-0.5)^-3", 0, 0.5_ext, NEG, POW, 3, 0, NEG, OK, 8, 0, 0, NEG},
        {"0^-2", 0, 0, POS, POW, 2, 0, NEG, DIVISION_BY_ZERO, 0, 0, 0, POS},
        {"0^-0.5", 0, 0, POS, POW, 0, 0.5_ext, NEG, DIVISION_BY_ZERO, 0, 0, 0, POS},
        {"0^0.5", 0, 0, POS, POW, 0, 0.5_ext, POS, OK, 0, 0, 0, POS},
        {"2^0.5", 2, 0, POS, POW, 0, 0.5_ext, POS, OK, 1, 0.41421356237_ext, 0.41421356237_ext + SHOWN, POS},
        {"2^1.5", 2, 0, POS, POW, 1, 0.5_ext, POS, OK, 2, 0.82842712474_ext, 0.82842712474_ext + SHOWN, POS},
        {"9^0.5", 9, 0, POS, POW, 0, 0.5_ext, POS, OK, 3, 0, 0, POS},
        {"(-4)^0.5", 4, 0, NEG, POW, 0, 0.5_ext, POS, ROOT_OF_NEGATIVE, 0, 0, 0, POS},
        {"(-4)^2.5", 4, 0, NEG, POW, 2, 0.5_ext, POS, ROOT_OF_NEGATIVE, 0, 0, 0, POS},
        {"10^-9", 10, 0, POS, POW, 9, 0, NEG, OK, 0, 0.000000001_ext, 0.000000001_ext + SHOWN, POS},
        {"10^-10 overflows before the inversion", 10, 0, POS, POW, 10, 0, NEG, RESULT_TOO_BIG, 0, 0, 0, POS},
        {"2^-30", 2, 0, POS, POW, 30, 0, NEG, OK, 0, 0.00000000093_ext, 0.00000000093_ext + SHOWN, POS},
        {"2^-31", 2, 0, POS, POW, 31, 0, NEG, RESULT_TOO_BIG, 0, 0, 0, POS},
        {"1.0000000001^-1", 1, 1e-10_ext, POS, POW, 1, 0, NEG, FRACTION_TOO_SMALL, 0, 0, 0, POS},
        {"0.1^-30", 0, 0.1_ext, POS, POW, 30, 0, NEG, FRACTION_TOO_SMALL, 0, 0, 0, POS},
        {"2^31 as 2147483647.(1) to a fraction 1", LARGEST, 1, POS, POW, 0, 1, POS, RESULT_TOO_BIG, 0, 0, 0,
         POS},
    });
}

TEST(Inverse, EdgeCases) {
    // The inverse of this fraction is about 2147483647, the largest integer part that fits. The
    // table also tries the next lower value, made by taking one from the significand, which must
    // be refused.
    const EXTENDED smallest = 1.0_ext / 2147483647.0_ext;
    struct INVERSE_CASE {
        const char* label;
        int32_t integ;
        EXTENDED fract;
        ERROR error;
        int32_t inv_integ;
        EXTENDED inv_fract;
    };
    // Where error is not OK, the last two fields are fillers and the loop does not read them.
    const INVERSE_CASE cases[] = {
        {"4", 4, 0, OK, 0, 0.25_ext},
        {"0.5", 0, 0.5_ext, OK, 2, 0},
        {"0", 0, 0, DIVISION_BY_ZERO, 0, 0},
        {"0.0000000001", 0, 1e-10_ext, FRACTION_TOO_SMALL, 0, 0},
        {"5.0000000001", 5, 1e-10_ext, FRACTION_TOO_SMALL, 0, 0},
        {"the smallest fraction", 0, smallest, OK, LARGEST, 1 / smallest - LARGEST},
        {"just below it", 0, FromBits({false, BitsOf(smallest).exponent, BitsOf(smallest).significand - 1}), FRACTION_TOO_SMALL, 0, 0},
        {"2147483647", LARGEST, 0, OK, 0, 1 / 2147483647.0_ext},
    };
    for (const INVERSE_CASE& c : cases) {
        SCOPED_TRACE(c.label);
        int32_t integ = c.integ;
        EXTENDED fract = c.fract;
        EXPECT_EQ(Inverse(&integ, &fract), c.error);
        // Inverse works in place through its pointers, so on failure both numbers must still be
        // the ones passed in.
        EXPECT_EQ(integ, c.error == OK ? c.inv_integ : c.integ);
        EXPECT_EQ(fract, c.error == OK ? c.inv_fract : c.fract);
    }
    // 0.0000000005 inverts to about 2000000000.
    int32_t integ = 0;
    // This fraction is not exact in binary, so its inverse is checked within a tolerance and the
    // two parts as one sum: the integer part alone might fall one short.
    EXTENDED fract = 5e-10_ext;
    ASSERT_EQ(Inverse(&integ, &fract), OK);
    EXPECT_NEAR(static_cast<double>(integ + fract), 2000000000.0, 1e-6);
}

// Dividing by 5.0000000001 has to fail with the same error that Inverse gives for that number. For
// ROT the second operand is the degree: -8 root 1 works, since 1/1 has no fraction, while root 3
// needs the exponent 1/3 and is refused for a negative number. An unknown operator returns OK, so
// its row expects the stale slot.
TEST(Dispatcher, EdgeCases) {
    CheckCases({
        {"NUL copies the second operand", 3, 0.5_ext, POS, NUL, 7, 0.25_ext, NEG, OK, 7, 0.25_ext, 0.25_ext, NEG},
        {"10 / 4", 10, 0, POS, DIV, 4, 0, POS, OK, 2, 0.5_ext, 0.5_ext, POS},
        {"1 / 3", 1, 0, POS, DIV, 3, 0, POS, OK, 0, 0.33333333333_ext, 0.33333333333_ext + SHOWN, POS},
        {"2 / 3", 2, 0, POS, DIV, 3, 0, POS, OK, 0, 0.66666666666_ext, 0.66666666666_ext + SHOWN, POS},
        {"1 / -4", 1, 0, POS, DIV, 4, 0, NEG, OK, 0, 0.25_ext, 0.25_ext, NEG},
        {"1 / 0", 1, 0, POS, DIV, 0, 0, POS, DIVISION_BY_ZERO, 0, 0, 0, POS},
        {"7 / 5.0000000001", 7, 0, POS, DIV, 5, 1e-10_ext, POS, FRACTION_TOO_SMALL, 0, 0, 0, POS},
        {"2147483647 / 0.5", LARGEST, 0, POS, DIV, 0, 0.5_ext, POS, RESULT_TOO_BIG, 0, 0, 0, POS},
        {"-2.5 - -2.5", 2, 0.5_ext, NEG, SUB, 2, 0.5_ext, NEG, OK, 0, 0, 0, POS},
        {"9 root 2", 9, 0, POS, ROT, 2, 0, POS, OK, 3, 0, 0, POS},
        {"4 root -2", 4, 0, POS, ROT, 2, 0, NEG, OK, 0, 0.5_ext, 0.5_ext, POS},
        {"-8 root 1", 8, 0, NEG, ROT, 1, 0, POS, OK, 8, 0, 0, NEG},
        {"-8 root 3", 8, 0, NEG, ROT, 3, 0, POS, ROOT_OF_NEGATIVE, 0, 0, 0, POS},
        {"root 0", 8, 0, POS, ROT, 0, 0, POS, DIVISION_BY_ZERO, 0, 0, 0, POS},
        {"an unknown operator does nothing", 1, 0, POS, static_cast<OPER>(42), 2, 0, POS, OK, STALE_INTEG, STALE_FRACT,
         STALE_FRACT, NEG},
    });
    // 27 root 3 is 3 within the rounding of 1/3.
    LINES lines = Operands(27, 0, POS, 3, 0, POS);
    ASSERT_EQ(FinallyCalculate(lines.integ, lines.fract, lines.sign, ROT), OK);
    // 1/3 is rounded, so the root may land just under 3, as 2 and a fraction near 1. Comparing the
    // sum of both parts accepts either form.
    EXPECT_NEAR(static_cast<double>(lines.integ[RES] + lines.fract[RES]), 3.0, 1e-15);
}

TEST(Dispatcher, WritesNothingOnTheScreen) {
    // With operands 1 and 0, DIV fails and the other three succeed, so both outcomes are checked
    // for output. The console is reset for each operator and its cells and cursor are compared
    // with a copy taken before the call.
    for (OPER operation : {NUL, ADD, DIV, POW}) {
        SCOPED_TRACE(operation);
        ConsoleReset();
        const TEXT_SCREEN before = Screen();
        LINES lines = Operands(1, 0, POS, 0, 0, POS);  // 1 / 0 fails
        FinallyCalculate(lines.integ, lines.fract, lines.sign, operation);
        EXPECT_TRUE(Screen().cells == before.cells);
        EXPECT_EQ(Screen().x, before.x);
        EXPECT_EQ(Screen().y, before.y);
    }
}

// --- The shortcuts against the reference ---

void ExpectSameResult(ERROR (*fast)(INTEGS&, FRACTS&, SIGNS&), ERROR (*literal)(INTEGS&, FRACTS&, SIGNS&),
                      const LINES& operands) {
    // Both copies start with the same stale result slot. The reference leaves it alone on failure,
    // so the comparisons below also show that the fast version wrote nothing when it failed.
    LINES a = operands;
    LINES b = operands;
    ERROR fast_error = fast(a.integ, a.fract, a.sign);
    ERROR literal_error = literal(b.integ, b.fract, b.sign);
    // A mismatch here leaves only this helper; the calling loop goes on with its next operands.
    ASSERT_EQ(fast_error, literal_error);
    EXPECT_EQ(a.integ[RES], b.integ[RES]);
    // Bit equality, as the shortcuts must round exactly as the long way does. The message prints
    // the significands in hex, where a difference in the last bit can be seen.
    EXPECT_TRUE(SameBits(a.fract[RES], b.fract[RES]))
        << std::hex << BitsOf(a.fract[RES]).significand << " against " << BitsOf(b.fract[RES]).significand;
    EXPECT_EQ(a.sign[RES], b.sign[RES]);
    EXPECT_TRUE(SameLine(a, operands, OP_1) && SameLine(a, operands, OP_2));
}

TEST(Multiplication, IntegerProductMatchesRepeatedAddition) {
    // Values on both sides of the places where a product starts to overflow: 46340 squared is
    // 2147395600 and fits, 46341 squared is 2147488281 and does not. The rest sit at powers of two
    // and at the limit. With the fractions this makes 16 x 16 x 3 x 7 = 5376 products.
    const int32_t boundary[] = {0, 1, 2, 3, 46339, 46340, 46341, 46342, 65535, 65536, 32767, 32768,
                                1073741823, 1073741824, LARGEST - 1, LARGEST};
    const EXTENDED fractions[] = {0, 1e-20_ext, 0.25_ext, 0.5_ext, 0.99999_ext, 1 - 1e-19_ext, 1};
    for (int32_t i1 : boundary)
        for (int32_t i2 : boundary)
            for (EXTENDED f1 : {0.0_ext, 0.5_ext, 1.0_ext})
                for (EXTENDED f2 : fractions) {
                    SCOPED_TRACE(std::to_string(i1) + " x " + std::to_string(i2));
                    // One operand is negative so that the rule for signless tiny results is tried
                    // too: 0.5 x -1e-20 must come out positive.
                    ExpectSameResult(CalcMultiplication, ReferenceMultiplication,
                                     Operands(i1, f1, POS, i2, f2, NEG));
                }
    // A fixed seed, so that the generator yields the same sequence of numbers on every run.
    std::mt19937 random(12345);
    // A fraction of 64 random bits, the way the standard library's uniform
    // distribution of long double draws one from two 32-bit numbers.
    auto any_fract = [](std::mt19937& r) {
        // The low half is drawn in a statement of its own, because the two sides of | may be
        // evaluated in either order and two draws there could swap halves. Scaling by 2^-64 puts
        // the fraction in the range from 0 up to, but not including, 1.
        uint64_t low = r();
        return static_cast<EXTENDED>(low | uint64_t{r()} << 32) * 0x1p-64_ext;
    };
    for (int k = 0; k < 3000; ++k) {
        // Integer parts spread over all magnitudes, so that products near
        // the limit come up often.
        auto integ = [&] { return static_cast<int32_t>(random() >> (random() % 32 + 1)); };
        // The shift by 1 to 32 leaves at most 31 bits, so the number is never negative: a shift of
        // 1 allows up to 2147483647, a shift of 32 gives 0.
        int32_t i1 = integ();
        int32_t i2 = integ();
        LINES operands = Operands(i1, any_fract(random), random() % 2 ? POS : NEG, i2, any_fract(random),
                                  random() % 2 ? POS : NEG);
        SCOPED_TRACE(std::to_string(i1) + " x " + std::to_string(i2));
        ExpectSameResult(CalcMultiplication, ReferenceMultiplication, operands);
    }
}

// A base for the power tests. The label only names it in a failure message, and some labels give
// the magnitude alone, so the sign field is what counts.
struct BASE {
    const char* label;
    int32_t integ;
    EXTENDED fract;
    SIGN sign;
};

// Runs each base with each exponent. The bases cluster around 0 and 1, where a power can run long
// without overflowing; the larger ones check that both versions stop with the same error.
TEST(Power, RepetitionMatchesMultiplyingEveryTime) {
    // The largest extended value below 1. Its powers shrink by about one last-place unit at a
    // time, so they stay close to 1 through all the exponents here.
    const EXTENDED below_one = 1 - 0x1p-64_ext;  // 1 - 2^-64
    const BASE bases[] = {
        {"0", 0, 0, POS},
        {"1", 1, 0, POS},
        {"-1", 1, 0, NEG},
        {"2", 2, 0, POS},
        {"-2", 2, 0, NEG},
        {"46341", 46341, 0, POS},
        {"0.5", 0, 0.5_ext, POS},
        {"-0.5", 0, 0.5_ext, NEG},
        {"0.1", 0, 0.1_ext, POS},
        {"0.8", 0, 0.8_ext, POS},
        {"-0.8", 0, 0.8_ext, NEG},
        {"0.9", 0, 0.9_ext, POS},
        {"-0.999", 0, 0.999_ext, NEG},
        {"0.999999", 0, 0.999999_ext, POS},
        {"0.99999999999", 0, 0.99999999999_ext, POS},
        {"1 - 36^-11", 0, 1 - 1 / 131621703842267136.0_ext, POS},
        {"1 - 2^-64", 0, below_one, NEG},
        {"2^-64", 0, 0x1p-64_ext, NEG},
        {"0.(1), one as a fraction", 0, 1, NEG},
        {"1.(1), two", 1, 1, POS},
        {"1 + 2^-64", 1, 0x1p-64_ext, NEG},
        {"1.0000000001", 1, 1e-10_ext, POS},
        {"1.00000001", 1, 1e-8_ext, NEG},
        {"1.0001", 1, 0.0001_ext, POS},
        {"-1.001", 1, 0.001_ext, NEG},
        {"1.5", 1, 0.5_ext, POS},
        {"-1.99999", 1, 0.99999_ext, NEG},
        {"1.(1 - 2^-64)", 1, below_one, POS},
        {"3.7", 3, 0.7_ext, POS},
    };
    struct EXPONENT {
        int32_t integ;
        EXTENDED fract;
        SIGN sign;
    };
    // 16445 and 16446 are the last power of 0.5 that is not zero and the first that is. The
    // exponents with a fraction also reach RealPower, or the refusal when the base is negative.
    const EXPONENT exponents[] = {
        {0, 0, POS},     {1, 0, POS},     {2, 0, POS},     {3, 0, NEG},     {7, 0, POS},
        {64, 0, POS},    {1000, 0.5_ext, POS}, {4097, 0, NEG},  {16445, 0, POS}, {16446, 0, POS},
        {65537, 0, POS}, {99999, 0, POS}, {100000, 0.25_ext, NEG},
    };
    for (const BASE& base : bases)
        for (const EXPONENT& exponent : exponents) {
            SCOPED_TRACE(std::string(base.label) + " ^ " + (exponent.sign == NEG ? "-" : "") +
                         std::to_string(exponent.integ) + (exponent.fract != 0 ? " and a fraction" : ""));
            ExpectSameResult(CalcPower, ReferencePower,
                             Operands(base.integ, base.fract, base.sign, exponent.integ, exponent.fract,
                                      exponent.sign));
        }
}

// The expected values are written out, because ReferencePower would need over two thousand million
// multiplications for each. 2147483647 is odd, so -1 keeps its sign there and loses it at one
// less. A base of 0.(1) becomes integer part 1 with fraction 0 at the first multiplication and
// then stays there.
TEST(Power, LongestExponentsThatCycle) {
    struct LONG_CASE {
        const char* label;
        BASE base;
        int32_t exponent;
        int32_t integ;
        EXTENDED fract;
        SIGN sign;
    };
    const LONG_CASE cases[] = {
        {"1", {"1", 1, 0, POS}, LARGEST, 1, 0, POS},
        {"-1 odd", {"-1", 1, 0, NEG}, LARGEST, 1, 0, NEG},
        {"-1 even", {"-1", 1, 0, NEG}, LARGEST - 1, 1, 0, POS},
        {"0", {"0", 0, 0, NEG}, LARGEST, 0, 0, POS},
        {"0.5", {"0.5", 0, 0.5_ext, POS}, LARGEST, 0, 0, POS},
        {"-0.5", {"-0.5", 0, 0.5_ext, NEG}, LARGEST, 0, 0, POS},
        {"one as a fraction", {"0.(1)", 0, 1, NEG}, LARGEST, 1, 0, NEG},
    };
    for (const LONG_CASE& c : cases) {
        SCOPED_TRACE(c.label);
        LINES lines = Operands(c.base.integ, c.base.fract, c.base.sign, c.exponent, 0, POS);
        // ASSERT ends the whole test at the first error, since the result slot would then hold
        // stale values.
        ASSERT_EQ(CalcPower(lines.integ, lines.fract, lines.sign), OK);
        EXPECT_EQ(lines.integ[RES], c.integ);
        EXPECT_EQ(lines.fract[RES], c.fract);
        EXPECT_EQ(lines.sign[RES], c.sign);
    }
}

// Values below the smallest normal extended magnitude keep shrinking as
// subnormals (the hardware's gradual underflow) and end as an exact zero,
// positive and without error.
TEST(Power, UnderflowIsGradualAndEndsInZero) {
    // The smallest subnormal: exponent field 0 and only the lowest significand bit set, which is
    // 2^-16445. The smallest normal value in the table, 2^-16382, has exponent field 1 and the top
    // significand bit set, as the extended format stores that bit.
    const EXTENDED smallest = FromBits({false, 0, 1});
    struct UNDERFLOW_CASE {
        const char* label;
        SIGN base_sign;
        int32_t exponent;
        SIGN exponent_sign;
        ERROR error;
        EXTENDED fract;
    };
    // 2^-16446 lies halfway between 0 and the smallest subnormal and rounds to the even one, 0.
    // This is why the two negative exponents fail differently: at 16445 Inverse gets a tiny
    // nonzero fraction, at 16446 an exact zero. (-0.5)^16445 is positive because it is far below
    // 1e-11.
    const UNDERFLOW_CASE cases[] = {
        {"0.5^16382 is the smallest normal", POS, 16382, POS, OK, FromBits({false, 1, uint64_t{1} << 63})},
        {"0.5^16445 is the smallest subnormal", POS, 16445, POS, OK, smallest},
        {"(-0.5)^16445 is positive", NEG, 16445, POS, OK, smallest},
        {"0.5^16446 rounds to zero", POS, 16446, POS, OK, 0},
        {"(-0.5)^20001 stays zero", NEG, 20001, POS, OK, 0},
        {"0.5^-16445 cannot be inverted", POS, 16445, NEG, FRACTION_TOO_SMALL, 0},
        {"0.5^-16446 divides by zero", POS, 16446, NEG, DIVISION_BY_ZERO, 0},
    };
    for (const UNDERFLOW_CASE& c : cases) {
        SCOPED_TRACE(c.label);
        LINES lines = Operands(0, 0.5_ext, c.base_sign, c.exponent, 0, c.exponent_sign);
        ASSERT_EQ(CalcPower(lines.integ, lines.fract, lines.sign), c.error);
        if (c.error != OK) continue;
        EXPECT_EQ(lines.integ[RES], 0);
        // Compared by bits because a zero with its sign bit set would pass an ordinary comparison.
        EXPECT_TRUE(SameBits(lines.fract[RES], c.fract));
        EXPECT_EQ(lines.sign[RES], POS);
    }
}

// Shared by both hooks, which are plain functions without arguments and have nowhere else to
// count. A test must set it to 0 before the power it measures.
int hook_calls = 0;
bool CountHookCall() {
    ++hook_calls;
    // False lets the power go on; true asks it to stop.
    return false;
}

// Asks the power to stop at its third call.
bool StopAtThirdCall() { return ++hook_calls == 3; }

// The bounds allow one call either way around one per 2^20 multiplications: 5 << 20 of them may
// give 4 to 6 calls, 3 << 20 may give 2 to 4. The cycle case allows one call at most for an
// exponent of 2147483647, so it also fails if the repetition is no longer cut short.
TEST(Power, ProgressHookRunsEveryMillionOrSoMultiplications) {
    struct HOOK_CASE {
        const char* label;
        BASE base;
        int32_t exponent;
        int min_calls;
        int max_calls;
    };
    const HOOK_CASE cases[] = {
        {"pure fractions", {"0.99999999999", 0, 0.99999999999_ext, POS}, 5 << 20, 4, 6},
        {"just above 1", {"1.0000000001", 1, 1e-10_ext, POS}, 3 << 20, 2, 4},
        {"a short power", {"0.9", 0, 0.9_ext, POS}, 1000, 0, 0},
        {"a cycle", {"-1", 1, 0, NEG}, LARGEST, 0, 1},
    };
    SetProgressHook(CountHookCall);
    for (const HOOK_CASE& c : cases) {
        SCOPED_TRACE(c.label);
        hook_calls = 0;
        LINES lines = Operands(c.base.integ, c.base.fract, c.base.sign, c.exponent, 0, POS);
        EXPECT_EQ(CalcPower(lines.integ, lines.fract, lines.sign), OK);
        EXPECT_GE(hook_calls, c.min_calls);
        EXPECT_LE(hook_calls, c.max_calls);
    }
    // Without a hook the same kind of long power must still finish, and the count must stay at 0.
    // This also keeps the hook from running in later tests.
    SetProgressHook(nullptr);
    hook_calls = 0;
    LINES lines = Operands(0, 0.99999999999_ext, POS, 3 << 20, 0, POS);
    EXPECT_EQ(CalcPower(lines.integ, lines.fract, lines.sign), OK);
    EXPECT_EQ(hook_calls, 0);
}

// The base 1.00000001 grows so slowly that after three million multiplications it is only about
// 1.03, so the third call comes long before any overflow could end the power.
TEST(Power, AHookThatAsksToStopCancelsAndWritesNoResult) {
    hook_calls = 0;
    SetProgressHook(StopAtThirdCall);
    LINES lines = Operands(1, 1e-8_ext, POS, LARGEST, 0, POS);
    lines.integ[RES] = 7;
    EXPECT_EQ(CalcPower(lines.integ, lines.fract, lines.sign), CALCULATION_CANCELLED);
    // Removed before the remaining checks, so that the hook is gone for later tests whatever these
    // find.
    SetProgressHook(nullptr);
    EXPECT_EQ(hook_calls, 3) << "stopped at once";
    EXPECT_EQ(lines.integ[RES], 7);
}

}  // namespace
