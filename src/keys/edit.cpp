// Digit editing and cursor movement keys.
#include "keys/edit.h"

void DigitEntry(CALC_STATE&) {}
void BackspaceKey(CALC_STATE&) {}
void SwitchField(CALC_STATE&) {}
void LeftKey(CALC_STATE&) {}
void RightKey(CALC_STATE&) {}
void UpKey(CALC_STATE&) {}
void DownKey(CALC_STATE&) {}
void HomeKey(CALC_STATE&) {}
void EndKey(CALC_STATE&) {}
void InsKey(CALC_STATE&) {}
void DelKey(CALC_STATE&) {}
