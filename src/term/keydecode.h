// The input decoder: turns the bytes a terminal sends into PC key events and pastes.
// Pure: it never reads a descriptor or a clock; the caller owns the bytes and the timeout.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/keyboard.h"

// Terminal families whose function-key sequences disagree.
enum TERM_FAMILY : int16_t {
    FAMILY_XTERM, FAMILY_RXVT, FAMILY_LINUX, FAMILY_ST, FAMILY_MULTIPLEXER, FAMILY_COUNT
};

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
    TERM_FAMILY family;
    // The function-key sequences of the terminal's keymap, read before the
    // family's usual meaning of a sequence; empty where it cannot be read.
    // Sequences of the console's forms ESC [ n ~ and ESC [ [ A..E are matched.
    std::span<const FKEY_STRING> fkeys{};
};

enum DECODE_STATUS : int16_t { DECODE_NONE, DECODE_KEY, DECODE_PARTIAL, DECODE_DROPPED, DECODE_PASTE };

struct DECODED {
    DECODE_STATUS status;
    int consumed;    // bytes of this call used
    PC_KEY key;      // valid for KEY
    // PASTE: the pasted text as kept (pastetext.h: at most PASTE_KEPT bytes,
    // long blank runs dropped; held by the decoder until its next call), and
    // whether it was cut or its end never came.
    std::string_view paste;
    bool paste_cut;
    // KEY with the Alt of an ESC byte before it (ESC 0 is Alt-0): the key
    // without that Alt, which the Esc prefix takes as a second Esc and the key.
    std::optional<PC_KEY> after_esc{};
};

// How long a lone ESC waits for the rest of its key.
constexpr int ESC_TIMEOUT_MS = 35;
// How long a bracketed paste or an OSC, DCS, APC, PM or SOS string waits
// for its next byte before it ends where it is.
constexpr int STRING_TIMEOUT_MS = 1000;

// Where the decoder stands inside a key, kept between calls. Only the decoder
// reads or writes the fields; a value-initialised KEY_DECODER starts between keys.
enum DECODER_STATE : int16_t {
    STATE_GROUND,         // between keys
    STATE_ESCAPE,         // after an ESC
    STATE_ESCAPE_ESCAPE,  // after ESC ESC
    STATE_SEQUENCE,       // inside ESC [ ... or ESC O ...
    STATE_LINUX_FKEY,     // after ESC [ [, the Linux console's F1..F5
    STATE_MOUSE,          // the three bytes after ESC [ M
    STATE_STRING,         // inside an OSC, DCS, APC, PM or SOS string
    STATE_STRING_ESCAPE,  // an ESC inside a string: ST or the start of a key
    STATE_UTF8,           // inside a UTF-8 character
    STATE_PASTE,          // inside a bracketed paste
};

constexpr int DECODER_PARAMS = 16;  // CSI parameters kept; the rest are only counted

struct KEY_DECODER {
    DECODER_STATE state = STATE_GROUND;
    bool alt = false;              // an ESC came before this key
    // ESC [ and ESC O sequences.
    uint8_t introducer = 0;    // '[' or 'O'
    uint8_t private_mark = 0;  // '<' '=' '>' '?' before the parameters
    uint8_t intermediate = 0;  // last byte from 0x20..0x2F
    uint8_t final = 0;
    bool malformed = false;    // bytes out of their place
    bool started = false;      // any byte after the introducer
    int32_t count = 0;         // parameters seen (saturating)
    int8_t part = 0;           // 0 in a parameter's value, 1 in its first ':' sub-parameter, 2 after
    std::array<int32_t, DECODER_PARAMS> value{};  // 0 when empty
    std::array<int32_t, DECODER_PARAMS> sub{};    // first sub-parameter (kitty's event type), 0 when none
    int8_t left = 0;           // MOUSE and UTF8: bytes still to come
    // UTF-8.
    char32_t code = 0;
    uint8_t low = 0, high = 0;  // the range of the next continuation byte
    // Bracketed paste.
    int8_t end_matched = 0;  // bytes of the closing ESC [ 2 0 1 ~ seen
    PASTE_TEXT paste{};  // as much as the paste rule needs (pastetext.h)
};

// Take bytes from the front of bytes until a key, a dropped sequence or a
// paste is complete. KEY, DROPPED, PASTE: the first consumed bytes, with any
// taken by earlier PARTIAL calls, end one (some of them may already belong to
// the next key). PARTIAL: every byte was taken and a key is still open.
// NONE: no bytes and nothing open. quiet_ms says how long no byte has come
// after the last of bytes (0: they have just come). Once every byte is
// taken, what is open ends on quiet of its DecoderQuietLimitMs: a lone ESC
// is the Esc key; a paste ends there, as cut (refused as a number); a
// string is dropped. Every other sequence waits for its end however long.
DECODED DecodeKey(KEY_DECODER& decoder, std::span<const uint8_t> bytes, int64_t quiet_ms,
                  const DECODER_PROFILE& profile);

// How long a quiet terminal ends what the decoder holds: ESC_TIMEOUT_MS for
// a lone ESC, STRING_TIMEOUT_MS inside a paste or string; -1 when nothing
// it holds ends without bytes.
int DecoderQuietLimitMs(const KEY_DECODER& decoder);

// The family of a TERM value: "rxvt*" RXVT, "linux*" LINUX, "st", "st-*" and
// "stterm*" ST, "screen*" and "tmux*" MULTIPLEXER, anything else XTERM.
TERM_FAMILY FamilyOfTerm(std::string_view term);
