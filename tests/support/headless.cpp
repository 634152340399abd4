// The headless backend for tests.
#include "headless.h"

// The next script key; a paste carries its text, kept as a terminal paste is.
TYPED_KEY HeadlessBackend::Take() {
    TYPED_KEY typed{keys.front(), {}};
    keys.pop_front();
    ++taken;
    // A marker with no queued text yields an empty paste.
    if (typed.key.ch == 0 && typed.key.scan == SCAN_PASTE && !pastes.empty()) {
        typed.paste = KeptPaste(pastes.front());
        pastes.pop_front();
    }
    return typed;
}

void HeadlessBackend::Present() {
    ++presents;
    shown_ms = clock_ms;
}

void HeadlessBackend::Sound(int, bool keys_waiting) {
    ++sounds;
    if (ScreenDue(keys_waiting, clock_ms, shown_ms)) Present();
}

TYPED_KEY HeadlessBackend::WaitKey() {
    // This comes before the empty check, so a script that has run out still gets its last screen
    // presented when one is due.
    if (ScreenDue(KeyWaiting(), clock_ms, shown_ms)) Present();
    if (keys.empty()) {
        input_ended = true;
        return TYPED_KEY{};
    }
    // A waited key uses up the allowance as well: with typed_ahead at 2, one wait leaves a single
    // key for PollKey.
    if (typed_ahead > 0) --typed_ahead;
    return Take();
}

bool HeadlessBackend::PollKey(TYPED_KEY& key) {
    // Keys beyond typed_ahead stay hidden from polls and are left for WaitKey.
    if (keys.empty() || typed_ahead <= 0) return false;
    --typed_ahead;
    key = Take();
    return true;
}

void HeadlessBackend::SetCursorShape(int first_line, int last_line) {
    cursor_first = first_line;
    cursor_last = last_line;
}
