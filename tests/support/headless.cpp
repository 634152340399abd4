// The headless backend for tests.
#include "headless.h"

#include <algorithm>

// The next script key; a paste carries its text, kept as a terminal paste is.
TYPED_KEY HeadlessBackend::Take() {
    // The script must not be empty here; WaitKey and PollKey both check that before they call.
    TYPED_KEY typed{keys.front(), {}};
    keys.pop_front();
    // Looked up before taken goes up, so the first script key is number 0.
    if (auto plain = after_esc.find(taken); plain != after_esc.end()) typed.after_esc = plain->second;
    ++taken;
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
    // The clock stands still during a tone, so only the time since the last update and the waiting
    // keys decide.
    if (ScreenDue(keys_waiting, clock_ms, shown_ms)) Present();
}

bool HeadlessBackend::WaitKey(TYPED_KEY& key, int64_t deadline_ms) {
    if (ScreenDue(KeyWaiting(), clock_ms, shown_ms)) Present();
    auto quiet = quiet_before.find(taken);
    // -1 means no key will ever come, 0 that the next one is there at once.
    int64_t quiet_ms = keys.empty() ? -1 : quiet == quiet_before.end() ? 0 : quiet->second;
    // A key due exactly at the deadline loses to it.
    if (deadline_ms != NO_DEADLINE && (quiet_ms < 0 || clock_ms + quiet_ms >= deadline_ms)) {
        // The rest of the quiet time stays for the next wait: with 1500 ms quiet at clock 0 and a
        // deadline of 1001, 499 ms remain and the key comes at 1500. A deadline already past takes
        // nothing off.
        if (quiet_ms > 0) quiet->second -= std::max<int64_t>(deadline_ms - clock_ms, 0);
        clock_ms = std::max(clock_ms, deadline_ms);
        return false;
    }
    if (keys.empty()) {
        input_ended = true;
        key = TYPED_KEY{};
        return true;
    }
    if (quiet_ms > 0) {
        clock_ms += quiet_ms;
        quiet_before.erase(quiet);
    }
    if (typed_ahead > 0) --typed_ahead;
    key = Take();
    return true;
}

bool HeadlessBackend::PollKey(TYPED_KEY& key) {
    // Quiet times are not looked at here: a key typed ahead comes at once.
    if (keys.empty() || typed_ahead <= 0) return false;
    --typed_ahead;
    key = Take();
    return true;
}

void HeadlessBackend::SetCursorShape(int first_line, int last_line) {
    cursor_first = first_line;
    cursor_last = last_line;
}
