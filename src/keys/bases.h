// Base commands: fixed bases, rotations, typed bases and Alter Base.
#pragma once

#include "number/state.h"

void BinCur(CALC_STATE& state);      // F2
void BinAll(CALC_STATE& state);      // shift-F2
void DecCur(CALC_STATE& state);      // F10
void DecAll(CALC_STATE& state);      // shift-F10
void HexCur(CALC_STATE& state);      // F8
void HexAll(CALC_STATE& state);      // shift-F8
void RotBDHCur(CALC_STATE& state);   // F7
void RotBDHAll(CALC_STATE& state);   // shift-F7
void RotFulCur(CALC_STATE& state);   // ctrl-F7
void RotFulAll(CALC_STATE& state);   // alt-F7
void ChngBasCur(CALC_STATE& state);  // F5
void ChngBasAll(CALC_STATE& state);  // shift-F5
void AltrBasCur(CALC_STATE& state);  // ctrl-F5
void AltrBasAll(CALC_STATE& state);  // alt-F5
