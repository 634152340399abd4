// The keyboard: key bytes from the type-ahead buffer or the backend, the
// shift state and make code of the last key, the text of pastes, and the
// buffered line input.
#include "platform/keyboard.h"

#include <algorithm>
#include <array>

#include "platform/backend.h"
#include "platform/bios.h"
#include "platform/console.h"

namespace {

PC_KEY last{};
bool scan_owed = false;

struct PASTE_SLOT {
    std::array<char, PASTE_KEPT> text;
    uint8_t size;
    bool overflow;
};

// Pastes handed over by the backend and not yet read, oldest first. Every
// delivered paste key is read or sits in the type-ahead buffer, so a few
// slots more than that buffer holds are always enough.
constexpr int PASTE_SLOTS = TYPEAHEAD_SIZE + 1;
std::array<PASTE_SLOT, PASTE_SLOTS> pending{};
int pending_head = 0;
int pending_count = 0;
PASTE_SLOT current{};

// A paste key was read: its text becomes the current one. With none
// pending, the key was fed back by the program and reads the last text again.
void TakePaste() {
    if (pending_count == 0) return;
    current = pending[pending_head];
    pending_head = (pending_head + 1) % PASTE_SLOTS;
    --pending_count;
}

// Keys taken from the backend while a calculation ran, oldest first: they
// come after the type-ahead buffer and before anything typed later. At most
// one paste among them, so that the paste slots suffice.
constexpr int HELD_KEYS = 1024;
std::array<PC_KEY, HELD_KEYS> held{};
int held_head = 0;
int held_count = 0;
bool paste_held = false;

bool IsPasteKey(const PC_KEY& key) { return key.ch == 0 && key.scan == SCAN_PASTE; }

bool PopHeld(PC_KEY& key) {
    if (held_count == 0) return false;
    key = held[held_head];
    held_head = (held_head + 1) % HELD_KEYS;
    if (--held_count == 0) paste_held = false;
    return true;
}

// A key the backend has already, where the held keys have room for it.
bool PollForHolding(PC_KEY& key) {
    return held_count < HELD_KEYS && !paste_held && CurrentBackend().PollKey(key);
}

void Hold(const PC_KEY& key) {
    held[(held_head + held_count) % HELD_KEYS] = key;
    ++held_count;
    paste_held = paste_held || IsPasteKey(key);
}

PC_KEY NextTypedKey() {
    PC_KEY key{};
    if (TypeAheadPop(key)) return key;
    if (PopHeld(key)) return key;
    return CurrentBackend().WaitKey();
}

// The names of the extended keys the dispatch knows, by scan code.
std::string_view ScanName(uint8_t scan) {
    constexpr std::array<std::string_view, 10> NAV = {"Home", "Up", "PgUp", "", "Left", "", "Right", "", "End", "Down"};
    if (scan >= Home && scan <= DnArr) return NAV[scan - Home];
    switch (scan) {
    case PgDn: return "PgDn";
    case Ins: return "Ins";
    case Del: return "Del";
    case alt1: return "Alt-1";
    case PASTE: return "paste";
    default: return "";
    }
}

std::string FunctionKeyName(uint8_t scan) {
    constexpr std::array<KEYS, 4> FIRST = {F1, sF1, cF1, aF1};
    constexpr std::array<std::string_view, 4> PREFIX = {"", "Shift-", "Ctrl-", "Alt-"};
    for (size_t form = 0; form < FIRST.size(); ++form) {
        int n = scan - FIRST[form];
        if (n >= 0 && n < 10) return std::string(PREFIX[form]) + "F" + std::to_string(n + 1);
    }
    return "";
}

std::string ExtendedKeyName(const PC_KEY& key) {
    std::string name = FunctionKeyName(key.scan);
    if (name.empty()) name = ScanName(key.scan);
    if (name.empty()) return "scan " + std::to_string(key.scan);
    // Shift+Fn has codes of its own; with the other keys Shift is in the shift state only.
    bool shifted = (key.shift & (SHIFT_LEFT | SHIFT_RIGHT)) != 0 && !(key.scan >= sF1 && key.scan <= sF10);
    return shifted ? "Shift-" + name : name;
}

std::string CharacterKeyName(const PC_KEY& key) {
    switch (key.ch) {
    case BACKSPACE_CHAR: return "Backspace";
    case TAB_CHAR: return "Tab";
    case ENTER_CHAR: return key.make == MAKE_M ? "Ctrl-M" : "Enter";
    case ESC_CHAR: return "Esc";
    default: break;
    }
    if (key.ch >= 1 && key.ch <= 26) return std::string("Ctrl-") + static_cast<char>('A' + key.ch - 1);
    if (key.ch >= ' ' && key.ch < 127) return std::string("'") + static_cast<char>(key.ch) + "'";
    return "byte " + std::to_string(key.ch);
}

}  // namespace

