// Bit-for-bit comparison of the software extended type with the x87 hardware.
#include "extcompare.h"

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <random>

#include "number/numeric.h"
#include "number/extended.h"

namespace {

// Indexed by EXT_OPERATION, so the names must stand in the order of the enum. Inserting an
// operation in the middle of the enum means inserting its name at the same place here.
constexpr const char* OPERATION_NAMES[] = {
    "add", "subtract", "multiply", "divide", "negate", "fabs", "compare", "from int32", "from int64",
    "from uint64", "from double", "to double", "TruncToInt32", "truncate to int64", "open add", "open multiply", "open compare", "open split",
};
// Stops the build when an operation is added on one side only. It compares counts, so two names in
// swapped order pass it.
static_assert(std::size(OPERATION_NAMES) == EXT_OPERATION_COUNT);

}  // namespace

// The index is not checked: EXT_OPERATION_COUNT is a count and must not be passed.
const char* ExtOperationName(EXT_OPERATION operation) { return OPERATION_NAMES[operation]; }

#if defined(__x86_64__) || defined(__i386__)

namespace {

// One limit for the whole run, shared by all operations, not a limit for each.
constexpr int MISMATCHES_SHOWN = 10;
// The exponent field of infinities and NaNs; finite values end at TOP - 1.
constexpr uint16_t TOP = extended_format::MAX_EXPONENT;
constexpr uint64_t INT_BIT = extended_format::INTEGER_BIT;
constexpr int32_t BIAS = extended_format::BIAS;

// Values where the rules change: zeros, the subnormal and normal limits,
// infinities, quiet and signalling NaNs with small and large payloads, the
// indefinite, and the integer range limits around the 32-bit truncation.
constexpr EXTENDED_BITS SPECIALS[] = {
    {false, 0, 0},
    {true, 0, 0},
    {false, 0, 1},                       // smallest subnormal
    {true, 0, 1},
    {false, 0, INT_BIT - 1},             // largest subnormal
    {false, 1, INT_BIT},                 // smallest normal
    {true, 1, INT_BIT | 1},
    {false, TOP - 1, ~uint64_t{0}},      // largest finite
    {true, TOP - 1, ~uint64_t{0}},
    {false, TOP, INT_BIT},               // infinities
    {true, TOP, INT_BIT},
    {true, TOP, INT_BIT | (uint64_t{1} << 62)},      // the indefinite
    {false, TOP, INT_BIT | (uint64_t{1} << 62) | 5}, // quiet NaNs
    {true, TOP, ~uint64_t{0}},
    {false, TOP, INT_BIT | 1},                        // signalling NaNs
    {true, TOP, INT_BIT | (uint64_t{1} << 61)},
    {false, BIAS, INT_BIT},                           // 1
    {true, BIAS, INT_BIT},
    {false, BIAS - 1, ~uint64_t{0}},                  // just below 1
    {false, BIAS + 31, INT_BIT},                      // 2^31
    {false, BIAS + 30, ~uint64_t{0} << 32},           // 2^31 - 1
    {false, BIAS + 30, (~uint64_t{0} << 32) | (uint64_t{1} << 31)},  // 2^31 - 0.5
    {true, BIAS + 31, INT_BIT},                       // -2^31
    {true, BIAS + 31, INT_BIT | (uint64_t{1} << 31)}, // -2^31 - 0.5
    {true, BIAS + 31, INT_BIT | (uint64_t{1} << 32)}, // -2^31 - 1
    {false, BIAS + 63, INT_BIT},                      // 2^63
    {true, BIAS + 63, INT_BIT},
    {false, BIAS - 64, INT_BIT},                      // 2^-64
};

using RANDOM = std::mt19937_64;

// A significand with few bits set, so that sums and products often land
// exactly on or next to a halfway point.
uint64_t SparseSignificand(RANDOM& random) {
    // A bit survives both ANDs with a chance of one in eight, which leaves about 8 of the 64 set.
    uint64_t bits = random() & random() & random();
    switch (random() % 4) {
    case 0: return bits;
    case 1: return bits & ~((uint64_t{1} << (random() % 64)) - 1);  // low zeros
    case 2: return bits | ((uint64_t{1} << (random() % 64)) - 1);   // low ones
    default: return bits & (random() | (uint64_t{1} << (random() % 64)));
    }
}

// A canonical encoding of a random exponent.
EXTENDED_BITS WithExponent(RANDOM& random, int32_t exponent) {
    // PartnerOperand passes exponents far outside the field's range. They are pulled to 0 (zero or
    // subnormal) or to TOP - 1 (largest finite exponent), so infinities and NaNs never come from
    // here, only from SPECIALS.
    if (exponent <= 0) exponent = 0;
    if (exponent >= TOP) exponent = TOP - 1;
    uint64_t significand = random() % 2 ? random() : SparseSignificand(random);
    // The integer bit is explicit in this format and must agree with the exponent: clear at
    // exponent 0, set everywhere else. Other combinations would not be canonical encodings.
    significand = exponent == 0 ? significand & ~INT_BIT : significand | INT_BIT;
    return {random() % 2 == 0, static_cast<uint16_t>(exponent), significand};
}

// Half of the draws take the default case, exponents BIAS - 80 to BIAS + 39, which are magnitudes
// from 2^-80 to just under 2^40. The other half is split evenly between the specials, the full
// exponent range and its two ends.
EXTENDED_BITS AnyOperand(RANDOM& random) {
    switch (random() % 8) {
    case 0: return SPECIALS[random() % std::size(SPECIALS)];
    case 1: return WithExponent(random, static_cast<int32_t>(random() % (TOP + 1)));
    case 2: return WithExponent(random, static_cast<int32_t>(random() % 40));                       // subnormal edge
    case 3: return WithExponent(random, TOP - 1 - static_cast<int32_t>(random() % 40));              // overflow edge
    default: return WithExponent(random, BIAS - 80 + static_cast<int32_t>(random() % 120));          // the program's range
    }
}

// A second operand related to the first: close in exponent (cancellation,
// ties of alignment), or placing a product or quotient at the edges of the
// range, or independent.
EXTENDED_BITS PartnerOperand(RANDOM& random, EXTENDED_BITS a) {
    const int32_t e = a.exponent;
    switch (random() % 7) {
    case 0:
    // The exponents differ by at most 70 either way. Beyond 64 the smaller operand lies wholly
    // below the larger one's significand and can only influence rounding.
    case 1: return WithExponent(random, e - 70 + static_cast<int32_t>(random() % 141));
    // A product's exponent field is about e + f - BIAS for fields e and f. This f makes it TOP -
    // 21 to TOP + 18, on both sides of the largest finite exponent.
    case 2: return WithExponent(random, TOP - 1 + BIAS - 20 + static_cast<int32_t>(random() % 40) - e);  // product overflow
    // By the same sum the product's field falls between -80 and 19, from complete underflow
    // through the subnormals to small normal values.
    case 3: return WithExponent(random, BIAS - 80 + static_cast<int32_t>(random() % 100) - e);          // product underflow
    // A quotient a / b has a field of about e - f + BIAS. This f places it from roughly 70 below
    // TOP to 70 above it.
    case 4: return WithExponent(random, e - BIAS + 1 - 70 + static_cast<int32_t>(random() % 140));      // quotient overflow
    // Here the quotient's field runs from 70 down to -69, across the subnormal limit at 0.
    case 5: return WithExponent(random, e + BIAS - 70 + static_cast<int32_t>(random() % 140));          // quotient underflow
    default: return AnyOperand(random);
    }
}

// Compares fields rather than values, because == would treat +0 and -0 as equal and a NaN as
// different from itself. NaN payloads and signs have to match too.
bool Same(EXTENDED_BITS a, EXTENDED_BITS b) {
    return a.negative == b.negative && a.exponent == b.exponent && a.significand == b.significand;
}

// Sign, exponent field and significand in hex: 1 is shown as +3fff:8000000000000000. That is 22
// characters, well inside the buffer.
std::string Shown(EXTENDED_BITS x) {
    char text[40];
    std::snprintf(text, sizeof text, "%s%04x:%016" PRIx64, x.negative ? "-" : "+", x.exponent, x.significand);
    return text;
}

// Collects the results of one run. Every check ends in Count, which keeps the totals and the text
// in step.
struct CHECKER {
    EXT_REPORT report;
    int shown = 0;

