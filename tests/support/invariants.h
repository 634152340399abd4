// Test-only check of the between-keys invariants of the calculator state and
// of the three printed lines, for use after every refresh of a key script.
#pragma once

#include <string>

#include "harness.h"
#include "number/state.h"

// Empty when every invariant holds; otherwise one line per failure.
std::string CheckInvariants(const CALC_STATE& state);

// Make every refresh of h's run check the invariants and report a failure
// naming the refresh (1 is the refresh before the first key).
void WatchInvariants(Harness& h);
