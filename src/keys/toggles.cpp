// Display toggles, clearing, and the hand-over to help and key repetition.
#include "keys/toggles.h"

void CaseDisp(CALC_STATE&) {}
void CoorDisp(CALC_STATE&) {}
void SignDisp(CALC_STATE&) {}
void ClrCur(CALC_STATE&) {}
void ClrAll(CALC_STATE&) {}
void HelpKey(CALC_STATE&) {}
void RepeatCmd(CALC_STATE&) {}
