// Base commands: fixed bases, rotations, typed bases and Alter Base.
#pragma once

#include <array>
#include <cstdint>

#include "number/state.h"

// Ask for a base on the message line and store a valid one through
// p_current. OK when a base was stored or the entry was empty (Enter alone),
// CALCULATION_CANCELLED when Esc left the prompt, ILLEGAL_BASE otherwise;
// the prompt is removed in each case. When input ends at the prompt (Alt-F10
// too), ILLEGAL_BASE with the prompt left on the screen.
ERROR ChangeBase(int8_t* p_current);
// Give every line match_base and send its cursors back to their anchors.
void MatchBases(std::array<int8_t, NUM_LINES>& base, int8_t match_base, std::array<uint16_t, NUM_LINES>& flags);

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
