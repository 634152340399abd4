// The terminal backend (placeholder until the curses backend lands).
#include "platform/terminal.h"

bool TerminalOpen(std::string& error) {
    error = "no terminal backend";
    return false;
}
void TerminalClose() {}
Backend& TerminalBackend() { return CurrentBackend(); }
