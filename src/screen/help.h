// The colour markup printer and the two help pages with their pager.
#pragma once

#include <cstdint>
#include <span>

#include "number/state.h"

// Write text from the cursor in colour; every "%@" in it takes the next step
// of the colour list (see ColourPrint in help.cpp). text must be terminated
// within the span; it is cut into pieces in place and must not be used again.
// A list that runs out before the markers do leaves the colour as it is.
void ColourPrint(std::span<char> text, std::span<const int> colours);

// Draw help page 1 or 2 on the whole screen, in the background colour set.
void HelpScreen1();
void HelpScreen2();
// Show the help pages until Esc, then redraw the main screen in light grey on
// black with the operator glyph and, when equal_sign_status is non-zero, "=".
void HelpScreens(OPER operation, char equal_sign_status);
