// The terminal backend: shows the screen model on the terminal and takes
// its keys; sets the terminal up with ncursesw and gives it back.
#pragma once

#include <string>

#include "platform/backend.h"

// Take over the terminal (raw mode, alternate screen, key protocols).
// False, with a message for the user, when it cannot be used.
bool TerminalOpen(std::string& error);
// Give the terminal back exactly as it was.
void TerminalClose();
// Its input ends when the terminal goes away (a hang-up, a closed line).
Backend& TerminalBackend();
// Whether the terminal has gone away: the program ends with status 1.
bool TerminalGone();
