// The terminal's input: its bytes read as they come, with deadlines, and
// decoded into PC keys.
#pragma once

#include <string_view>

#include "platform/backend.h"
#include "platform/keyboard.h"

// Decode for this terminal: UTF-8 or not, the family of TERM, and on a
// virtual console the function keys of the keymap in force.
void InputOpen(bool utf8, std::string_view term);
// Whether bytes read are still to be decoded.
bool InputBuffered();
// Whether bytes the terminal has sent are waiting to be read.
bool TerminalHasInput();
// Read what the terminal has sent; wait up to timeout_ms (-1: forever).
// False when nothing came in time, a signal ended the wait, or the terminal
// has gone away.
bool ReadInput(int timeout_ms);
// Whether the terminal has gone away (a hang-up, a closed line): no read
// waits any more, and no key comes.
bool InputGone();
// Take the next key from the bytes read so far, reading more while a lone
// ESC waits the escape timeout for the rest of its key; a paste or string
// that has had no byte for STRING_TIMEOUT_MS ends. False when no key is
// complete.
bool PollTerminalKey(TYPED_KEY& key);
// The same, waiting for the terminal until a key is complete, or until
// deadline_ms of the monotonic clock (NO_DEADLINE: however long). before_wait
// runs whenever the wait is about to block. False when a signal ended the
// wait, the deadline came, or the terminal has gone away.
bool WaitTerminalKey(TYPED_KEY& key, void (*before_wait)(), int64_t deadline_ms);
