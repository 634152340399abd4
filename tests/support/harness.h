// Test harness: runs the whole calculator on the headless backend from a key
// script and reads the screen back as text.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "number/state.h"
#include "headless.h"
#include "platform/keyboard.h"

// An ordinary key, as a terminal delivers it.
PC_KEY Key(char c);
// An extended key by scan code, with an optional shift-flag byte.
PC_KEY Ext(int scan, uint8_t shift = 0);
// The Enter key (CR with the Enter make code).
PC_KEY EnterPress();

// A code page 437 byte string as UTF-8, for readable expectations.
std::string Cp437ToUtf8(std::string_view bytes);

struct Harness {
    HeadlessBackend backend;
    CALC_STATE state{};
    // Called after every refresh, that is whenever the program would wait
    // for a key in the main loop.
    std::function<void(const CALC_STATE&)> after_refresh;

    Harness();   // installs the backend and runs the start-up
    ~Harness();

    // Queue keys: every character of text as an ordinary key.
    Harness& Type(std::string_view text);
    Harness& Press(PC_KEY key);
    Harness& Press(std::initializer_list<PC_KEY> keys);
    // Queue a paste of text, as a terminal's bracketed paste delivers it.
    Harness& Paste(std::string_view text);
    // Run the main loop until the script is used up (ending on a refresh)
    // or the program quits. An Esc prefix still waiting then runs out its
    // second, as when no key comes, unless keep_esc_prefix: then it waits on
    // for keys pressed before the next Run.
    Harness& Run();
    bool keep_esc_prefix = false;

    // Row y (1..25) as UTF-8 text, trailing blanks kept (80 cells).
    std::string Row(int y) const;
    // Row y with trailing blanks removed.
    std::string Trimmed(int y) const;
    // All 25 rows, trailing blanks removed, joined with "\n".
    std::string Dump() const;
    // Row y's raw code page 437 bytes.
    std::string RawRow(int y) const;
    bool Quit() const { return HasFlag(state, OP_1, QUIT); }
};