    // Once the limit on lines is reached, mismatches are still counted but no longer described, so
    // the totals stay complete.
    void Count(EXT_OPERATION operation, bool same, const std::string& detail) {
        ++report.checked[operation];
        if (same) return;
        ++report.mismatched[operation];
        if (shown++ < MISMATCHES_SHOWN) report.first_mismatches += std::string(ExtOperationName(operation)) + ": " + detail + "\n";
    }

    // For results of the extended type. The detail text is built only on a mismatch, which spares
    // the string work in the usual case.
    void Binary(EXT_OPERATION operation, EXTENDED_BITS a, EXTENDED_BITS b, long double hardware, SOFT_EXTENDED soft) {
        const EXTENDED_BITS h = BitsOf(hardware), s = BitsOf(soft);
        const bool same = Same(h, s);
        Count(operation, same, same ? "" : Shown(a) + " " + Shown(b) + " hardware " + Shown(h) + " software " + Shown(s));
    }
};

// The six comparisons as bits of one number.
template <typename REAL>
int Comparisons(REAL a, REAL b) {
    // Comparing 1 with 2 sets !=, < and <=, giving 2 + 4 + 8 = 14. Equal values give 1 + 8 + 32 =
    // 41, and a NaN on either side gives 2, since only != holds.
    return (a == b) | (a != b) << 1 | (a < b) << 2 | (a <= b) << 3 | (a > b) << 4 | (a >= b) << 5;
}

// Both sides start from the same bits, so a difference arises in the operation or in the
// conversion from bits. Negation, Fabs and the conversions out of the type use the first operand
// only.
void CheckPair(CHECKER& checker, EXTENDED_BITS a_bits, EXTENDED_BITS b_bits) {
    const long double ha = HardwareFromBits(a_bits), hb = HardwareFromBits(b_bits);
    const SOFT_EXTENDED sa = SOFT_EXTENDED::FromBits(a_bits), sb = SOFT_EXTENDED::FromBits(b_bits);
    checker.Binary(EXT_ADD, a_bits, b_bits, ha + hb, sa + sb);
    checker.Binary(EXT_SUBTRACT, a_bits, b_bits, ha - hb, sa - sb);
    checker.Binary(EXT_MULTIPLY, a_bits, b_bits, ha * hb, sa * sb);
    checker.Binary(EXT_DIVIDE, a_bits, b_bits, ha / hb, sa / sb);
    checker.Binary(EXT_NEGATE, a_bits, a_bits, -ha, -sa);
    checker.Binary(EXT_FABS, a_bits, a_bits, Fabs(ha), Fabs(sa));
    const int hc = Comparisons(ha, hb), sc = Comparisons(sa, sb);
    checker.Count(EXT_COMPARE, hc == sc,
                  Shown(a_bits) + " " + Shown(b_bits) + " hardware " + std::to_string(hc) + " software " + std::to_string(sc));

    const double hd = static_cast<double>(ha), sd = static_cast<double>(sa);
    // Compared as bits so that the sign of a zero and the payload of a NaN count.
    const uint64_t hdb = std::bit_cast<uint64_t>(hd), sdb = std::bit_cast<uint64_t>(sd);
    checker.Count(EXT_TO_DOUBLE, hdb == sdb, Shown(a_bits) + " hardware " + std::to_string(hdb) + " software " + std::to_string(sdb));

    const int32_t ht = TruncToInt32(ha), st = TruncToInt32(sa);
    checker.Count(EXT_TRUNC_INT32, ht == st, Shown(a_bits) + " hardware " + std::to_string(ht) + " software " + std::to_string(st));
    // Converting a value outside the range of int64_t is undefined in C++. NaNs fail both
    // comparisons and are skipped as well, so this operation's count is lower than the number of
    // pairs.
    if (ha > -0x1p63L && ha < 0x1p63L) {
        const int64_t hl = static_cast<int64_t>(ha), sl = static_cast<int64_t>(sa);
        checker.Count(EXT_TRUNC_INT64, hl == sl, Shown(a_bits) + " hardware " + std::to_string(hl) + " software " + std::to_string(sl));
    }
}

// The software type's values held in their fields, for positive operands
// in their range: each result in range has the packed operation's bits.
void CheckOpen(CHECKER& checker, EXTENDED_BITS a_bits, EXTENDED_BITS b_bits) {
    using soft_extended::POSITIVE;
    const SOFT_EXTENDED sa = SOFT_EXTENDED::FromBits(a_bits), sb = SOFT_EXTENDED::FromBits(b_bits);
    if (!soft_extended::OpensInRange(sa)) return;
    const long double ha = HardwareFromBits(a_bits), hb = HardwareFromBits(b_bits);
    const POSITIVE a = POSITIVE::Of(sa);
    // Split needs only the first operand, so it is checked before the second one can end the
    // function.
    if (ha < 0x1p63L) {
        const soft_extended::SPLIT split = soft_extended::Split(a);
        const auto whole = static_cast<uint64_t>(ha);
        // Exact, because the fraction's bits are part of the significand of ha: 2.75 gives whole 2
        // and rest 0.75.
        const long double rest = ha - static_cast<long double>(whole);
        // A fraction outside the range of POSITIVE is not packed. It is accepted only when the
        // hardware's rest is exactly 0, as for 3.0.
        const bool same = split.whole == whole && (InRange(split.fraction) ? Same(BitsOf(rest), BitsOf(split.fraction.Packed()))
                                                                           : rest == 0);
        checker.Count(EXT_OPEN_SPLIT, same, Shown(a_bits) + " whole " + std::to_string(whole) + " software " + std::to_string(split.whole));
    }
    if (!soft_extended::OpensInRange(sb)) return;
    const POSITIVE b = POSITIVE::Of(sb);
    const POSITIVE sum = a + b, product = a * b;
    // Results that leave the range are neither compared nor counted; the comparison below yields
    // no such value and needs no test.
    if (InRange(sum)) checker.Binary(EXT_OPEN_ADD, a_bits, b_bits, ha + hb, sum.Packed());
    if (InRange(product)) checker.Binary(EXT_OPEN_MULTIPLY, a_bits, b_bits, ha * hb, product.Packed());
    const int hc = (ha < hb) | (ha == hb) << 1, sc = (a < b) | (a == b) << 1;
    checker.Count(EXT_OPEN_COMPARE, hc == sc,
                  Shown(a_bits) + " " + Shown(b_bits) + " hardware " + std::to_string(hc) + " software " + std::to_string(sc));
}

// An integer of random length and sign.
uint64_t AnyInteger(RANDOM& random) {
    // The shifts vary the length from 64 bits down to 1 or none. The complement in the last case
    // gives negative numbers of small magnitude when read as signed: ~5 is -6.
    const uint64_t bits = random();
    switch (random() % 4) {
    case 0: return bits;
    case 1: return bits >> (random() % 64);
    case 2: return SparseSignificand(random) >> (random() % 64);
    default: return ~(SparseSignificand(random) >> (random() % 64));
    }
}

void CheckConversions(CHECKER& checker, RANDOM& random) {
    const uint64_t n = AnyInteger(random);
    const auto i32 = static_cast<int32_t>(static_cast<uint32_t>(n));
    const auto i64 = static_cast<int64_t>(n);
    // Stands in the operand places of the report, since these inputs are not EXTENDED_BITS. The
    // 64-bit significand holds every 64-bit integer exactly, so the hardware result shows the
    // input.
    const EXTENDED_BITS none = {false, 0, 0};
    checker.Binary(EXT_FROM_INT32, none, none, static_cast<long double>(i32), SOFT_EXTENDED(i32));
    checker.Binary(EXT_FROM_INT64, none, none, static_cast<long double>(i64), SOFT_EXTENDED(i64));
    checker.Binary(EXT_FROM_UINT64, none, none, static_cast<long double>(n), SOFT_EXTENDED(n));
    uint64_t double_bits = random();
    // The three masks apply in turn and can combine. This one clears the exponent, the next sets
    // all of it, and the last cuts the fraction to at most its two lowest bits, leaving infinities
    // and zeros or their nearest neighbours.
    if (random() % 4 == 0) double_bits &= 0x800FFFFFFFFFFFFF;                       // zero or subnormal
    if (random() % 8 == 0) double_bits |= 0x7FF0000000000000;                       // infinity or NaN
    if (random() % 16 == 0) double_bits &= 0xFFF0000000000000 | (random() % 4);     // zeros, infinities
    const double d = std::bit_cast<double>(double_bits);
    checker.Binary(EXT_FROM_DOUBLE, none, none, static_cast<long double>(d), SOFT_EXTENDED(d));
}

}  // namespace