std::string KeyName(const PC_KEY& key) { return key.ch == 0 ? ExtendedKeyName(key) : CharacterKeyName(key); }

uint8_t GetKeyByte() {
    if (scan_owed) {
        scan_owed = false;
        return last.scan;
    }
    last = NextTypedKey();
    scan_owed = last.ch == 0 && !InputEnded();
    if (last.ch == 0 && last.scan == SCAN_PASTE) TakePaste();
    return last.ch;
}

bool InputEnded() { return CurrentBackend().InputEnded(); }

uint8_t ShiftState() { return last.shift; }

void HoldShift() { last.shift |= SHIFT_LEFT; }
uint8_t LastMakeCode() { return last.make; }

bool PollTypedKey(PC_KEY& key) { return PopHeld(key) || CurrentBackend().PollKey(key); }

bool KeysHeld() { return held_count > 0; }

void HoldTypedKeys() {
    PC_KEY key{};
    while (PollForHolding(key)) Hold(key);
}

bool TakeCancelKey() {
    PC_KEY key{};
    while (PollForHolding(key)) {
        if (key.ch == ESC_CHAR || key.ch == 3) return true;  // Esc, Ctrl-C
        Hold(key);
    }
    return false;
}

void KeyboardReset() {
    last = PC_KEY{};
    scan_owed = false;
    held_head = 0;
    held_count = 0;
    paste_held = false;
    pending_head = 0;
    pending_count = 0;
    current = PASTE_SLOT{};
}

void QueuePaste(std::string_view text, bool overflow) {
    if (pending_count == PASTE_SLOTS) {  // cannot happen as the buffers are used; keep the newest
        pending_head = (pending_head + 1) % PASTE_SLOTS;
        --pending_count;
    }
    PASTE_SLOT& slot = pending[(pending_head + pending_count) % PASTE_SLOTS];
    size_t size = std::min(text.size(), PASTE_KEPT);
    std::copy_n(text.begin(), size, slot.text.begin());
    slot.size = static_cast<uint8_t>(size);
    slot.overflow = overflow || text.size() > PASTE_KEPT;
    ++pending_count;
}

std::string_view PastedText() { return std::string_view(current.text.data(), current.size); }
bool PasteOverflowed() { return current.overflow; }

void LineInput(std::span<char> buffer) {
    if (buffer.size() < 3) return;
    int limit = static_cast<unsigned char>(buffer[0]);
    int capacity = static_cast<int>(buffer.size()) - 3;  // room for the text after the count, before NUL
    int max_chars = limit - 1 < capacity ? limit - 1 : capacity;
    int n = 0;
    for (;;) {
        uint8_t ch = GetKeyByte();
        if (InputEnded()) return;
        if (ch == 0) {
            if (GetKeyByte() == LtArr && n > 0) {  // Left arrow erases like Backspace
                --n;
                CPrint("\b \b");
            }
            continue;
        }
        if (ch == ENTER_CHAR) break;
        if (ch == BACKSPACE_CHAR) {
            if (n > 0) {
                --n;
                CPrint("\b \b");
            }
            continue;
        }
        if (n < max_chars) {
            buffer[2 + n] = static_cast<char>(ch);
            ++n;
            CPrint("%c", static_cast<char>(ch));
        }
    }
    buffer[1] = static_cast<char>(n);
    buffer[2 + n] = '\0';
}

std::string_view LineInputText(std::span<const char> buffer) {
    if (buffer.size() < 3) return {};
    size_t count = std::min<size_t>(static_cast<unsigned char>(buffer[1]), buffer.size() - 3);
    return std::string_view(buffer.data() + 2, count);
}

bool ScanDecimal(std::string_view text, int* p_value) {
    auto is_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0;
    while (i < text.size() && is_space(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size() || !is_digit(text[i])) return false;
    constexpr int SATURATED = 1000000000;
    int magnitude = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) {
        magnitude = std::min(SATURATED, magnitude * 10 + (text[i] - '0'));
    }
    *p_value = negative ? -magnitude : magnitude;
    return true;
}
