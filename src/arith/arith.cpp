// Arithmetic on the line values: addition, multiplication, power, root,
// inverse, and the calculation dispatcher.
#include "arith/arith.h"

ERROR CalcAddition(INTEGS&, FRACTS&, SIGNS&) { return OK; }
ERROR CalcMultiplication(INTEGS&, FRACTS&, SIGNS&) { return OK; }
ERROR Inverse(int32_t*, long double*) { return OK; }
ERROR CalcPower(INTEGS&, FRACTS&, SIGNS&) { return OK; }
ERROR FinallyCalculate(INTEGS&, FRACTS&, SIGNS&, int16_t) { return OK; }