// Decided by the target the build is for, not by a test at run time.
bool HardwareExtendedAvailable() { return true; }

// All draws come from one generator in a fixed sequence, so adding or moving a draw changes every
// later operand for a given seed. The specials are checked even with zero rounds.
EXT_REPORT CompareWithHardware(uint64_t seed, uint64_t rounds) {
    RANDOM random(seed);
    CHECKER checker;
    // Every special against every special first.
    for (EXTENDED_BITS a : SPECIALS)
        for (EXTENDED_BITS b : SPECIALS) CheckPair(checker, a, b);
    for (uint64_t round = 0; round < rounds; ++round) {
        const EXTENDED_BITS a = AnyOperand(random);
        const EXTENDED_BITS b = PartnerOperand(random, a);
        // PartnerOperand shapes b around a. Swapping them half the time also tests the related
        // value as first operand, which matters for subtraction, division and the one-operand
        // checks.
        if (random() % 2 == 0) {
            CheckPair(checker, a, b);
            CheckOpen(checker, a, b);
        } else {
            CheckPair(checker, b, a);
            CheckOpen(checker, b, a);
        }
        CheckConversions(checker, random);
    }
    return checker.report;
}

#else

bool HardwareExtendedAvailable() { return false; }

// All counts stay zero, which looks like a run without mismatches; HardwareExtendedAvailable tells
// the two apart.
EXT_REPORT CompareWithHardware(uint64_t, uint64_t) { return {}; }

#endif
