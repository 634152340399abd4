// The keyboard: one key at a time, whole or as bytes, from its one state
// (the type-ahead buffer, the keys held during a calculation, the last
// paste), and the line input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/pastetext.h"

// A key as the PC keyboard delivers it.
struct PC_KEY {
    uint8_t ch;     // character; 0 for an extended key
    uint8_t scan;   // scan code of an extended key (0 for keys written as characters)
    uint8_t shift;  // BIOS shift-flag byte while the key was pressed
    uint8_t make;   // make code of the physical key (0x1C Enter, 0x32 M)
    bool operator==(const PC_KEY&) const = default;
};

// PC scan codes of the extended keys the dispatch knows.
enum KEYS : int16_t {
    F1 = 59, F2, F3, F4, F5, F6, F7, F8, F9, F10,
    Home = 71, UpArr = 72, PgUp = 73, LtArr = 75, RtArr = 77,
    End = 79, DnArr = 80, PgDn = 81, Ins = 82, Del = 83,
    sF1 = 84, sF2, sF3, sF4, sF5, sF6, sF7, sF8, sF9, sF10,
    cF1 = 94, cF2, cF3, cF4, cF5, cF6, cF7, cF8, cF9, cF10,
    aF1 = 104, aF2, aF3, aF4, aF5, aF6, aF7, aF8, aF9, aF10,
    alt1 = 120,
    cIns = 146,
    PASTE = 240  // not a PC key: a paste from the terminal, its text with the keyboard
};

// The bytes of the control keys the calculator reads.
enum KEY_BYTE : uint8_t {
    CTRL_C = 3, BACKSPACE_CHAR = 8, TAB_CHAR = 9, ENTER_CHAR = 13, CTRL_Q = 17, CTRL_X = 24, CTRL_Y = 25, ESC_CHAR = 27
};

// How to quit, in the words of every text that names the quit keys: Alt-F10,
// and the same through the main screen's Esc prefix.
constexpr std::string_view QUIT_HINT = "Alt-F10 quits (or Esc F10, Esc Esc 0)";

// Bits of the BIOS shift-flag byte.
constexpr uint8_t SHIFT_RIGHT = 0x01;
constexpr uint8_t SHIFT_LEFT = 0x02;
constexpr uint8_t SHIFT_CTRL = 0x04;
constexpr uint8_t SHIFT_ALT = 0x08;

constexpr uint8_t MAKE_ENTER = 0x1C;
constexpr uint8_t MAKE_M = 0x32;

// A key's name for people: "Enter", "Ctrl-M", "'7'", "Alt-F10", "Shift-Home";
// "byte N" and "scan N" for the ones without a name.
std::string KeyName(const PC_KEY& key);

// A key as a backend delivers it: a paste key carries its text.
struct TYPED_KEY {
    PC_KEY key;
    PASTE_TEXT paste;  // PASTE only
    // A key that the terminal made Alt with an ESC byte before it (ESC 0 is
    // Alt-0): the key without that Alt. After an Esc it is Esc and this key.
    std::optional<PC_KEY> after_esc{};
};

constexpr int TYPEAHEAD_SIZE = 15;  // keys the type-ahead buffer holds
constexpr int HELD_KEYS = 1024;     // keys typed during a calculation that are kept

// Read one key, blocking: the type-ahead buffer first, then the keys held
// during a calculation, then the backend's. While the window is too small
// only the quit keys pass (see InputEnded), and give an empty key.
TYPED_KEY ReadKey();
// The same, waiting no longer than until the backend's clock reaches
// deadline_ms: false when no key came by then.
bool ReadKeyBefore(int64_t deadline_ms, TYPED_KEY& typed);
// A key for the help pages and the prompts, where Alt-F10 has no other
// meaning: it ends the reading at once, as a quit key in a too small
// window does (InputEnded).
TYPED_KEY ReadPromptKey();

// The Esc prefix (escprefix.h) of the keys the main loop reads. It is kept
// here so that an Esc with a job of its own elsewhere (leaving the help or a
// text prompt, cancelling a calculation) starts it as well.
struct ESC_PREFIX;
struct PREFIXED;
PREFIXED ApplyMainEscPrefix(const TYPED_KEY& typed);
// Whether a key read at a text prompt or on the help pages is an Esc, which
// leaves there and starts the prefix: an Esc, or a key that the terminal
// made Alt with an ESC byte (Esc and a key typed at once), whose key without
// that Alt is then the next key read, as when the two come apart.
bool EscLeaves(const TYPED_KEY& typed);
// The prefix while it waits for its key (Escs typed less than its second
// ago), or null.
const ESC_PREFIX* WaitingEscPrefix();
void EndEscPrefix();
// Whether reading keys is over: input has ended (a test script is used up,
// or the terminal has gone away), or a quit key came while the window was
// too small. The last read gave no key, and whoever reads keys stops at
// once without acting on it.
bool InputEnded();
// While a long calculation runs: take the keys typed so far from the
// backend and hold them, to be read in order once it is over.
void HoldTypedKeys();
// The same, looking for a key that cancels: Esc or Ctrl-C, Alt-F10 (or a
// quit key in a too small window), or the end of input; true when one came.
// Ctrl-C is taken away, an Esc stays held in its place, for the Esc prefix,
// and Alt-F10 ends the reading (InputEnded). The keys after it stay with the
// backend, and the keys the program itself put into the type-ahead buffer
// (what a repetition still had to give) are dropped: the calculation is
// cancelled. Held keys beyond HELD_KEYS are lost.
bool TakeCancelKey();
// Whether keys wait to be read: in the type-ahead buffer, held, or at the backend.
bool KeysWaiting();
// Whether keys typed by a person wait, leaving out the program's own in the type-ahead buffer.
bool TypedKeysWaiting();
// Forget everything: the type-ahead buffer, held keys, the last paste, the
// Esc prefix (start of a new session).
void KeyboardReset();

// The type-ahead buffer. Put a key at its end, behind any keys already typed
// at the terminal (they are moved in first); false when it was full.
bool FeedKey(const PC_KEY& key);
// Put a key at the front of the buffer: the next key read, ahead of every
// key waiting; false when the buffer was full.
bool FeedNextKey(const PC_KEY& key);
// Take the oldest key of the buffer; false when it is empty.
bool TypeAheadPop(PC_KEY& key);
int TypeAheadCount();

// A bracketed paste arrives as an extended key with this scan code, which no
// PC key has.
constexpr uint8_t SCAN_PASTE = 0xF0;
static_assert(SCAN_PASTE == PASTE);
inline bool IsPasteKey(const PC_KEY& key) { return key.ch == 0 && key.scan == SCAN_PASTE; }

// Buffered line input: buffer[0] is the size limit counting the terminator,
// buffer[1] receives the count, the text starts at buffer[2], NUL-terminated.
// Echoes with the colour output; Backspace and Left erase, Enter ends: true.
// Esc leaves it, the count unset and the Esc prefix started: false. At the
// end of input (Alt-F10 too) false at once, the count unset.
bool LineInput(std::span<char> buffer);
// The text that LineInput stored in buffer.
std::string_view LineInputText(std::span<const char> buffer);
// Read a decimal integer from the start of text as a "%d" scan does: white
// space, an optional sign, then digits. False when no digit follows. The
// magnitude saturates instead of overflowing.
bool ScanDecimal(std::string_view text, int* p_value);
