// BIOS services: the keyboard write and the cursor shape.
#include "platform/bios.h"

#include "platform/backend.h"

int KbWrite(uint8_t character, uint8_t scan) { return FeedKey(PC_KEY{character, scan, 0, scan}) ? 0 : 1; }

void SetCursorShape(int first_line, int last_line) { CurrentBackend().SetCursorShape(first_line, last_line); }
