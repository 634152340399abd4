// Display toggles, clearing, and the hand-over to help and key repetition.
// The lines change on screen at the next refresh, which reads what is set here.
#include "keys/toggles.h"

#include "keys/operators.h"
#include "keys/repeat.h"
#include "screen/help.h"

namespace {

// Empty both digit strings of line l; the refresh reads them as zero, puts
// the cursors on their anchors and erases the equal sign.
void ClearLine(CALC_STATE& state, int l) {
    SetFlag(state, l, MODIFIED_INTEG);
    SetFlag(state, l, MODIFIED_FRACT);
    SetFlag(state, l, RETURN_TO_ANCHOR);
    for (DIGITS& digits : state.num[l]) digits.fill('\0');
    state.field[l] = INTEG;
}

}  // namespace

void CaseDisp(CALC_STATE& state) { state.num_case = static_cast<CASE>((state.num_case + 1) % 3); }

void CoorDisp(CALC_STATE& state) { ToggleFlag(state, OP_1, COORD_DISPLAY); }

void SignDisp(CALC_STATE& state) { ToggleFlag(state, OP_1, SIGN_DISPLAY); }

void ClrCur(CALC_STATE& state) { ClearLine(state, state.line); }

void ClrAll(CALC_STATE& state) {
    for (int l = OP_1; l <= RES; ++l) ClearLine(state, l);
    ChangeOperator(' ', &state.operation, &state.line);
    state.line = OP_1;
}

void HelpKey(CALC_STATE& state) {
    HelpScreens(state.operation, HasFlag(state, OP_1, EQUAL_SIGN_DISPLAY) ? 1 : 0);
}

void RepeatCmd(CALC_STATE&) { RepeatKey(); }
