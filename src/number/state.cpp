// Initial values of the calculator state and the shared state operations.
#include "number/state.h"

// Puts the number 0 in base 10 on each line at start-up, and supplies the small updates that work
// on one line's flags or stored inverse.
void InitState(CALC_STATE& state) {
    // Value-initialization clears the plain fields not set below, such as flags and integ.
    state = CALC_STATE{};
    for (int l = OP_1; l <= RES; ++l) {
        state.base[l] = 10;
        for (DIGITS& digits : state.num[l]) {
            digits.fill('\0');
            digits[0] = '0';
        }
        // Both digit strings hold one character, "0", so the lengths must be 1.
        state.numlen[l] = {1, 1};
        state.locate[l] = {0, 0};
        state.coord[l] = {1, 1};
        state.num_sign[l] = POS;
        state.num_sign_char[l] = ' ';
        state.field[l] = INTEG;
    }
    state.line = OP_1;
    state.operation = NUL;
    state.num_case = UPPER;
}

void SetAnchor(CALC_STATE& state, int l) {
    SetFlag(state, l, RETURN_TO_ANCHOR);
    ClearFlag(state, l, COME_FROM_LEFT);
}

void MarkModified(CALC_STATE& state, int l) {
    SetFlag(state, l, state.field[l] == INTEG ? MODIFIED_INTEG : MODIFIED_FRACT);
}

void ForgetInverse(CALC_STATE& state, int l) {
    state.inv_integ[l] = 0;
    state.inv_fract[l] = 0;
}
