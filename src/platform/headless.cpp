// The headless backend for tests.
#include "platform/headless.h"

#include "platform/bios.h"

bool HeadlessBackend::KeyWaiting() const { return typed_ahead > 0 || TypeAheadCount() > 0 || KeysHeld(); }

// The next script key; a paste hands its text to the keyboard as the
// terminal backend does, cut to what a terminal paste keeps.
PC_KEY HeadlessBackend::Take() {
    PC_KEY key = keys.front();
    keys.pop_front();
    if (key.ch == 0 && key.scan == SCAN_PASTE && !pastes.empty()) {
        QueuePaste(pastes.front(), false);
        pastes.pop_front();
    }
    return key;
}

void HeadlessBackend::Present() {
    ++presents;
    shown_ms = clock_ms;
}

void HeadlessBackend::Sound(int) {
    ++sounds;
    if (ScreenDue(KeyWaiting(), clock_ms, shown_ms)) Present();
}

PC_KEY HeadlessBackend::WaitKey() {
    if (ScreenDue(KeyWaiting(), clock_ms, shown_ms)) Present();
    if (keys.empty()) {
        input_ended = true;
        return PC_KEY{};
    }
    if (typed_ahead > 0) --typed_ahead;
    return Take();
}

bool HeadlessBackend::PollKey(PC_KEY& key) {
    if (keys.empty() || typed_ahead <= 0) return false;
    --typed_ahead;
    key = Take();
    return true;
}

void HeadlessBackend::SetCursorShape(int first_line, int last_line) {
    cursor_first = first_line;
    cursor_last = last_line;
}
