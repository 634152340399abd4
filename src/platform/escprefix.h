// The Esc prefix: keys typed after one, two or three Escs stand for the
// function keys that desktops and terminals often take for themselves.
// Pure: keys and the time they came in, the rewritten key out.
#pragma once

#include <cstdint>
#include <string>

#include "platform/keyboard.h"

// Esc then a function key is Alt with it, Esc Esc then a function key Ctrl
// with it. A digit 1..9 or 0 stands for F1..F10 and takes one Esc of its
// own: Esc 7 is F7, Esc Esc 7 Alt-F7, Esc Esc Esc 7 Ctrl-F7. An s (or S)
// after the Escs holds Shift for the key after it: Esc s 9 is Shift-F9, Esc
// Esc s 7 Alt+Shift-F7. (A terminal's own fast ESC prefix is Alt already.)
// A key that the terminal made Alt with an ESC byte is, after an Esc, one
// more Esc and the key: Esc, then the bytes ESC 0 together, is Esc Esc 0.
// The prefix holds for ESC_PREFIX_MS after its last key; a key after that is
// itself.
constexpr int MAX_ESC_PREFIX = 3;
constexpr int64_t ESC_PREFIX_MS = 1000;

struct ESC_PREFIX {
    int count = 0;  // Escs typed, up to MAX_ESC_PREFIX
    bool shift = false;
    int64_t last_ms = 0;  // when its last key came
};

// What a key comes to under the prefix: taken into it (an Esc, or the s
// after Escs), or the key to act on, with the prefix applied.
struct PREFIXED {
    bool taken;
    PC_KEY key;
};

PREFIXED ApplyEscPrefix(ESC_PREFIX& prefix, const TYPED_KEY& typed, int64_t now_ms);

// Whether the prefix waits for its key at now_ms: its last key came no
// more than ESC_PREFIX_MS ago. It is over from EscPrefixEndMs on.
bool EscPrefixWaits(const ESC_PREFIX& prefix, int64_t now_ms);
int64_t EscPrefixEndMs(const ESC_PREFIX& prefix);
// What the message row says while the prefix waits: "Esc: a digit for
// F1-F10, Esc again for Alt" and so on for each number of Escs and the s.
std::string EscPrefixMessage(const ESC_PREFIX& prefix);

// Whether a key, with any prefix applied, quits (Alt-F10).
bool IsQuitKey(const PC_KEY& key);
