// Copying a number out of the calculator: Ctrl-Insert and Ctrl-Y.
#pragma once

#include "number/state.h"

// Put the current line's number on the system clipboard, written as the
// one-shot mode writes it, and say on the message row where it went.
void CopyOut(CALC_STATE& state);
