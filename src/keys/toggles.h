// Display toggles, clearing, and the hand-over to help and key repetition.
#pragma once

#include "number/state.h"

void CaseDisp(CALC_STATE& state);   // F4
void CoorDisp(CALC_STATE& state);   // shift-F4
void SignDisp(CALC_STATE& state);   // ctrl-F4
void ClrCur(CALC_STATE& state);     // F9
void ClrAll(CALC_STATE& state);     // shift-F9
void HelpKey(CALC_STATE& state);    // F1
void RepeatCmd(CALC_STATE& state);  // shift-F6
