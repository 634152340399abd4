// The terminal of a build without one (TERVAN_TERMINAL=OFF): the
// full-screen mode is refused before anything touches the terminal.
#include "term/terminal.h"

#include <cstdlib>

bool TerminalOpen(std::string& error) {
    error = "this build has no terminal (TERVAN_TERMINAL=OFF); tervan -e calculates without one";
    return false;
}

void TerminalClose() {}

// Never reached: TerminalOpen always refuses.
Backend& TerminalBackend() { std::abort(); }

bool TerminalGone() { return false; }
