// BIOS services: the 15-key type-ahead buffer with its keyboard write, and
// the cursor shape.
#pragma once

#include <cstdint>

#include "platform/keyboard.h"

constexpr int TYPEAHEAD_SIZE = 15;

// Put a key at the end of the type-ahead buffer, behind any keys already
// typed at the terminal. Returns 0 when stored, 1 when the buffer was full.
int KbWrite(uint8_t character, uint8_t scan);
// Take the oldest key of the buffer; false when it is empty.
bool TypeAheadPop(PC_KEY& key);
int TypeAheadCount();
void TypeAheadClear();

// Cursor shape in scan lines of the character cell: 13..14 is the
// underline, 0..14 the block.
void SetCursorShape(int first_line, int last_line);
