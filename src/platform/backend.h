// The device behind the console, keyboard, cursor and speaker: the real
// terminal or the headless test backend.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/keyboard.h"

constexpr int64_t NO_DEADLINE = -1;

// Where a copy went: into tmux's buffer, into the clipboard through a
// program that serves it, only to the terminal (OSC 52, which it may
// ignore), or nowhere (a terminal that keeps no clipboard).
enum COPIED : int16_t { COPIED_TO_TMUX, COPIED_TO_CLIPBOARD, SENT_TO_TERMINAL, NO_CLIPBOARD };

class Backend {
public:
    virtual ~Backend() = default;
    // Show the screen model unless keys are waiting, then wait for the next
    // key until NowMs reaches deadline_ms (NO_DEADLINE: however long it
    // takes); false when the deadline came first. The keyboard asks only
    // once its own queues are empty.
    virtual bool WaitKey(TYPED_KEY& key, int64_t deadline_ms) = 0;
    // A key already typed, without waiting; false when there is none.
    virtual bool PollKey(TYPED_KEY& key) = 0;
    // Whether a key is waiting in the backend's own input.
    virtual bool KeyWaiting() = 0;
    // Whether the window is too small to show the screen (only the quit keys
    // work meanwhile). Draws nothing.
    virtual bool TooSmall() = 0;
    // Show the screen model now.
    virtual void Present() = 0;
    // Show the screen model again where the window changed since the last
    // update (a resize, a continuation after a stop); elsewhere nothing happens.
    virtual void ShowWindowChange() {}
    virtual void SetCursorShape(int first_line, int last_line) = 0;
    // The bell, with the screen as it is when an update is due (keys_waiting:
    // whether any keys wait to be read).
    virtual void Sound(int hz, bool keys_waiting) = 0;
    virtual void Delay(int ms) = 0;
    virtual void NoSound() = 0;
    // Put text on the system clipboard, where the device has one it can
    // reach, and say where it went; elsewhere nothing happens.
    virtual COPIED CopyToClipboard(std::string_view) { return NO_CLIPBOARD; }
    // Monotonic milliseconds from an arbitrary start.
    virtual int64_t NowMs() = 0;
    // Whether input has ended: WaitKey then gives an empty key. A terminal
    // ends when it goes away; the headless backend when its script is used up.
    virtual bool InputEnded() = 0;
};

// While keys wait to be read the screen is held back, but sent at least
// this often.
constexpr int64_t SCREEN_HOLD_MS = 50;

// Whether the screen is due to be sent, the last time at shown_ms.
inline bool ScreenDue(bool key_waiting, int64_t now_ms, int64_t shown_ms) {
    return !key_waiting || now_ms - shown_ms >= SCREEN_HOLD_MS;
}

void SetBackend(Backend* backend);
Backend& CurrentBackend();

// A fresh session of the platform layer: a blank screen model and a fresh
// keyboard (no key queued, held or pasted, no Esc prefix).
void PlatformReset();
