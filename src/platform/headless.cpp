// The headless backend for tests.
#include "platform/headless.h"

#include "platform/bios.h"

bool HeadlessBackend::KeyWaiting() const { return typed_ahead > 0 || TypeAheadCount() > 0; }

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
    if (keys.empty()) throw SCRIPT_END{};
    if (typed_ahead > 0) --typed_ahead;
    PC_KEY key = keys.front();
    keys.pop_front();
    return key;
}

bool HeadlessBackend::PollKey(PC_KEY& key) {
    if (keys.empty() || typed_ahead <= 0) return false;
    --typed_ahead;
    key = keys.front();
    keys.pop_front();
    return true;
}

void HeadlessBackend::SetCursorShape(int first_line, int last_line) {
    cursor_first = first_line;
    cursor_last = last_line;
}
