// The terminal backend: shows the screen model with ncursesw and turns the
// terminal's input bytes into PC keys.
#pragma once

#include <string>
#include <string_view>

#include "platform/backend.h"

// Take over the terminal (raw mode, alternate screen, key protocols).
// False, with a message for the user, when it cannot be used.
bool TerminalOpen(std::string& error);
// Give the terminal back exactly as it was.
void TerminalClose();
Backend& TerminalBackend();
// Text from outside (TERM, a path) fit for a message: control characters
// and bytes that are not printable UTF-8 written as \e, \n, \x07...
std::string EscapeControls(std::string_view text);
