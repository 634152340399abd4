// The Linux console's keymap: what its function keys send, read from the
// console (never changed) so that the decoder knows the keymap in force.
#pragma once

#include <span>

#include "term/keydecode.h"

// Fill table with the strings that F1..F10 send alone and with Shift, Ctrl,
// Alt, Ctrl+Shift and Alt+Shift under the keymap in force on the console fd.
// A key whose keymap entry sends nothing, or the same bytes as a key before
// it (Ctrl+F1 as F1 under the kernel's own map), is left out. Returns the
// number of entries: 0 when fd is not a Linux virtual console.
int ReadConsoleFKeys(int fd, std::span<FKEY_STRING> table);
