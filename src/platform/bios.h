// BIOS services: the keyboard write into the type-ahead buffer, and the
// cursor shape.
#pragma once

#include <cstdint>

#include "platform/keyboard.h"

// Put a key at the end of the type-ahead buffer, behind any keys already
// typed at the terminal. Returns 0 when stored, 1 when the buffer was full.
int KbWrite(uint8_t character, uint8_t scan);

// Cursor shape in scan lines of the character cell: 13..14 is the
// underline, 0..14 the block.
void SetCursorShape(int first_line, int last_line);
