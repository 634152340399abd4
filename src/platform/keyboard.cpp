// The keyboard: its one state (type-ahead buffer, held keys, the last
// paste, the small-window filter), keys and key bytes from it, key names,
// and the buffered line input.
#include "platform/keyboard.h"

#include <algorithm>
#include <array>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/escprefix.h"
#include "platform/ring.h"

namespace {

// A key in the type-ahead buffer: typed at the terminal (moved in ahead of a
// write), or put there by the program itself.
struct QUEUED_KEY {
    TYPED_KEY typed;
    bool fed;
};

// What the keyboard knows between two reads besides its queues.
struct KEY_STATE {
    PASTE_TEXT pasted{};     // the text of the last paste key read
    // A quit key came while the window was too small, at a prompt, in the
    // help or during a calculation: nothing more is read.
    bool quit = false;
    ESC_PREFIX main_loop{};     // the Escs before the main loop's next key
    ESC_PREFIX small_window{};  // the Escs typed while the window was too small
};

// Everything the keyboard knows between two reads.
struct KEYBOARD {
    RING<QUEUED_KEY, TYPEAHEAD_SIZE> typeahead;
    // Keys taken from the backend while a calculation ran, oldest first: they
    // come after the type-ahead buffer and before anything typed later.
    RING<TYPED_KEY, HELD_KEYS> held;
    KEY_STATE state;
};

KEYBOARD keyboard;

// Whether a key taken from the backend goes on. While the window is too
// small only the quit keys do, under the same Esc prefix as the main loop's,
// and they end the reading; everything else is dropped unseen.
bool Admitted(const TYPED_KEY& typed) {
    Backend& backend = CurrentBackend();
    if (!backend.TooSmall()) {
        keyboard.state.small_window = ESC_PREFIX{};
        return true;
    }
    PREFIXED prefixed = ApplyEscPrefix(keyboard.state.small_window, typed, backend.NowMs());
    if (!prefixed.taken && IsQuitKey(prefixed.key)) keyboard.state.quit = true;
    return false;
}

// A key the backend has already and the small-window filter lets through.
bool PollAdmitted(TYPED_KEY& typed) {
    while (!keyboard.state.quit && CurrentBackend().PollKey(typed)) {
        if (Admitted(typed)) return true;
    }
    return false;
}

// A key already typed, without waiting: a held one first, then the backend's.
bool PollTyped(TYPED_KEY& typed) { return keyboard.held.Pop(typed) || PollAdmitted(typed); }

// An Esc that has done a job of its own starts the main loop's prefix.
void StartEscPrefix() { ApplyMainEscPrefix(TYPED_KEY{PC_KEY{ESC_CHAR, 0, 0, 0}, {}}); }

// A key that cancels a calculation, as TakeCancelKey takes it: an Esc
// starts the Esc prefix at once, or stays held behind the keys typed before
// it; a key glued to the Esc (made Alt by its ESC byte) is held after it,
// on its own; Alt-F10 ends the reading.
void TakeCancel(const TYPED_KEY& typed) {
    if (IsQuitKey(typed.key)) {
        keyboard.state.quit = true;
        return;
    }
    if (typed.key.ch == CTRL_C) return;
    if (keyboard.held.Empty()) StartEscPrefix();
    else keyboard.held.Push(TYPED_KEY{PC_KEY{ESC_CHAR, 0, 0, 0}, {}});
    if (typed.after_esc) keyboard.held.Push(TYPED_KEY{*typed.after_esc, {}});
}

bool IsCancelKey(const TYPED_KEY& typed) {
    return typed.key.ch == ESC_CHAR || typed.after_esc || typed.key.ch == CTRL_C || IsQuitKey(typed.key);
}

// Take the keys the backend has, holding them (those beyond HELD_KEYS are
// lost); true at once when a cancel key comes and looking_for_cancel.
bool HoldFromBackend(bool looking_for_cancel) {
    TYPED_KEY typed{};
    while (PollAdmitted(typed)) {
        if (looking_for_cancel && IsCancelKey(typed)) {
            TakeCancel(typed);
            return true;
        }
        keyboard.held.Push(typed);
    }
    return InputEnded();
}

// The next key, from the queues or the backend, which waits for it until
// deadline_ms; false when none came by then.
bool NextTypedKey(int64_t deadline_ms, TYPED_KEY& typed) {
    QUEUED_KEY queued{};
    if (keyboard.typeahead.Pop(queued)) {
        typed = queued.typed;
        return true;
    }
    if (keyboard.held.Pop(typed)) return true;
    Backend& backend = CurrentBackend();
    while (!keyboard.state.quit) {
        if (!backend.WaitKey(typed, deadline_ms)) return false;
        if (backend.InputEnded() || Admitted(typed)) return true;
    }
    typed = TYPED_KEY{};
    return true;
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

bool ReadKeyBefore(int64_t deadline_ms, TYPED_KEY& typed) {
    if (!NextTypedKey(deadline_ms, typed)) return false;
    if (IsPasteKey(typed.key)) keyboard.state.pasted = typed.paste;
    return true;
}

TYPED_KEY ReadKey() {
    TYPED_KEY typed{};
    ReadKeyBefore(NO_DEADLINE, typed);
    return typed;
}

TYPED_KEY ReadPromptKey() {
    TYPED_KEY typed = ReadKey();
    if (!IsQuitKey(typed.key)) return typed;
    keyboard.state.quit = true;
    return TYPED_KEY{};
}

// Without Escs typed before it, a key other than Esc passes as it is: the
// clock, which costs more than the rest of the prefix, is read only where
// the prefix needs it.
PREFIXED ApplyMainEscPrefix(const TYPED_KEY& typed) {
    ESC_PREFIX& prefix = keyboard.state.main_loop;
    if (prefix.count == 0 && typed.key.ch != ESC_CHAR) return PREFIXED{false, typed.key};
    return ApplyEscPrefix(prefix, typed, CurrentBackend().NowMs());
}

const ESC_PREFIX* WaitingEscPrefix() {
    const ESC_PREFIX& prefix = keyboard.state.main_loop;
    return prefix.count > 0 && EscPrefixWaits(prefix, CurrentBackend().NowMs()) ? &prefix : nullptr;
}

bool EscLeaves(const TYPED_KEY& typed) {
    if (typed.key.ch != ESC_CHAR && !typed.after_esc) return false;
    StartEscPrefix();
    if (typed.after_esc) keyboard.typeahead.PushFront(QUEUED_KEY{TYPED_KEY{*typed.after_esc, {}}, false});
    return true;
}

void EndEscPrefix() { keyboard.state.main_loop = ESC_PREFIX{}; }

bool InputEnded() { return keyboard.state.quit || CurrentBackend().InputEnded(); }

void HoldTypedKeys() { HoldFromBackend(false); }

bool TakeCancelKey() {
    if (!HoldFromBackend(true)) return false;
    keyboard.typeahead.RemoveIf([](const QUEUED_KEY& queued) { return queued.fed; });
    return true;
}

bool TypedKeysWaiting() {
    if (keyboard.typeahead.Any([](const QUEUED_KEY& queued) { return !queued.fed; })) return true;
    return !keyboard.held.Empty() || CurrentBackend().KeyWaiting();
}

bool KeysWaiting() { return !keyboard.typeahead.Empty() || TypedKeysWaiting(); }

// The queues are emptied, not written over: the held keys' storage, most of
// the keyboard's memory, stays untouched until keys are held.
void KeyboardReset() {
    keyboard.typeahead.Clear();
    keyboard.held.Clear();
    keyboard.state = KEY_STATE{};
}

bool FeedKey(const PC_KEY& key) {
    // Keys typed before this write stay ahead of it.
    TYPED_KEY typed{};
    while (!keyboard.typeahead.Full() && PollTyped(typed)) keyboard.typeahead.Push(QUEUED_KEY{typed, false});
    // A paste key fed back by the program (the key repeater) pastes the last text again.
    TYPED_KEY fed{key, IsPasteKey(key) ? keyboard.state.pasted : PASTE_TEXT{}};
    return keyboard.typeahead.Push(QUEUED_KEY{fed, true});
}

bool FeedNextKey(const PC_KEY& key) { return keyboard.typeahead.PushFront(QUEUED_KEY{TYPED_KEY{key, {}}, true}); }

bool TypeAheadPop(PC_KEY& key) {
    QUEUED_KEY queued{};
    if (!keyboard.typeahead.Pop(queued)) return false;
    key = queued.typed.key;
    return true;
}

int TypeAheadCount() { return static_cast<int>(keyboard.typeahead.Size()); }

bool LineInput(std::span<char> buffer) {
    if (buffer.size() < 3) return false;
    int limit = static_cast<unsigned char>(buffer[0]);
    int capacity = static_cast<int>(buffer.size()) - 3;  // room for the text after the count, before NUL
    int max_chars = limit - 1 < capacity ? limit - 1 : capacity;
    int n = 0;
    for (;;) {
        const TYPED_KEY typed = ReadPromptKey();
        if (InputEnded() || EscLeaves(typed)) return false;
        const PC_KEY& key = typed.key;
        const uint8_t ch = key.ch;
        if (ch == 0) {
            if (key.scan == LtArr && n > 0) {  // Left arrow erases like Backspace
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
    return true;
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
        const int digit = text[i] - '0';
        magnitude = magnitude > (SATURATED - digit) / 10 ? SATURATED : magnitude * 10 + digit;
    }
    *p_value = negative ? -magnitude : magnitude;
    return true;
}
