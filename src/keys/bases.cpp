// Base commands: fixed bases, rotations, typed bases and Alter Base.
#include "keys/bases.h"

void BinCur(CALC_STATE&) {}
void BinAll(CALC_STATE&) {}
void DecCur(CALC_STATE&) {}
void DecAll(CALC_STATE&) {}
void HexCur(CALC_STATE&) {}
void HexAll(CALC_STATE&) {}
void RotBDHCur(CALC_STATE&) {}
void RotBDHAll(CALC_STATE&) {}
void RotFulCur(CALC_STATE&) {}
void RotFulAll(CALC_STATE&) {}
void ChngBasCur(CALC_STATE&) {}
void ChngBasAll(CALC_STATE&) {}
void AltrBasCur(CALC_STATE&) {}
void AltrBasAll(CALC_STATE&) {}
