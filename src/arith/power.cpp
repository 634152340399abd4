// The power: the base multiplied into an accumulator once per unit of the
// exponent, the real power for its fraction, the inversion for its sign.
// The repetition takes shortcuts whose results are bit for bit those of
// the reference repetition: one full multiplication per unit of the exponent.
#include "arith/power.h"

#include <cstdint>

#include "arith/realpower.h"
#include "number/numeric.h"

namespace {

PROGRESS_HOOK progress_hook = nullptr;

// Multiplications between two calls of the progress hook.
constexpr uint32_t HOOK_INTERVAL = uint32_t{1} << 20;

// The sign rule of the multiplication, for an accumulator of the given sign
// times a factor of the given sign, when the product is below the signless
// limit or not.
SIGN NextSign(SIGN sign, SIGN factor_sign, bool signless) {
    return (sign == factor_sign || signless) ? POS : NEG;
}

// The sign after `times` applications of the sign rule with the same
// magnitude. After the first one the sign is POS or NEG, and a map of two
// values repeats with a period of 1 or 2 from its second application on, so
// only the parity of a large count matters.
SIGN RepeatSign(SIGN sign, SIGN factor_sign, bool signless, uint32_t times) {
    if (times > 2) times = 2 + times % 2;
    for (; times > 0; --times) sign = NextSign(sign, factor_sign, signless);
    return sign;
}

// One full multiplication: the accumulator (slot RES) is copied into
// slot OP_1 and multiplied by the factor (slot OP_2).
ERROR MultiplyOnce(INTEGS& mul_integ, FRACTS& mul_fract, SIGNS& mul_sign) {
    mul_integ[OP_1] = mul_integ[RES];
    mul_fract[OP_1] = mul_fract[RES];
    mul_sign[OP_1] = mul_sign[RES];
    return CalcMultiplication(mul_integ, mul_fract, mul_sign);
}

// The shortcut runs below are kept out of line: inlined into the
// repetition, their accumulators went through memory at every step, which
// made them several times slower.
//
// The shortcut runs below make up to `limit` multiplications of the
// accumulator by the factor and return how many they made. Each stops before
// a multiplication whose full result it cannot reproduce exactly (a carry it does not
// handle, an overflow, a magnitude that would no longer change, a product
// that becomes signless), leaving it to MultiplyOnce.

// Every packed value is one the arithmetic can go on with.
[[maybe_unused]] constexpr bool InRange(EXTENDED) { return true; }

// Up to `limit` products fract * factor in the type REAL (EXTENDED, or the
// software type's positive values held in their fields), each the next
// fract, stopping before one that equals fract or leaves REAL's range.
template <typename REAL>
uint32_t Products(REAL factor, REAL& fract_io, uint32_t limit) {
    REAL fract = fract_io;
    uint32_t made = 0;
    for (; made < limit; ++made) {
        REAL next = fract * factor;
        if (next == fract || !InRange(next)) break;
        fract = next;
    }
    fract_io = fract;
    return made;
}

// The same with `fract` packed; the software type makes them on values held
// in their fields while they stay in range (they only shrink), the rest
// packed.
uint32_t ShrinkingProducts(EXTENDED factor, EXTENDED& fract, uint32_t limit) {
    uint32_t made = 0;
#ifndef TERVAN_HARDWARE_EXTENDED
    if (soft_extended::OpensInRange(factor) && soft_extended::OpensInRange(fract)) {
        auto open = soft_extended::POSITIVE::Of(fract);
        made = Products(soft_extended::POSITIVE::Of(factor), open, limit);
        fract = open.Packed();
    }
#endif
    return made + Products(factor, fract, limit - made);
}

// Accumulator and factor both pure fractions, the factor strictly between 0
// and 1: of all the multiplication's steps only the fraction product f * F remains
// (the cross terms are zeros and the product stays below 1).
[[gnu::noinline]] uint32_t RunFractions(FRACTS& mul_fract, SIGNS& mul_sign, uint32_t limit) {
    const EXTENDED factor = mul_fract[OP_2];
    EXTENDED fract = mul_fract[RES];
    uint32_t made = 0;
    if (fract < SIGNLESS_PRODUCT) {
        // The products only shrink, so they all stay signless.
        made = ShrinkingProducts(factor, fract, limit);
        if (made > 0) mul_sign[RES] = POS;
    } else {
        for (; made < limit; ++made) {
            EXTENDED next = fract * factor;
            if (next == fract || next < SIGNLESS_PRODUCT) break;
            fract = next;
        }
        mul_sign[RES] = RepeatSign(mul_sign[RES], mul_sign[OP_2], false, made);
    }
    mul_fract[RES] = fract;
    return made;
}

// A factor of integer part 1, an accumulator of 1 or more with a fraction
// below 1. With a and f the accumulator's parts and F the factor's fraction,
// the multiplication's steps reduce to: the cross term a * F split into its
// units u and its fraction q, s = (q + f) + f * F, the carry c = 1 when s
// reaches 1, and the new parts a + u + c and s - c. The accumulator never drops below
// 1, so the sign rule has no signless case.
struct ABOVE_ONE {
    EXTENDED factor;
    EXTENDED integ;  // a, a whole number
    EXTENDED fract;
    EXTENDED units;  // u, truncated from the cross term
    EXTENDED cross_fract;
};

// Set the cross term of the integer part; `units` is the guess, the units of
// the last cross term, which seldom change.
void SetCross(ABOVE_ONE& run) {
    EXTENDED cross = run.integ * run.factor;
    if (!(cross >= run.units && cross < run.units + 1))
        run.units = static_cast<EXTENDED>(TruncToInt32(cross));
    run.cross_fract = cross - run.units;
}

// The sums of RunWithoutUnits in the type REAL, up to `limit` of them:
// EXTENDED, or the software type's positive values held in their fields.
template <typename REAL>
uint32_t SumsWithoutUnits(REAL factor, REAL cross_fract, REAL one, REAL& fract_io, uint32_t limit) {
    constexpr uint32_t BLOCK = 256;
    REAL fract = fract_io;
    uint32_t made = 0;
    while (made < limit) {
        uint32_t block_end = limit - made < BLOCK ? limit : made + BLOCK;
        REAL block_start = fract;
        for (; made < block_end; ++made) {
            REAL sum = (cross_fract + fract) + fract * factor;
            if (!(sum < one)) break;
            fract = sum;
        }
        if (made < block_end || fract == block_start) break;
    }
    fract_io = fract;
    return made;
}

// Multiplications while the cross term has no units: the integer part stays
// until a carry. The sums never decrease, so a block that ends where it
// started has reached the fixed point. Stops before a carry.
#ifdef TERVAN_HARDWARE_EXTENDED
[[gnu::noinline]] uint32_t RunWithoutUnits(ABOVE_ONE& run, uint32_t limit) {
    return SumsWithoutUnits<EXTENDED>(run.factor, run.cross_fract, 1, run.fract, limit);
}
#else
// The software type runs them on values held in their fields once the
// remainder is above 0 (a first sum from 0 goes packed): every value of
// the run then stays in range, as the remainder and so the products never
// decrease and the sums stay below 1, when the first product is in range.
[[gnu::noinline]] uint32_t RunWithoutUnits(ABOVE_ONE& run, uint32_t limit) {
    using soft_extended::POSITIVE;
    uint32_t made = 0;
    if (run.fract == 0) {
        made = SumsWithoutUnits<EXTENDED>(run.factor, run.cross_fract, 1, run.fract, limit < 1 ? limit : 1);
        if (made == 0) return 0;
    }
    const bool open = soft_extended::OpensInRange(run.factor) && soft_extended::OpensInRange(run.cross_fract) &&
                      soft_extended::OpensInRange(run.fract) &&
                      InRange(POSITIVE::Of(run.fract) * POSITIVE::Of(run.factor));
    if (!open) return made + SumsWithoutUnits<EXTENDED>(run.factor, run.cross_fract, 1, run.fract, limit - made);
    POSITIVE fract = POSITIVE::Of(run.fract);
    made += SumsWithoutUnits(POSITIVE::Of(run.factor), POSITIVE::Of(run.cross_fract), POSITIVE::Whole(1), fract,
                             limit - made);
    run.fract = fract.Packed();
    return made;
}
#endif

// Multiplications while the cross term has units: the integer part grows at
// every one, and a carry comes about every other time. The cross terms for
// both outcomes of the carry are formed before it is known, so that the
// carry selects values instead of starting a multiplication. Stops before a
// carry of 2 and before an overflow.
uint32_t SumsWithUnits(ABOVE_ONE& run, uint32_t limit) {
    constexpr EXTENDED LARGEST = LARGEST_INTEG;
    const EXTENDED factor = run.factor;
    EXTENDED integ = run.integ;
    EXTENDED fract = run.fract;
    EXTENDED units = run.units;
    EXTENDED cross_fract = run.cross_fract;
    uint32_t made = 0;
    for (; made < limit; ++made) {
        EXTENDED base = integ + units;
        EXTENDED cross = base * factor;
        EXTENDED cross_carried = (base + 1) * factor;
        EXTENDED sum = (cross_fract + fract) + fract * factor;
        if (!(sum < 2)) break;
        // Either way as likely: conditional moves serve better than a branch.
        bool carry = __builtin_expect_with_probability(sum >= 1, 1, 0.5);
        cross = carry ? cross_carried : cross;
        EXTENDED next_integ = carry ? base + 1 : base;
        EXTENDED next_fract = carry ? sum - 1 : sum;
        if (next_integ > LARGEST) break;
        integ = next_integ;
        fract = next_fract;
        if (!(cross >= units && cross < units + 1)) units = static_cast<EXTENDED>(TruncToInt32(cross));
        cross_fract = cross - units;
    }
    run.integ = integ;
    run.fract = fract;
    run.units = units;
    run.cross_fract = cross_fract;
    return made;
}

#ifdef TERVAN_HARDWARE_EXTENDED
[[gnu::noinline]] uint32_t RunWithUnits(ABOVE_ONE& run, uint32_t limit) { return SumsWithUnits(run, limit); }
#else
// The software type runs the same steps with the integer part and the units
// as integers and the other values held in their fields, each step giving
// the bits of the packed one: the integer part, the units and their sums
// are whole numbers below 2^33, which the packed type holds and adds
// exactly; the units after a step are the truncated cross term whichever
// way SumsWithUnits finds them; and sum - 1 (for a sum in [1, 2)) and the
// cross term less its units are exact differences, Split. The cross terms
// are at least the factor, and the sums above their operands, so they stay
// in range; a step whose product of the fractions, remainder or cross
// fraction would leave the range (a zero among them) is left to the
// packed steps.
[[gnu::noinline]] uint32_t RunWithUnits(ABOVE_ONE& run, uint32_t limit) {
    using soft_extended::InRange;
    using soft_extended::OpensInRange;
    using soft_extended::POSITIVE;
    if (!OpensInRange(run.factor) || !OpensInRange(run.fract) || !OpensInRange(run.cross_fract))
        return SumsWithUnits(run, limit);
    const POSITIVE factor = POSITIVE::Of(run.factor);
    const POSITIVE one = POSITIVE::Whole(1), two = POSITIVE::Whole(2);
    auto integ = static_cast<uint64_t>(TruncToInt32(run.integ));
    auto units = static_cast<uint64_t>(TruncToInt32(run.units));
    POSITIVE fract = POSITIVE::Of(run.fract);
    POSITIVE cross_fract = POSITIVE::Of(run.cross_fract);
    uint32_t made = 0;
    for (; made < limit; ++made) {
        const uint64_t base = integ + units;
        const POSITIVE cross = POSITIVE::Whole(base) * factor;
        const POSITIVE cross_carried = POSITIVE::Whole(base + 1) * factor;
        const POSITIVE product = fract * factor;
        const POSITIVE sum = (cross_fract + fract) + product;
        if (!(sum < two)) break;
        const bool carry = __builtin_expect_with_probability(!(sum < one), 1, 0.5);
        const soft_extended::SPLIT next_cross = soft_extended::Split(carry ? cross_carried : cross);
        const uint64_t next_integ = carry ? base + 1 : base;
        const POSITIVE next_fract = carry ? soft_extended::Split(sum).fraction : sum;
        if (next_integ > LARGEST_INTEG) break;
        if (!InRange(product) || !InRange(next_fract) || !InRange(next_cross.fraction)) break;
        integ = next_integ;
        fract = next_fract;
        units = next_cross.whole;
        cross_fract = next_cross.fraction;
    }
    run.integ = static_cast<EXTENDED>(integ);
    run.fract = fract.Packed();
    run.units = static_cast<EXTENDED>(units);
    run.cross_fract = cross_fract.Packed();
    return made;
}
#endif

// Up to `limit` multiplications by a factor with an integer part of 1.
uint32_t RunAboveOne(INTEGS& mul_integ, FRACTS& mul_fract, SIGNS& mul_sign, uint32_t limit) {
    ABOVE_ONE run = {mul_fract[OP_2], static_cast<EXTENDED>(mul_integ[RES]), mul_fract[RES], 0, 0};
    SetCross(run);
    uint32_t made = 0;
    while (made < limit) {
        uint32_t run_made = run.units == 0 ? RunWithoutUnits(run, limit - made) : RunWithUnits(run, limit - made);
        made += run_made;
        if (made == limit || run.units != 0) break;
        // A carry into the integer part, unless the sum stopped short of it.
        EXTENDED sum = (run.cross_fract + run.fract) + run.fract * run.factor;
        if (!(sum >= 1 && sum < 2) || run.integ + 1 > EXTENDED(LARGEST_INTEG)) break;
        run.fract = sum - 1;
        run.integ = run.integ + 1;
        SetCross(run);
        ++made;
    }
    mul_integ[RES] = TruncToInt32(run.integ);
    mul_fract[RES] = run.fract;
    mul_sign[RES] = RepeatSign(mul_sign[RES], mul_sign[OP_2], false, made);
    return made;
}

// Make as many multiplications as a shortcut allows, up to `limit`; fewer
// when the next one must be a full multiplication (none when no shortcut applies
// to the accumulator as it is).
uint32_t RunShortcut(INTEGS& mul_integ, FRACTS& mul_fract, SIGNS& mul_sign, uint32_t limit) {
    int32_t factor_integ = mul_integ[OP_2];
    EXTENDED factor = mul_fract[OP_2];
    int32_t integ = mul_integ[RES];
    EXTENDED fract = mul_fract[RES];
    if (factor_integ == 0 && integ == 0 && factor > 0 && factor < 1 && fract <= 1 && !SignBit(fract))
        return RunFractions(mul_fract, mul_sign, limit);
    if (factor_integ == 1 && integ >= 1 && factor >= 0 && factor <= 1 && fract >= 0 && fract < 1)
        return RunAboveOne(mul_integ, mul_fract, mul_sign, limit);
    return 0;
}

// Multiply the factor into the accumulator `count` times, with the result of
// doing so one multiplication at a time. Once a multiplication leaves the
// magnitude as it was, every later one does too (the magnitude does not
// depend on the signs), and only the sign still moves. Other cycles cannot
// occur: with a factor below 1 the accumulator never grows, with an integer
// part of 1 it never shrinks, and from 2 on it overflows within 31 steps.
ERROR RepeatMultiplication(INTEGS& mul_integ, FRACTS& mul_fract, SIGNS& mul_sign, int32_t count) {
    uint32_t left = count > 0 ? static_cast<uint32_t>(count) : 0;
    uint32_t since_hook = 0;
    while (left > 0) {
        uint32_t to_hook = HOOK_INTERVAL - since_hook;
        uint32_t limit = left < to_hook ? left : to_hook;
        uint32_t made = RunShortcut(mul_integ, mul_fract, mul_sign, limit);
        if (made < limit) {
            // The shortcut stopped before this multiplication: make it in full.
            int32_t old_integ = mul_integ[RES];
            EXTENDED old_fract = mul_fract[RES];
            ERROR error_code = MultiplyOnce(mul_integ, mul_fract, mul_sign);
            if (error_code != OK) return error_code;
            ++made;
            if (mul_integ[RES] == old_integ && SameBits(mul_fract[RES], old_fract)) {
                bool signless = mul_integ[RES] == 0 && mul_fract[RES] < SIGNLESS_PRODUCT;
                mul_sign[RES] = RepeatSign(mul_sign[RES], mul_sign[OP_2], signless, left - made);
                return OK;
            }
        }
        left -= made;
        since_hook += made;
        if (since_hook >= HOOK_INTERVAL) {
            since_hook = 0;
            if (progress_hook != nullptr && progress_hook()) return CALCULATION_CANCELLED;
        }
    }
    return OK;
}

}  // namespace

