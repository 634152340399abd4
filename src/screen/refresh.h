// Line rendering and refresh: edited strings to values, values to strings,
// the three printed lines and the hardware cursor.
#pragma once

#include "number/state.h"

void RefreshLines(CALC_STATE& state);
void ChangeStrCase(int16_t num_case, NUMBER& number);
