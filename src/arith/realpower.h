// The real power x^y for a fractional exponent, the same bits on every
// machine.
#pragma once

#include "number/extended.h"

// x^y for x >= 0 and 0 < y <= 1, rounded to nearest even in the extended format.
EXTENDED RealPower(EXTENDED x, EXTENDED y);
