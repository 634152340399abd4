// Digit editing and cursor movement keys. The handlers change only the
// characters of the active digit string, the cursor positions and the
// per-line flags; the next refresh converts, re-renders and prints.
#pragma once

#include "number/state.h"

void DigitEntry(CALC_STATE& state);    // '0'-'9', 'A'-'Z', 'a'-'z'
void BackspaceKey(CALC_STATE& state);  // byte 8
void SwitchField(CALC_STATE& state);   // Tab and '.'
void LeftKey(CALC_STATE& state);
void RightKey(CALC_STATE& state);
void UpKey(CALC_STATE& state);
void DownKey(CALC_STATE& state);
void HomeKey(CALC_STATE& state);
void EndKey(CALC_STATE& state);
void InsKey(CALC_STATE& state);
void DelKey(CALC_STATE& state);
