// The input decoder: turns the bytes a terminal sends into PC key events.
// Pure: it never reads a descriptor or a clock; the caller owns the buffer and the timeout.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/keyboard.h"

// Terminal families whose function-key sequences disagree.
enum TERM_FAMILY : int16_t { FAMILY_XTERM, FAMILY_RXVT, FAMILY_LINUX };

// Modifier bits of a function key in FKEY_STRING (xterm's modifier parameter less one).
enum FKEY_MOD : uint8_t { FKEY_SHIFT = 1, FKEY_ALT = 2, FKEY_CTRL = 4 };

// What the terminal's own keymap says a function key sends (the Linux console's, read at start-up).
struct FKEY_STRING {
    uint8_t index;   // 0 for F1
    uint8_t mods;    // FKEY_MOD bits
    uint8_t length;  // of bytes
    std::array<uint8_t, 13> bytes;
};

// F1..F10 alone and with Shift, Ctrl, Alt, Ctrl+Shift and Alt+Shift.
constexpr int MAX_FKEY_STRINGS = 60;

struct DECODER_PROFILE {
    bool utf8;       // bytes from 0x80 up are UTF-8, else single code page bytes
    int16_t family;  // TERM_FAMILY
    // The function-key sequences of the terminal's keymap, read before the
    // family's usual meaning of a sequence; empty where it cannot be read.
    std::span<const FKEY_STRING> fkeys{};
};

enum DECODE_STATUS : int16_t { DECODE_NONE, DECODE_KEY, DECODE_PARTIAL, DECODE_DROPPED };

struct DECODED {
    int16_t status;  // DECODE_STATUS
    int consumed;    // bytes used; 0 for NONE and PARTIAL
    PC_KEY key;      // valid for KEY
};

// How long an ESC (or any incomplete sequence) waits for the rest of its key.
constexpr int ESC_TIMEOUT_MS = 35;

// Decode the first key of bytes. NONE: bytes empty. PARTIAL: a prefix of a
// possible sequence; the caller waits up to ESC_TIMEOUT_MS for more, then calls
// again with timeout_expired, when the result is always KEY or DROPPED.
// KEY: the first consumed bytes give key. DROPPED: the first consumed bytes are
// an unknown or malformed sequence or a terminal reply, to be thrown away.
DECODED DecodeKey(std::span<const uint8_t> bytes, bool timeout_expired, const DECODER_PROFILE& profile);

// The family of a TERM value: "rxvt*" RXVT, "linux*" LINUX, anything else XTERM.
TERM_FAMILY FamilyOfTerm(std::string_view term);
