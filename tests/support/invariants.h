// Test-only check of the between-keys invariants of the calculator state and
// of the three printed lines, for use after every refresh of a key script;
// and the key-script notation of the scenario tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "number/state.h"

// Empty when every invariant holds; otherwise one line per failure.
std::string CheckInvariants(const CALC_STATE& state);

// Make every refresh of h's run check the invariants and report a failure
// naming the refresh (1 is the refresh before the first key).
void WatchInvariants(Harness& h);

// Keys of a script: ordinary characters as typed, and in braces {L} {R} {U}
// {D} the arrows, {H} Home, {E} End, {I} Ins, {X} Del, {B} Backspace, {T} Tab.
std::vector<PC_KEY> ScriptKeys(std::string_view script);

// Columns from..to of row y as UTF-8, blanks trimmed at both ends.
std::string Cols(const Harness& h, int y, int from, int to);
