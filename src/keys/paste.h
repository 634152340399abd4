// Pastes: the text of a terminal paste read as a number for the current line.
#pragma once

#include "number/state.h"
#include "platform/pastetext.h"

// A paste: a number in the current line's base replaces the line's value,
// as if typed into an empty line; anything else is refused and changes nothing.
void PasteKey(CALC_STATE& state, const PASTE_TEXT& paste);
