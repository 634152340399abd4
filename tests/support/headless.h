// The headless backend for tests: scripted keys in, the screen model out,
// no terminal and no delays: a fake clock that waits and tests move on.
#pragma once

#include <deque>
#include <map>
#include <string>

#include "platform/backend.h"
#include "term/clipboard.h"

class HeadlessBackend : public Backend {
public:
    std::deque<PC_KEY> keys;  // the script, front first
    std::deque<std::string> pastes;  // the text of each SCAN_PASTE key in the script, in order
    // Script key N (counted from 0 over the whole script) as a terminal made
    // it Alt with an ESC byte: the key without that Alt.
    std::map<int, PC_KEY> after_esc;
    // How long no key comes before script key N: a wait with a deadline
    // before then ends at the deadline, the fake clock moved on to it. After
    // the last key no more come: a wait with a deadline ends there.
    std::map<int, int64_t> quiet_before;
    // How many of the first script keys count as typed ahead already: only
    // those are there for PollKey. The rest arrive as the program waits.
    int typed_ahead = 0;
    // Script keys small_from up to before small_to are typed while the
    // window is too small for the screen.
    int small_from = -1;
    int small_to = -1;
    int taken = 0;            // script keys taken so far
    int sounds = 0;           // tones started
    int delayed_ms = 0;       // waits asked for (not performed)
    int presents = 0;         // screen updates sent (held back while keys wait)
    int cursor_first = -1;    // last cursor shape set, -1 for none
    int cursor_last = -1;
    int64_t clock_ms = 0;     // the fake clock
    int64_t shown_ms = 0;     // the clock at the last update
    bool input_ended = false; // a wait found the script used up
    std::string clipboard;    // the clipboard sequences a terminal would have been sent
    COPIED copied = SENT_TO_TERMINAL;  // where each copy goes

    bool WaitKey(TYPED_KEY& key, int64_t deadline_ms) override;
    bool PollKey(TYPED_KEY& key) override;
    bool KeyWaiting() override { return typed_ahead > 0; }
    bool TooSmall() override { return taken - 1 >= small_from && taken - 1 < small_to; }
    void Present() override;
    void SetCursorShape(int first_line, int last_line) override;
    void Sound(int, bool keys_waiting) override;
    void Delay(int ms) override {
        delayed_ms += ms;
        clock_ms += ms;
    }
    void NoSound() override {}
    COPIED CopyToClipboard(std::string_view text) override {
        clipboard += ClipboardSequence(text);
        return copied;
    }
    int64_t NowMs() override { return clock_ms; }
    void AdvanceClock(int64_t ms) { clock_ms += ms; }
    bool InputEnded() override { return input_ended; }

private:
    TYPED_KEY Take();
};
