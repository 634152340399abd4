// Operator and calculation keys: operators, "=", Enter, copies, sign, 1/x.
#pragma once

#include <chrono>

#include "number/state.h"

void ChangeOperator(char key, OPER* p_operation, LINE* p_line);

// How long a calculation runs before "Calculating..." appears on the message
// line (half a second; tests shorten it).
void SetCalculatingNoticeDelay(std::chrono::milliseconds delay);

void OperatorKey(CALC_STATE& state);       // + - * / ^ $ Space and their Ctrl letters
void EnterKey(CALC_STATE& state);          // byte 13: Enter or Ctrl-M
void CalculateKey(CALC_STATE& state);      // '='
void CopyResult(CALC_STATE& state);        // F3
void CopyOther(CALC_STATE& state);         // shift-F3
void CopyAndCalculate(CALC_STATE& state);  // ctrl-F3
void ToggleSign(CALC_STATE& state);        // F6
void InvertKey(CALC_STATE& state);         // Alt-1
