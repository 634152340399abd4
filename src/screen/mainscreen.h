// The main screen: banner, number and base windows, operator and equal-sign
// windows, and the function-key legend.
#pragma once

#include <cstdint>

#include "number/state.h"

extern const char* const VERSION_TEXT;  // "v. 1.00"
extern const char* const DATE_TEXT;     // "19 Jul 96"

void DrawWin(int x_tlcorner, int y_tlcorner, int x_brcorner, int y_brcorner, int x_text, int y_text,
             const char* text);
void DrawScreen(OPER operation, char equal_sign_status);
