// The terminal backend: shows the screen model with ncursesw and turns the
// terminal's input bytes into PC keys.
#pragma once

#include <string>

#include "platform/backend.h"

// Take over the terminal (raw mode, alternate screen, key protocols).
// False, with a message for the user, when it cannot be used.
bool TerminalOpen(std::string& error);
// Give the terminal back exactly as it was.
void TerminalClose();
Backend& TerminalBackend();
