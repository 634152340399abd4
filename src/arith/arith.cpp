// Addition, multiplication, inverse and the calculation dispatcher. Every
// step keeps its order and its precision (32-bit integer parts that wrap,
// extended fractions), since results and error codes depend on both.
#include "arith/arith.h"

#include <cstdint>

#include "arith/power.h"
#include "number/numeric.h"

namespace {

// The smallest fraction part Inverse accepts: the extended value nearest to
// 1/2147483647, the reciprocal of the largest integer part.
constexpr EXTENDED MIN_INVERTIBLE_FRACT = EXTENDED(1) / LARGEST_INTEG;

// |x| for a 32-bit value; the one value without a magnitude stays itself.
int32_t Magnitude(int32_t x) { return x < 0 ? WrapMul(x, -1) : x; }

}  // namespace

// Add OP_1 and OP_2 into RES, part by part, with carry or borrow.
ERROR CalcAddition(INTEGS& integ, FRACTS& fract, SIGNS& sign) {
    if (sign[OP_1] == sign[OP_2]) {
        EXTENDED temp_fract = fract[OP_1] + fract[OP_2];
        int32_t integ_flow = TruncToInt32(temp_fract);
        int32_t temp_integ = WrapAdd(WrapAdd(integ[OP_1], integ[OP_2]), integ_flow);
        if (temp_integ < integ[OP_1]) return RESULT_TOO_BIG;
        fract[RES] = temp_fract - static_cast<EXTENDED>(integ_flow);
        integ[RES] = temp_integ;
        sign[RES] = sign[OP_1];
        return OK;
    }
    // The signs as the numbers -1 and 1.
    const int16_t s1 = sign[OP_1];
    const int16_t s2 = sign[OP_2];
    EXTENDED temp_fract = s1 * fract[OP_1] + s2 * fract[OP_2];
    int32_t temp_integ = WrapAdd(WrapMul(s1, integ[OP_1]), WrapMul(s2, integ[OP_2]));
    SIGN si = temp_integ < 0 ? NEG : POS;
    SIGN sf = temp_fract < 0 ? NEG : POS;
    if (sf == si || temp_integ == 0 || temp_fract == 0) {
        fract[RES] = Fabs(temp_fract);
        integ[RES] = Magnitude(temp_integ);
        sign[RES] = (temp_integ < 0 || temp_fract < 0) ? NEG : POS;
        return OK;
    }
    // Both parts non-zero and of opposite signs: borrow one unit.
    fract[RES] = Fabs(temp_fract + static_cast<EXTENDED>(static_cast<int16_t>(si)));
    integ[RES] = Magnitude(WrapAdd(temp_integ, -si));
    sign[RES] = si;
    return OK;
}

// Multiply OP_1 by OP_2 into RES: the fraction terms in extended precision
// with their units carried, the integer product checked against the range.
ERROR CalcMultiplication(INTEGS& integ, FRACTS& fract, SIGNS& sign) {
    EXTENDED temp_fract1 = fract[OP_1] * fract[OP_2];
    EXTENDED temp_fract2 = static_cast<EXTENDED>(integ[OP_1]) * fract[OP_2];
    EXTENDED temp_fract3 = static_cast<EXTENDED>(integ[OP_2]) * fract[OP_1];

    int32_t units2 = TruncToInt32(temp_fract2);
    int32_t units3 = TruncToInt32(temp_fract3);
    int32_t integ_flow = WrapAdd(units2, units3);
    if (integ_flow < units2) return RESULT_TOO_BIG;
    temp_fract2 = temp_fract2 - static_cast<EXTENDED>(units2);
    temp_fract3 = temp_fract3 - static_cast<EXTENDED>(units3);
    temp_fract1 = (temp_fract2 + temp_fract3) + temp_fract1;
    int32_t units1 = TruncToInt32(temp_fract1);
    integ_flow = WrapAdd(integ_flow, units1);
    if (integ_flow < units1) return RESULT_TOO_BIG;
    temp_fract1 = temp_fract1 - static_cast<EXTENDED>(units1);

    // The integer product. Adding the larger part as often as the smaller
    // says, stopping at the first partial sum past 2147483647, fails exactly
    // when the whole product is past it; the last partial sum is the
    // product, or 0 without additions.
    int64_t smaller = integ[OP_1] < integ[OP_2] ? integ[OP_1] : integ[OP_2];
    int64_t larger = integ[OP_1] < integ[OP_2] ? integ[OP_2] : integ[OP_1];
    int64_t product = smaller > 0 ? smaller * larger : 0;
    if (product > LARGEST_INTEG) return RESULT_TOO_BIG;
    int32_t new_temp_integ = static_cast<int32_t>(product);
    int32_t temp_integ = WrapAdd(new_temp_integ, integ_flow);
    if (temp_integ < new_temp_integ) return RESULT_TOO_BIG;

    fract[RES] = temp_fract1;
    integ[RES] = temp_integ;
    bool signless = integ[RES] == 0 && fract[RES] < SIGNLESS_PRODUCT;
    sign[RES] = (sign[OP_1] == sign[OP_2] || signless) ? POS : NEG;
    return OK;
}

// Replace a magnitude by its reciprocal; the sign is not involved.
ERROR Inverse(int32_t* p_integ, EXTENDED* p_fract) {
    if (*p_fract > 0 && *p_fract < MIN_INVERTIBLE_FRACT) return FRACTION_TOO_SMALL;
    EXTENDED temp_num = static_cast<EXTENDED>(*p_integ) + *p_fract;
    if (temp_num == 0) return DIVISION_BY_ZERO;
    temp_num = 1 / temp_num;
    *p_integ = TruncToInt32(temp_num);
    *p_fract = temp_num - static_cast<EXTENDED>(*p_integ);
    return OK;
}

// Compute RES by the operator, and give OP_2 back as it came:
// subtraction, division and root change it for the duration of the call.
ERROR FinallyCalculate(INTEGS& integ, FRACTS& fract, SIGNS& sign, OPER operation) {
    int32_t old_integ = integ[OP_2];
    EXTENDED old_fract = fract[OP_2];
    ERROR error_code = OK;
    switch (operation) {
    case NUL:
        fract[RES] = fract[OP_2];
        integ[RES] = integ[OP_2];
        sign[RES] = sign[OP_2];
        break;
    case ADD:
        error_code = CalcAddition(integ, fract, sign);
        break;
    case SUB:
        sign[OP_2] = Negated(sign[OP_2]);
        error_code = CalcAddition(integ, fract, sign);
        sign[OP_2] = Negated(sign[OP_2]);
        break;
    case MUL:
        error_code = CalcMultiplication(integ, fract, sign);
        break;
    case DIV:
    case ROT:
        error_code = Inverse(&integ[OP_2], &fract[OP_2]);
        if (error_code != OK) return error_code;
        error_code = operation == DIV ? CalcMultiplication(integ, fract, sign) : CalcPower(integ, fract, sign);
        integ[OP_2] = old_integ;
        fract[OP_2] = old_fract;
        break;
    case POW:
        error_code = CalcPower(integ, fract, sign);
        break;
    }
    return error_code;  // an unknown operation leaves the lines as they are
}
