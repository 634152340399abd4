// Line rendering and refresh: edited strings to values, values to strings,
// the three printed lines and the hardware cursor.
#include "screen/refresh.h"

void RefreshLines(CALC_STATE&) {}
void ChangeStrCase(int16_t, NUMBER&) {}
