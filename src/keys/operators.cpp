// Operator and calculation keys: operators, "=", Enter, copies, sign, 1/x.
#include "keys/operators.h"

void ChangeOperator(char, int16_t*, int16_t*) {}
void OperatorKey(CALC_STATE&) {}
void EnterKey(CALC_STATE&) {}
void CalculateKey(CALC_STATE&) {}
void CopyResult(CALC_STATE&) {}
void CopyOther(CALC_STATE&) {}
void CopyAndCalculate(CALC_STATE&) {}
void ToggleSign(CALC_STATE&) {}
void InvertKey(CALC_STATE&) {}
