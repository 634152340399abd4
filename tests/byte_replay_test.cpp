// What real terminals send, replayed: the measured bytes of tmux, GNU screen,
// the Linux console, VTE, st, alacritty and mlterm go through the decoder and
// the whole main loop, and each key must have its effect on the calculator.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "term/keydecode.h"

namespace {

// The calculator after a replay; the defaults are the start-up state.
struct EFFECT {
    std::array<int, 3> base{10, 10, 10};
    std::array<int32_t, 3> integ{0, 0, 0};
    int16_t operation = NUL;
    int16_t line = OP_1;
    bool quit = false;
};

struct REPLAY_ROW {
    const char* terminal;
    TERM_FAMILY family;  // of the TERM the terminal sets
    const char* keys;
    // What the terminal writes, one write per element (a key, or text typed
    // faster than the escape timeout).
    std::vector<std::string_view> writes;
    EFFECT effect;
    bool kernel_keymap = false;  // a Linux console under the kernel's built-in keymap, read at start-up
    bool utf8 = true;  // the locale: UTF-8, or single bytes (LANG=C)
};

const std::vector<REPLAY_ROW> REPLAY_ROWS = {
    // tmux (TERM tmux-256color or screen-256color): xterm forms, Home and End as VT220 numbers.
    {"tmux", FAMILY_MULTIPLEXER, "F8", {"\x1b[19~"}, {.base = {16, 10, 10}}},
    {"tmux", FAMILY_MULTIPLEXER, "Shift+F8", {"\x1b[19;2~"}, {.base = {16, 16, 16}}},
    {"tmux", FAMILY_MULTIPLEXER, "Ctrl+F7", {"\x1b[18;5~"}, {.base = {11, 10, 10}}},
    {"tmux", FAMILY_MULTIPLEXER, "Ctrl+Shift+F7", {"\x1b[18;6~"}, {.base = {9, 10, 10}}},
    {"tmux", FAMILY_MULTIPLEXER, "Alt+Shift+F7", {"\x1b[18;4~"}, {.base = {9, 9, 9}}},
    {"tmux", FAMILY_MULTIPLEXER, "1 2 Home 9", {"1", "2", "\x1b[1~", "9"}, {.integ = {92, 0, 0}}},
    {"tmux", FAMILY_MULTIPLEXER, "1 2 Home End 9", {"1", "2", "\x1b[1~", "\x1b[4~", "9"}, {.integ = {129, 0, 0}}},
    // Alt+1 as an ESC prefix: 4 becomes 0.25, times 8 gives 2.
    {"tmux", FAMILY_MULTIPLEXER, "4 Alt+1 * 8 =", {"4", "\x1b" "1", "*", "8", "="},
     {.integ = {0, 8, 2}, .operation = MUL, .line = OP_2}},
    // Ctrl+M cannot be told from Enter: both calculate.
    {"tmux", FAMILY_MULTIPLEXER, "2 + 3 Ctrl+M", {"2", "+", "3", "\r"},
     {.integ = {2, 3, 5}, .operation = ADD, .line = OP_2}},
    {"tmux", FAMILY_MULTIPLEXER, "Alt+F10", {"\x1b[21;3~"}, {.quit = true}},

    // GNU screen (TERM screen): SS3 F1..F4; Ctrl+A reaches the program as "C-a a".
    {"screen", FAMILY_MULTIPLEXER, "F2", {"\x1bOQ"}, {.base = {2, 10, 10}}},
    {"screen", FAMILY_MULTIPLEXER, "Shift+F2", {"\x1b[1;2Q"}, {.base = {2, 2, 2}}},
    {"screen", FAMILY_MULTIPLEXER, "5 C-a a 3 Enter", {"5", "\x01", "3", "\r"},
     {.integ = {5, 3, 8}, .operation = ADD, .line = OP_2}},
    {"screen", FAMILY_MULTIPLEXER, "Alt+F10", {"\x1b[21;3~"}, {.quit = true}},

    // tmux and GNU screen inside xterm: the request for Esc-prefixed Alt reaches the
    // multiplexer, so xterm's Alt-1 comes as its 8-bit character, plus-minus.
    {"xterm+tmux", FAMILY_MULTIPLEXER, "4 Alt+1 * 8 =", {"4", "\xc2\xb1", "*", "8", "="},
     {.integ = {0, 8, 2}, .operation = MUL, .line = OP_2}},
    {"xterm+screen LANG=C", FAMILY_MULTIPLEXER, "4 Alt+1 * 8 =", {"4", "\xb1", "*", "8", "="},
     {.integ = {0, 8, 2}, .operation = MUL, .line = OP_2}, false, false},
    {"xterm+tmux", FAMILY_MULTIPLEXER, "5 Alt+a 6 (other 8-bit Alt keys stay ignored)", {"5", "\xc3\xa1", "6"},
     {.integ = {56, 0, 0}}},

    // The Linux console (TERM linux) with Debian's console-setup keymap.
    // The Esc that leaves the help starts the Esc prefix: F7 then is Alt-F7.
    {"linux", FAMILY_LINUX, "F1 Esc F7", {"\x1b[[A", "\x1b", "\x1b[18~"}, {.base = {11, 11, 11}}},
    {"linux", FAMILY_LINUX, "F5 1 6 Enter", {"\x1b[[E", "1", "6", "\r"}, {.base = {16, 10, 10}}},
    {"linux", FAMILY_LINUX, "Shift+F2 (F14)", {"\x1b[26~"}, {.base = {2, 2, 2}}},
    {"linux", FAMILY_LINUX, "Shift+F7 (F19)", {"\x1b[33~"}, {.base = {16, 16, 16}}},
    {"linux", FAMILY_LINUX, "1 2 Home 9", {"1", "2", "\x1b[1~", "9"}, {.integ = {92, 0, 0}}},
    // Alt+Fn switches consoles: Esc before the key (within the escape timeout) is the way through.
    {"linux", FAMILY_LINUX, "Esc Shift+F7", {"\x1b\x1b[33~"}, {.base = {9, 9, 9}}},
    {"linux", FAMILY_LINUX, "Esc F10", {"\x1b\x1b[21~"}, {.quit = true}},

    // The Linux console with the kernel's built-in keymap: Shift+F1..F10 send F11..F20.
    {"linux", FAMILY_LINUX, "5 Shift+F8 (F18)", {"5", "\x1b[32~"}, {.base = {16, 16, 16}, .integ = {5, 0, 0}}, true},
    {"linux", FAMILY_LINUX, "Shift+F2 (F12) Shift+F10 (F20)", {"\x1b[24~", "\x1b[34~"}, {}, true},
    {"linux", FAMILY_LINUX, "Shift+F2 (F12) Shift+F7 Shift+F7 (F17)", {"\x1b[24~", "\x1b[31~", "\x1b[31~"},
     {.base = {16, 16, 16}}, true},
    {"linux", FAMILY_LINUX, "Esc Shift+F7 (Esc F17)", {"\x1b\x1b[31~"}, {.base = {9, 9, 9}}, true},

    // VTE (xfce4-terminal, GNOME Terminal; TERM xterm-256color).
    {"vte", FAMILY_XTERM, "Ctrl+F7", {"\x1b[18;5~"}, {.base = {11, 10, 10}}},
    {"vte", FAMILY_XTERM, "Alt+F7", {"\x1b[18;3~"}, {.base = {11, 11, 11}}},
    // Shift+F3 shares its bytes with a cursor position report for row 1, column 2.
    {"vte", FAMILY_XTERM, "7 Down Shift+F3", {"7", "\x1b[B", "\x1b[1;2R"}, {.integ = {7, 7, 0}, .line = OP_2}},
    {"vte", FAMILY_XTERM, "1 2 Home 9 (keypad mode)", {"1", "2", "\x1bOH", "9"}, {.integ = {92, 0, 0}}},
    {"vte", FAMILY_XTERM, "Esc F10", {"\x1b\x1b[21~"}, {.quit = true}},

    // st (TERM st-256color): Insert and Delete in its own forms; Delete is kitty's F1.
    {"st", FAMILY_ST, "1 2 Home Insert 9", {"1", "2", "\x1b[H", "\x1b[4h", "9"}, {.integ = {192, 0, 0}}},
    {"st", FAMILY_ST, "1 2 3 Home Delete", {"1", "2", "3", "\x1b[H", "\x1b[P"}, {.integ = {23, 0, 0}}},
    // Its Ctrl+Delete is an X10 mouse report's start elsewhere: nothing after it is lost.
    {"st", FAMILY_ST, "1 2 Ctrl+Delete 3", {"1", "2", "\x1b[M", "3"}, {.integ = {123, 0, 0}}},
    {"st", FAMILY_ST, "F1 (xterm's form) Esc F7", {"\x1bOP", "\x1b", "\x1b[18~"}, {.base = {11, 11, 11}}},

    // Esc, then Esc and a key together (a fast typist, tmux passing keys on
    // together) is Esc Esc and the key, however the bytes are split; a key
    // with the terminal's own Alt modifier stays itself.
    {"tmux", FAMILY_MULTIPLEXER, "Esc Esc 0 in one write", {"\x1b\x1b" "0"}, {.quit = true}},
    {"tmux", FAMILY_MULTIPLEXER, "Esc Esc 0, the last two together", {"\x1b", "\x1b" "0"}, {.quit = true}},
    {"tmux", FAMILY_MULTIPLEXER, "Esc Esc 0, the first two together", {"\x1b\x1b", "0"}, {.quit = true}},
    {"tmux", FAMILY_MULTIPLEXER, "Esc Esc 7 in one write: Alt-F7", {"\x1b\x1b" "7"}, {.base = {11, 11, 11}}},
    {"tmux", FAMILY_MULTIPLEXER, "Esc Esc Esc 7 in one write: Ctrl-F7", {"\x1b\x1b\x1b" "7"}, {.base = {11, 10, 10}}},
    {"tmux", FAMILY_MULTIPLEXER, "Esc Esc F7 in one write: Ctrl-F7", {"\x1b\x1b\x1b[18~"}, {.base = {11, 10, 10}}},
    {"tmux", FAMILY_MULTIPLEXER, "Esc Esc F10 in one write: Ctrl-F10", {"\x1b\x1b\x1b[21~"}, {}},
    {"tmux", FAMILY_MULTIPLEXER, "Esc Esc s 7 in one write", {"\x1b\x1bs7"}, {.base = {9, 9, 9}}},
    {"tmux", FAMILY_MULTIPLEXER, "Esc then Alt-F10", {"\x1b", "\x1b[21;3~"}, {.quit = true}},

    // alacritty (TERM alacritty): its keypad Enter sends LF.
    {"alacritty", FAMILY_XTERM, "2 + 3 keypad-Enter", {"2", "+", "3", "\n"},
     {.integ = {2, 3, 5}, .operation = ADD, .line = OP_2}},

    // mlterm (TERM xterm) tells Ctrl+M from Enter by itself: Ctrl+M multiplies.
    {"mlterm", FAMILY_XTERM, "2 Ctrl+M 3 =", {"2", "\x1b[109;5u", "3", "="},
     {.integ = {2, 3, 6}, .operation = MUL, .line = OP_2}},
};

// The bytes with ESC shown as \E and other controls in hex.
std::string Shown(std::string_view bytes) {
    std::string text;
    for (unsigned char b : bytes) {
        char hex[8];
        if (b == 0x1B) {
            text += "\\E";
        } else if (b < 0x20 || b >= 0x7F) {
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            text += hex;
        } else {
            text += static_cast<char>(b);
        }
    }
    return text;
}

// F1..F10 and Shift+F1..F10 in the kernel's built-in keymap, as a console gives them.
std::vector<FKEY_STRING> KernelKeymap() {
    const std::string_view strings[2][10] = {
        {"\x1b[[A", "\x1b[[B", "\x1b[[C", "\x1b[[D", "\x1b[[E", "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~"},
        {"\x1b[23~", "\x1b[24~", "\x1b[25~", "\x1b[26~", "\x1b[28~", "\x1b[29~", "\x1b[31~", "\x1b[32~", "\x1b[33~", "\x1b[34~"}};
    std::vector<FKEY_STRING> keymap;
    for (int shifted = 0; shifted < 2; ++shifted) {
        for (int n = 0; n < 10; ++n) {
            std::string_view bytes = strings[shifted][n];
            FKEY_STRING key{static_cast<uint8_t>(n), static_cast<uint8_t>(shifted ? FKEY_SHIFT : 0),
                            static_cast<uint8_t>(bytes.size()), {}};
            std::copy(bytes.begin(), bytes.end(), key.bytes.begin());
            keymap.push_back(key);
        }
    }
    return keymap;
}

// Decode the writes as the terminal backend does, each one after the escape
// timeout: every write must give keys and leave nothing open.
std::vector<TYPED_KEY> DecodeWrites(const REPLAY_ROW& row, std::string& problem) {
    const std::vector<std::string_view>& writes = row.writes;
    std::vector<TYPED_KEY> keys;
    const std::vector<FKEY_STRING> keymap = row.kernel_keymap ? KernelKeymap() : std::vector<FKEY_STRING>{};
    DECODER_PROFILE profile{row.utf8, row.family, keymap};
    KEY_DECODER decoder;
    for (std::string_view write : writes) {
        std::span<const uint8_t> rest(reinterpret_cast<const uint8_t*>(write.data()), write.size());
        for (;;) {
            DECODED d = DecodeKey(decoder, rest, ESC_TIMEOUT_MS, profile);
            rest = rest.subspan(static_cast<size_t>(d.consumed));
            if (d.status == DECODE_NONE) break;
            if (d.status != DECODE_KEY) {
                problem = "no key from " + Shown(write);
                return keys;
            }
            keys.push_back(TYPED_KEY{d.key, {}, d.after_esc});
        }
    }
    return keys;
}

TEST(ByteReplay, MeasuredTerminalBytesHaveTheirKeysEffects) {
    for (const REPLAY_ROW& row : REPLAY_ROWS) {
        SCOPED_TRACE(std::string(row.terminal) + ": " + row.keys);
        Harness h;
        std::string problem;
        for (const TYPED_KEY& typed : DecodeWrites(row, problem)) {
            if (typed.after_esc) h.backend.after_esc[static_cast<int>(h.backend.keys.size())] = *typed.after_esc;
            h.Press(typed.key);
        }
        EXPECT_EQ(problem, "");
        h.Run();
        const EFFECT& want = row.effect;
        EXPECT_EQ(h.Quit(), want.quit);
        if (want.quit) continue;
        for (int l = OP_1; l <= RES; ++l) {
            EXPECT_EQ(h.state.base[l], want.base[l]) << "base of line " << l;
            EXPECT_EQ(h.state.integ[l], want.integ[l]) << "integer part of line " << l;
        }
        EXPECT_EQ(h.state.operation, want.operation);
        EXPECT_EQ(h.state.line, want.line);
    }
}

}  // namespace
