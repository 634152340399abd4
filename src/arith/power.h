// The power: OP_1 raised to OP_2 by repeated multiplication, the real power
// for the exponent's fraction and the inversion for its sign, with a hook
// that a long power calls now and then.
#pragma once

#include "arith/arith.h"

// Raise OP_1 to the power of OP_2 into RES (only when it succeeds).
ERROR CalcPower(INTEGS& integ, FRACTS& fract, SIGNS& sign);

// Called now and then (about every 2^20 multiplications) while a power runs
// long, so that the caller can tell the user; null means no hook. When it
// returns true the power stops with CALCULATION_CANCELLED.
using PROGRESS_HOOK = bool (*)();
void SetProgressHook(PROGRESS_HOOK hook);
