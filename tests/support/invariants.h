// Test-only check of the between-keys invariants of the calculator state and
// of the three printed lines, for use after every refresh of a key script;
// and the key-script notation of the scenario tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "number/state.h"
#include "platform/console.h"

// Empty when every invariant holds; otherwise one line per failure.
std::string CheckInvariants(const CALC_STATE& state);

// Empty when the main screen outside the three lines' text and the operator
// and equal-sign cells still reads as it did at start (rows 1 to 24; the
// message line is free), all in one pair of colours; else one line per cell.
std::string CheckFrame(const TEXT_SCREEN& start);

// Empty when row 24 shows nothing but blanks in one background colour, as a
// window of 24 rows, which leaves that row out, needs on every screen.
std::string CheckRow24Blank();

// Make every refresh of h's run check the invariants and report a failure
// naming the refresh (1 is the refresh before the first key).
void WatchInvariants(Harness& h);

// Keys of a script: ordinary characters as typed, and in braces {L} {R} {U}
// {D} the arrows, {H} Home, {E} End, {I} Ins, {X} Del, {B} Backspace, {T} Tab.
std::vector<PC_KEY> ScriptKeys(std::string_view script);

// Columns from..to of row y as UTF-8, blanks trimmed at both ends.
std::string Cols(const Harness& h, int y, int from, int to);