void SetProgressHook(PROGRESS_HOOK hook) { progress_hook = hook; }

ERROR CalcPower(INTEGS& integ, FRACTS& fract, SIGNS& sign) {
    if (sign[OP_1] == NEG && fract[OP_2] != 0) return ROOT_OF_NEGATIVE;

    // Own lines for the multiplication: RES the accumulator, OP_2 the
    // factor, OP_1 the accumulator's copy before each multiplication.
    INTEGS mul_integ{};
    FRACTS mul_fract{};
    SIGNS mul_sign{};
    mul_integ[RES] = 1;
    mul_fract[RES] = 0;
    mul_sign[RES] = POS;
    mul_integ[OP_2] = integ[OP_1];
    mul_fract[OP_2] = fract[OP_1];
    mul_sign[OP_2] = sign[OP_1];

    ERROR error_code = RepeatMultiplication(mul_integ, mul_fract, mul_sign, integ[OP_2]);
    if (error_code != OK) return error_code;

    if (fract[OP_2] != 0) {
        EXTENDED temp_num = static_cast<EXTENDED>(integ[OP_1]) + fract[OP_1];
        temp_num = RealPower(temp_num, fract[OP_2]);
        // Only a base of 2147483647 with a fraction of 1 gives a factor
        // whose integer part has no 32-bit value.
        if (!(temp_num < EXTENDED(int64_t{2147483648}))) return RESULT_TOO_BIG;
        mul_integ[OP_2] = TruncToInt32(temp_num);
        mul_fract[OP_2] = temp_num - static_cast<EXTENDED>(mul_integ[OP_2]);
        mul_sign[OP_2] = POS;
        error_code = MultiplyOnce(mul_integ, mul_fract, mul_sign);
        if (error_code != OK) return error_code;
    }

    if (sign[OP_2] == NEG) {
        error_code = Inverse(&mul_integ[RES], &mul_fract[RES]);
        if (error_code != OK) return error_code;
    }

    integ[RES] = mul_integ[RES];
    fract[RES] = mul_fract[RES];
    sign[RES] = mul_sign[RES];
    return OK;
}
