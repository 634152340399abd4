// The main loop and the key dispatch.
#pragma once

#include <cstdint>
#include <functional>

#include "number/state.h"

using HANDLER = void (*)(CALC_STATE& state);

// The handler of an ordinary key byte, or null when the byte is ignored
// (byte 0, the extended-key prefix, is not in this table).
HANDLER ByteHandler(uint8_t main_byte);
// The handler of an extended key's scan code, or null when it is ignored
// (a paste, which carries its text, has a handler of its own).
HANDLER ScanHandler(int16_t aux_byte);

void StartUp(CALC_STATE& state);
// Read one key, clear the message line and dispatch the key; nothing when
// input has ended.
void HandleKey(CALC_STATE& state);
// Refresh and handle keys until Alt-F10 or the end of input. A hook, when given, runs after
// every refresh (where the program waits for a key); false from it ends the
// loop there.
using LOOP_HOOK = std::function<bool(const CALC_STATE& state)>;
void MainLoop(CALC_STATE& state, const LOOP_HOOK& after_refresh = nullptr);

// Ctrl-C, Ctrl-Q and Ctrl-X, where other programs quit: say how to quit.
void QuitHint(CALC_STATE& state);
void Quit(CALC_STATE& state);  // Alt-F10

// Run what the command line asks for: the calculator in the terminal, a
// one-shot calculation, the help or the version; returns the exit status.
int TervanMain(int argc, char** argv);
