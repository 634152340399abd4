// The real power x^y for a fractional exponent.
#include "arith/realpower.h"

#include <cmath>

EXTENDED RealPower(EXTENDED x, EXTENDED y) {
#ifdef TERVAN_HARDWARE_EXTENDED
    return std::pow(x, y);
#else
    return static_cast<EXTENDED>(std::pow(static_cast<double>(x), static_cast<double>(y)));
#endif
}
