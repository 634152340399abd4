// The input decoder: every terminal's bytes for the keys of the map, split reads,
// Esc against Esc-prefixed keys, replies, garbage and overlong sequences.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "number/state.h"
#include "term/keydecode.h"

void PrintTo(const PC_KEY& key, std::ostream* os) {
    *os << "{ch " << int(key.ch) << ", scan " << int(key.scan) << ", shift " << int(key.shift) << ", make "
        << int(key.make) << "}";
}

namespace {

constexpr uint8_t S = SHIFT_LEFT;
constexpr uint8_t C = SHIFT_CTRL;
constexpr uint8_t A = SHIFT_ALT;

constexpr PC_KEY Chr(int ch, uint8_t shift = 0, uint8_t make = 0) {
    return {static_cast<uint8_t>(ch), 0, shift, make};
}
constexpr PC_KEY Scan(int scan, uint8_t shift = 0) {
    return {0, static_cast<uint8_t>(scan), shift, static_cast<uint8_t>(scan)};
}
constexpr PC_KEY ENTER = Chr(13, 0, MAKE_ENTER);

std::span<const uint8_t> Bytes(std::string_view bytes) {
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The first result of bytes given to a fresh decoder in one call.
DECODED Decode(std::string_view bytes, bool timeout_expired, TERM_FAMILY family = FAMILY_XTERM, bool utf8 = true) {
    KEY_DECODER decoder;
    return DecodeKey(decoder, Bytes(bytes), timeout_expired ? ESC_TIMEOUT_MS : 0, DECODER_PROFILE{utf8, family});
}

// What a decoder made of bytes: its keys, drops and pastes in order; PARTIAL
// at the end when something is still open.
struct RESULT {
    int16_t status;
    PC_KEY key;
    std::string paste;
    bool paste_cut;
    bool operator==(const RESULT&) const = default;
};

RESULT KeyResult(PC_KEY key) { return {DECODE_KEY, key, "", false}; }
const RESULT DROP{DECODE_DROPPED, {}, "", false};
const RESULT OPEN{DECODE_PARTIAL, {}, "", false};

void PrintTo(const RESULT& r, std::ostream* os) {
    const char* names[] = {"NONE", "KEY", "PARTIAL", "DROPPED", "PASTE"};
    *os << names[r.status];
    if (r.status == DECODE_KEY) *os << " " << testing::PrintToString(r.key);
    if (r.status == DECODE_PASTE) *os << " \"" << r.paste << "\"" << (r.paste_cut ? " cut" : "");
}

// Feed bytes to decoder in one call after another until it has taken them
// all; then, with timeout_expired, tell it that the wait for more is over.
void Feed(KEY_DECODER& decoder, std::string_view bytes, bool timeout_expired, const DECODER_PROFILE& profile,
          std::vector<RESULT>& results) {
    std::span<const uint8_t> rest = Bytes(bytes);
    for (;;) {
        DECODED d = DecodeKey(decoder, rest, timeout_expired ? ESC_TIMEOUT_MS : 0, profile);
        ASSERT_LE(d.consumed, static_cast<int>(rest.size()));
        rest = rest.subspan(static_cast<size_t>(d.consumed));
        if (d.status == DECODE_NONE || d.status == DECODE_PARTIAL) {
            ASSERT_TRUE(rest.empty());
            return;
        }
        RESULT r{d.status, d.status == DECODE_KEY ? d.key : PC_KEY{}, std::string(d.paste), d.paste_cut};
        results.push_back(r);
    }
}

// The results of pieces given one after another to a fresh decoder, the wait
// for more over between them unless !wait_between, and after the last one
// when timeout_expired.
std::vector<RESULT> Results(std::initializer_list<std::string_view> pieces, bool timeout_expired,
                            TERM_FAMILY family = FAMILY_XTERM, bool wait_between = true) {
    DECODER_PROFILE profile{true, family};
    KEY_DECODER decoder;
    std::vector<RESULT> results;
    size_t i = 0;
    for (std::string_view piece : pieces) {
        bool last = ++i == pieces.size();
        Feed(decoder, piece, last ? timeout_expired : wait_between, profile, results);
    }
    if (decoder.state != STATE_GROUND) results.push_back(OPEN);
    return results;
}

std::vector<RESULT> Results(std::string_view bytes, bool timeout_expired, TERM_FAMILY family = FAMILY_XTERM) {
    return Results({bytes}, timeout_expired, family);
}

// The bytes with ESC shown as \E and other controls in hex, for failure messages.
std::string Shown(std::string_view bytes) {
    std::string text;
    for (unsigned char b : bytes) {
        if (b == 0x1B) {
            text += "\\E";
        } else if (b < 0x20 || b >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            text += hex;
        } else {
            text += static_cast<char>(b);
        }
    }
    return text;
}

struct KEY_ROW {
    std::string label;
    std::string_view bytes;
    PC_KEY key;
    TERM_FAMILY family = FAMILY_XTERM;
};

// ---- Function keys ----

// F1..F10 as a terminal sends them alone, with Shift, Ctrl, Alt, Ctrl+Shift and
// Alt+Shift; "" where it sends nothing.
struct FKEY_ROW {
    std::string_view terminal;
    TERM_FAMILY family;
    int n;  // 0 for F1
    std::array<std::string_view, 6> forms;
};
constexpr std::array<std::string_view, 6> FORM_NAMES = {"", "S-", "C-", "A-", "C-S-", "A-S-"};

PC_KEY FKeyIn(int n, int form) {
    switch (form) {
    case 0: return Scan(F1 + n);
    case 1: return Scan(sF1 + n, S);
    case 2: return Scan(cF1 + n, C);
    case 3: return Scan(aF1 + n, A);
    case 4: return Scan(cF1 + n, C | S);
    default: return Scan(aF1 + n, A | S);
    }
}

// xterm, VTE, tmux, GNU screen and kitty's legacy mode send the same bytes.
constexpr FKEY_ROW XTERM_FKEYS[] = {
    {"xterm", FAMILY_XTERM, 0, {"\x1bOP", "\x1b[1;2P", "\x1b[1;5P", "\x1b[1;3P", "\x1b[1;6P", "\x1b[1;4P"}},
    {"xterm", FAMILY_XTERM, 1, {"\x1bOQ", "\x1b[1;2Q", "\x1b[1;5Q", "\x1b[1;3Q", "\x1b[1;6Q", "\x1b[1;4Q"}},
    {"xterm", FAMILY_XTERM, 2, {"\x1bOR", "\x1b[1;2R", "\x1b[1;5R", "\x1b[1;3R", "\x1b[1;6R", "\x1b[1;4R"}},
    {"xterm", FAMILY_XTERM, 3, {"\x1bOS", "\x1b[1;2S", "\x1b[1;5S", "\x1b[1;3S", "\x1b[1;6S", "\x1b[1;4S"}},
    {"xterm", FAMILY_XTERM, 4, {"\x1b[15~", "\x1b[15;2~", "\x1b[15;5~", "\x1b[15;3~", "\x1b[15;6~", "\x1b[15;4~"}},
    {"xterm", FAMILY_XTERM, 5, {"\x1b[17~", "\x1b[17;2~", "\x1b[17;5~", "\x1b[17;3~", "\x1b[17;6~", "\x1b[17;4~"}},
    {"xterm", FAMILY_XTERM, 6, {"\x1b[18~", "\x1b[18;2~", "\x1b[18;5~", "\x1b[18;3~", "\x1b[18;6~", "\x1b[18;4~"}},
    {"xterm", FAMILY_XTERM, 7, {"\x1b[19~", "\x1b[19;2~", "\x1b[19;5~", "\x1b[19;3~", "\x1b[19;6~", "\x1b[19;4~"}},
    {"xterm", FAMILY_XTERM, 8, {"\x1b[20~", "\x1b[20;2~", "\x1b[20;5~", "\x1b[20;3~", "\x1b[20;6~", "\x1b[20;4~"}},
    {"xterm", FAMILY_XTERM, 9, {"\x1b[21~", "\x1b[21;2~", "\x1b[21;5~", "\x1b[21;3~", "\x1b[21;6~", "\x1b[21;4~"}},
};

// rxvt: Shift as F(n+10), '^' for Ctrl, ESC prefix for Alt.
constexpr FKEY_ROW RXVT_FKEYS[] = {
    {"rxvt", FAMILY_RXVT, 0, {"\x1b[11~", "\x1b[23~", "\x1b[11^", "\x1b\x1b[11~", "\x1b[23^", "\x1b\x1b[23~"}},
    {"rxvt", FAMILY_RXVT, 1, {"\x1b[12~", "\x1b[24~", "\x1b[12^", "\x1b\x1b[12~", "\x1b[24^", "\x1b\x1b[24~"}},
    {"rxvt", FAMILY_RXVT, 2, {"\x1b[13~", "\x1b[25~", "\x1b[13^", "\x1b\x1b[13~", "\x1b[25^", "\x1b\x1b[25~"}},
    {"rxvt", FAMILY_RXVT, 3, {"\x1b[14~", "\x1b[26~", "\x1b[14^", "\x1b\x1b[14~", "\x1b[26^", "\x1b\x1b[26~"}},
    {"rxvt", FAMILY_RXVT, 4, {"\x1b[15~", "\x1b[28~", "\x1b[15^", "\x1b\x1b[15~", "\x1b[28^", "\x1b\x1b[28~"}},
    {"rxvt", FAMILY_RXVT, 5, {"\x1b[17~", "\x1b[29~", "\x1b[17^", "\x1b\x1b[17~", "\x1b[29^", "\x1b\x1b[29~"}},
    {"rxvt", FAMILY_RXVT, 6, {"\x1b[18~", "\x1b[31~", "\x1b[18^", "\x1b\x1b[18~", "\x1b[31^", "\x1b\x1b[31~"}},
    {"rxvt", FAMILY_RXVT, 7, {"\x1b[19~", "\x1b[32~", "\x1b[19^", "\x1b\x1b[19~", "\x1b[32^", "\x1b\x1b[32~"}},
    {"rxvt", FAMILY_RXVT, 8, {"\x1b[20~", "\x1b[33~", "\x1b[20^", "\x1b\x1b[20~", "\x1b[33^", "\x1b\x1b[33~"}},
    {"rxvt", FAMILY_RXVT, 9, {"\x1b[21~", "\x1b[34~", "\x1b[21^", "\x1b\x1b[21~", "\x1b[34^", "\x1b\x1b[34~"}},
};

// The Linux console (Debian's keymap): Shift+F1..F8 as F13..F20, nothing for
// Ctrl; Alt switches consoles, so Alt comes as Esc typed before the key.
constexpr FKEY_ROW LINUX_FKEYS[] = {
    {"linux", FAMILY_LINUX, 0, {"\x1b[[A", "\x1b[25~", "", "\x1b\x1b[[A", "", ""}},
    {"linux", FAMILY_LINUX, 1, {"\x1b[[B", "\x1b[26~", "", "\x1b\x1b[[B", "", ""}},
    {"linux", FAMILY_LINUX, 2, {"\x1b[[C", "\x1b[28~", "", "\x1b\x1b[[C", "", ""}},
    {"linux", FAMILY_LINUX, 3, {"\x1b[[D", "\x1b[29~", "", "\x1b\x1b[[D", "", ""}},
    {"linux", FAMILY_LINUX, 4, {"\x1b[[E", "\x1b[31~", "", "\x1b\x1b[[E", "", ""}},
    {"linux", FAMILY_LINUX, 5, {"\x1b[17~", "\x1b[32~", "", "\x1b\x1b[17~", "", ""}},
    {"linux", FAMILY_LINUX, 6, {"\x1b[18~", "\x1b[33~", "", "\x1b\x1b[18~", "", ""}},
    {"linux", FAMILY_LINUX, 7, {"\x1b[19~", "\x1b[34~", "", "\x1b\x1b[19~", "", ""}},
    {"linux", FAMILY_LINUX, 8, {"\x1b[20~", "", "", "\x1b\x1b[20~", "", ""}},
    {"linux", FAMILY_LINUX, 9, {"\x1b[21~", "", "", "\x1b\x1b[21~", "", ""}},
};

// kitty after ESC [ > 1 u: F1..F4 lose their SS3 form.
constexpr FKEY_ROW KITTY_FKEYS[] = {
    {"kitty", FAMILY_XTERM, 0, {"\x1b[P", "\x1b[1;2P", "\x1b[1;5P", "\x1b[1;3P", "\x1b[1;6P", "\x1b[1;4P"}},
    {"kitty", FAMILY_XTERM, 1, {"\x1b[Q", "\x1b[1;2Q", "\x1b[1;5Q", "\x1b[1;3Q", "\x1b[1;6Q", "\x1b[1;4Q"}},
    {"kitty", FAMILY_XTERM, 2, {"\x1b[R", "\x1b[1;2R", "\x1b[1;5R", "\x1b[1;3R", "\x1b[1;6R", "\x1b[1;4R"}},
    {"kitty", FAMILY_XTERM, 3, {"\x1b[S", "\x1b[1;2S", "\x1b[1;5S", "\x1b[1;3S", "\x1b[1;6S", "\x1b[1;4S"}},
};

// ---- Cursor and editing keys ----

// A key alone, with Shift, Ctrl and Alt; "" where the terminal sends nothing.
struct NAV_ROW {
    std::string_view terminal;
    TERM_FAMILY family;
    int16_t key;
    uint8_t ctrl, alt;  // the PC's Ctrl and Alt codes of the key
    std::array<std::string_view, 4> forms;
};

constexpr NAV_ROW NAV_ROWS[] = {
    {"xterm", FAMILY_XTERM, Home, 119, 151, {"\x1b[H", "\x1b[1;2H", "\x1b[1;5H", "\x1b[1;3H"}},
    {"xterm", FAMILY_XTERM, UpArr, 141, 152, {"\x1b[A", "\x1b[1;2A", "\x1b[1;5A", "\x1b[1;3A"}},
    {"xterm", FAMILY_XTERM, PgUp, 132, 153, {"\x1b[5~", "\x1b[5;2~", "\x1b[5;5~", "\x1b[5;3~"}},
    {"xterm", FAMILY_XTERM, LtArr, 115, 155, {"\x1b[D", "\x1b[1;2D", "\x1b[1;5D", "\x1b[1;3D"}},
    {"xterm", FAMILY_XTERM, RtArr, 116, 157, {"\x1b[C", "\x1b[1;2C", "\x1b[1;5C", "\x1b[1;3C"}},
    {"xterm", FAMILY_XTERM, End, 117, 159, {"\x1b[F", "\x1b[1;2F", "\x1b[1;5F", "\x1b[1;3F"}},
    {"xterm", FAMILY_XTERM, DnArr, 145, 160, {"\x1b[B", "\x1b[1;2B", "\x1b[1;5B", "\x1b[1;3B"}},
    {"xterm", FAMILY_XTERM, PgDn, 118, 161, {"\x1b[6~", "\x1b[6;2~", "\x1b[6;5~", "\x1b[6;3~"}},
    {"xterm", FAMILY_XTERM, Ins, 146, 162, {"\x1b[2~", "\x1b[2;2~", "\x1b[2;5~", "\x1b[2;3~"}},
    {"xterm", FAMILY_XTERM, Del, 147, 163, {"\x1b[3~", "\x1b[3;2~", "\x1b[3;5~", "\x1b[3;3~"}},
    // After smkx: SS3 forms.
    {"xterm smkx", FAMILY_XTERM, Home, 119, 151, {"\x1bOH", "", "", ""}},
    {"xterm smkx", FAMILY_XTERM, End, 117, 159, {"\x1bOF", "", "", ""}},
    {"xterm smkx", FAMILY_XTERM, UpArr, 141, 152, {"\x1bOA", "", "", ""}},
    {"xterm smkx", FAMILY_XTERM, DnArr, 145, 160, {"\x1bOB", "", "", ""}},
    {"xterm smkx", FAMILY_XTERM, RtArr, 116, 157, {"\x1bOC", "", "", ""}},
    {"xterm smkx", FAMILY_XTERM, LtArr, 115, 155, {"\x1bOD", "", "", ""}},
    // tmux and GNU screen: VT220 Home and End, whatever TERM promises.
    {"tmux", FAMILY_XTERM, Home, 119, 151, {"\x1b[1~", "\x1b[1;2~", "\x1b[1;5~", "\x1b" "\x1b[1~"}},
    {"tmux", FAMILY_XTERM, End, 117, 159, {"\x1b[4~", "\x1b[4;2~", "\x1b[4;5~", "\x1b" "\x1b[4~"}},
    {"screen", FAMILY_XTERM, Home, 119, 151, {"\x1b[1~", "", "", "\x1b\x1b[1~"}},
    {"screen", FAMILY_XTERM, End, 117, 159, {"\x1b[4~", "", "", "\x1b\x1b[4~"}},
    {"screen smkx", FAMILY_XTERM, LtArr, 115, 155, {"\x1bOD", "", "", "\x1b\x1bOD"}},
    // rxvt: '$' for Shift, '^' for Ctrl, lower-case arrows, ESC prefix for Alt.
    {"rxvt", FAMILY_RXVT, Home, 119, 151, {"\x1b[7~", "\x1b[7$", "\x1b[7^", "\x1b\x1b[7~"}},
    {"rxvt", FAMILY_RXVT, End, 117, 159, {"\x1b[8~", "\x1b[8$", "\x1b[8^", "\x1b\x1b[8~"}},
    {"rxvt", FAMILY_RXVT, PgUp, 132, 153, {"\x1b[5~", "\x1b[5$", "\x1b[5^", "\x1b\x1b[5~"}},
    {"rxvt", FAMILY_RXVT, PgDn, 118, 161, {"\x1b[6~", "\x1b[6$", "\x1b[6^", "\x1b\x1b[6~"}},
    {"rxvt", FAMILY_RXVT, Ins, 146, 162, {"\x1b[2~", "\x1b[2$", "\x1b[2^", "\x1b\x1b[2~"}},
    {"rxvt", FAMILY_RXVT, Del, 147, 163, {"\x1b[3~", "\x1b[3$", "\x1b[3^", "\x1b\x1b[3~"}},
    {"rxvt", FAMILY_RXVT, UpArr, 141, 152, {"\x1b[A", "\x1b[a", "\x1bOa", "\x1b\x1b[A"}},
    {"rxvt", FAMILY_RXVT, DnArr, 145, 160, {"\x1b[B", "\x1b[b", "\x1bOb", "\x1b\x1b[B"}},
    {"rxvt", FAMILY_RXVT, RtArr, 116, 157, {"\x1b[C", "\x1b[c", "\x1bOc", "\x1b\x1b[C"}},
    {"rxvt", FAMILY_RXVT, LtArr, 115, 155, {"\x1b[D", "\x1b[d", "\x1bOd", "\x1b\x1b[D"}},
    // The Linux console: no modifiers; Alt as Esc typed before the key.
    {"linux", FAMILY_LINUX, Home, 119, 151, {"\x1b[1~", "", "", "\x1b\x1b[1~"}},
    {"linux", FAMILY_LINUX, End, 117, 159, {"\x1b[4~", "", "", "\x1b\x1b[4~"}},
    {"linux", FAMILY_LINUX, PgUp, 132, 153, {"\x1b[5~", "", "", "\x1b\x1b[5~"}},
    {"linux", FAMILY_LINUX, PgDn, 118, 161, {"\x1b[6~", "", "", "\x1b\x1b[6~"}},
    {"linux", FAMILY_LINUX, Ins, 146, 162, {"\x1b[2~", "", "", "\x1b\x1b[2~"}},
    {"linux", FAMILY_LINUX, Del, 147, 163, {"\x1b[3~", "", "", "\x1b\x1b[3~"}},
    {"linux", FAMILY_LINUX, UpArr, 141, 152, {"\x1b[A", "", "", "\x1b\x1b[A"}},
    {"linux", FAMILY_LINUX, DnArr, 145, 160, {"\x1b[B", "", "", "\x1b\x1b[B"}},
    {"linux", FAMILY_LINUX, RtArr, 116, 157, {"\x1b[C", "", "", "\x1b\x1b[C"}},
    {"linux", FAMILY_LINUX, LtArr, 115, 155, {"\x1b[D", "", "", "\x1b\x1b[D"}},
    // kitty's keypad cursor keys after ESC [ > 1 u.
    {"kitty keypad", FAMILY_XTERM, LtArr, 115, 155, {"\x1b[57417u", "\x1b[57417;2u", "\x1b[57417;5u", "\x1b[57417;3u"}},
    {"kitty keypad", FAMILY_XTERM, RtArr, 116, 157, {"\x1b[57418u", "\x1b[57418;2u", "\x1b[57418;5u", "\x1b[57418;3u"}},
    {"kitty keypad", FAMILY_XTERM, UpArr, 141, 152, {"\x1b[57419u", "\x1b[57419;2u", "\x1b[57419;5u", "\x1b[57419;3u"}},
    {"kitty keypad", FAMILY_XTERM, DnArr, 145, 160, {"\x1b[57420u", "\x1b[57420;2u", "\x1b[57420;5u", "\x1b[57420;3u"}},
    {"kitty keypad", FAMILY_XTERM, PgUp, 132, 153, {"\x1b[57421u", "", "", ""}},
    {"kitty keypad", FAMILY_XTERM, PgDn, 118, 161, {"\x1b[57422u", "", "", ""}},
    {"kitty keypad", FAMILY_XTERM, Home, 119, 151, {"\x1b[57423u", "", "", ""}},
    {"kitty keypad", FAMILY_XTERM, End, 117, 159, {"\x1b[57424u", "", "", ""}},
    {"kitty keypad", FAMILY_XTERM, Ins, 146, 162, {"\x1b[57425u", "", "", ""}},
    {"kitty keypad", FAMILY_XTERM, Del, 147, 163, {"\x1b[57426u", "", "", "\x1b[57426;3u"}},
    // st's own editing keys (TERM st*); the others as xterm's.
    {"st", FAMILY_ST, Del, 147, 163, {"\x1b[P", "\x1b[2K", "\x1b[M", ""}},
    {"st", FAMILY_ST, Ins, 146, 162, {"\x1b[4h", "\x1b[4l", "\x1b[L", ""}},
    {"st", FAMILY_ST, Home, 119, 151, {"\x1b[H", "\x1b[2J", "", ""}},
    {"st", FAMILY_ST, End, 117, 159, {"\x1b[4~", "\x1b[K", "\x1b[J", ""}},
    {"st", FAMILY_ST, PgUp, 132, 153, {"\x1b[5~", "\x1b[5;2~", "\x1b[5;5~", "\x1b[5;3~"}},
};

// ---- Character keys ----

const KEY_ROW CHAR_ROWS[] = {
    // Plain bytes, every terminal.
    {"Enter", "\r", ENTER},
    {"Backspace DEL", "\x7f", Chr(8)},
    {"Backspace ^H", "\x08", Chr(8)},
    {"Tab", "\t", Chr(9)},
    {"Ctrl-S in raw mode", "\x13", Chr(19)},
    {"Ctrl-C in raw mode", "\x03", Chr(3)},
    {"Ctrl-Space", std::string_view("\0", 1), Scan(3)},
    // xterm.
    {"xterm Alt-1 as 8-bit UTF-8 is plus-minus, not Alt-1", "\xc2\xb1", Chr(0xF1)},
    {"xterm Alt-1 with metaSendsEscape", "\x1b" "1", Scan(alt1, A)},
    {"xterm modifyOtherKeys C-m", "\x1b[27;5;109~", Chr(13, C, MAKE_M)},
    {"xterm modifyOtherKeys C-a", "\x1b[27;5;97~", Chr(1, C)},
    {"xterm modifyOtherKeys C-S-a", "\x1b[27;6;65~", Chr(1, C | S)},
    {"xterm modifyOtherKeys S-a", "\x1b[27;2;65~", Chr('A', S)},
    {"xterm modifyOtherKeys A-1", "\x1b[27;3;49~", Scan(alt1, A)},
    {"xterm modifyOtherKeys C-Enter", "\x1b[27;5;13~", Chr(13, C, MAKE_ENTER)},
    {"xterm formatOtherKeys C-m", "\x1b[109;5u", Chr(13, C, MAKE_M)},
    {"xterm S-Tab", "\x1b[Z", Scan(15, S)},
    {"xterm F11", "\x1b[23~", Scan(133)},
    {"xterm F12", "\x1b[24~", Scan(134)},
    {"xterm S-F12", "\x1b[24;2~", Scan(136, S)},
    {"linux F11", "\x1b[23~", Scan(133), FAMILY_LINUX},
    // tmux and GNU screen.
    {"tmux Alt-1", "\x1b" "1", Scan(alt1, A)},
    {"tmux inside xterm: Alt-1 as 8-bit UTF-8", "\xc2\xb1", Scan(alt1, A), FAMILY_MULTIPLEXER},
    {"tmux: other 8-bit Alt characters stay themselves", "\xc3\xa1", Chr(0xA0), FAMILY_MULTIPLEXER},
    {"tmux: Esc then plus-minus", "\x1b\xc2\xb1", Scan(alt1, A), FAMILY_MULTIPLEXER},
    {"tmux Esc then F10 glued into Alt-F10", "\x1b\x1b[21~", Scan(aF10, A)},
    {"tmux Esc then S-F7 glued", "\x1b\x1b[18;2~", Scan(aF7, A | S)},
    {"screen Esc then F5", "\x1b\x1b[15~", Scan(aF5, A)},
    {"screen Esc then Enter", "\x1b\r", Scan(28, A)},
    // LF (alacritty's keypad Enter, tmux's with Num Lock off) is Enter whatever TERM says;
    // a Ctrl-J told apart by modifyOtherKeys or kitty's protocol stays Ctrl-J (below).
    {"alacritty keypad Enter", "\n", ENTER},
    {"tmux keypad Enter", "\n", ENTER, FAMILY_MULTIPLEXER},
    {"linux LF", "\n", ENTER, FAMILY_LINUX},
    {"Alt-LF", "\x1b\n", Scan(28, A)},
    // st: its Delete is kitty's F1; its F1 and Ctrl-F1 are xterm's.
    {"st Delete", "\x1b[P", Scan(Del), FAMILY_ST},
    {"st F1", "\x1bOP", Scan(F1), FAMILY_ST},
    {"st Ctrl-F1", "\x1b[1;5P", Scan(cF1, C), FAMILY_ST},
    {"kitty F1 elsewhere", "\x1b[P", Scan(F1)},
    // mlterm tells Ctrl-M from Enter by itself.
    {"mlterm C-m", "\x1b[109;5u", Chr(13, C, MAKE_M)},
    // rxvt extras: '@' is Ctrl+Shift, '$' Shift on a VT220 number.
    {"rxvt C-S-F7 with @", "\x1b[18@", Scan(cF7, C | S), FAMILY_RXVT},
    {"rxvt S-F7 with $", "\x1b[18$", Scan(sF7, S), FAMILY_RXVT},
    {"rxvt S-F7 with $ on the shifted code", "\x1b[31$", Scan(sF7, S), FAMILY_RXVT},
    // Esc-prefixed Alt letters and digits: the PC's Alt codes.
    {"Alt-q", "\x1bq", Scan(16, A)},
    {"Alt-p", "\x1bp", Scan(25, A)},
    {"Alt-a", "\x1b" "a", Scan(30, A)},
    {"Alt-l", "\x1bl", Scan(38, A)},
    {"Alt-z", "\x1bz", Scan(44, A)},
    {"Alt-M", "\x1bM", Scan(50, A)},
    {"Alt-0", "\x1b" "0", Scan(129, A)},
    {"Alt-Backspace", "\x1b\x7f", Scan(14, A)},
    // kitty after ESC [ > 1 u.
    {"kitty Esc", "\x1b[27u", Chr(27)},
    {"kitty S-Enter", "\x1b[13;2u", Chr(13, S, MAKE_ENTER)},
    {"kitty C-Tab", "\x1b[9;5u", Chr(9, C)},
    {"kitty S-Tab", "\x1b[9;2u", Scan(15, S)},
    {"kitty C-Backspace", "\x1b[127;5u", Chr(8, C)},
    {"kitty C-m", "\x1b[109;5u", Chr(13, C, MAKE_M)},
    {"kitty C-a", "\x1b[97;5u", Chr(1, C)},
    {"kitty C-z", "\x1b[122;5u", Chr(26, C)},
    {"kitty C-S-a", "\x1b[97;6u", Chr(1, C | S)},
    {"kitty C-Space", "\x1b[32;5u", Scan(3, C)},
    {"kitty A-1", "\x1b[49;3u", Scan(alt1, A)},
    {"kitty A-S-1", "\x1b[49;4u", Scan(alt1, A | S)},
    {"kitty A-0", "\x1b[48;3u", Scan(129, A)},
    {"kitty A-q", "\x1b[113;3u", Scan(16, A)},
    {"kitty key repeat", "\x1b[97;5:2u", Chr(1, C)},
    {"kitty with Num Lock", "\x1b[57400;129u", Chr('1')},
    {"kitty e-acute", "\x1b[233u", Chr(0x82)},
    {"kitty KP 0", "\x1b[57399u", Chr('0')},
    {"kitty KP 1", "\x1b[57400u", Chr('1')},
    {"kitty KP 2", "\x1b[57401u", Chr('2')},
    {"kitty KP 3", "\x1b[57402u", Chr('3')},
    {"kitty KP 4", "\x1b[57403u", Chr('4')},
    {"kitty KP 5", "\x1b[57404u", Chr('5')},
    {"kitty KP 6", "\x1b[57405u", Chr('6')},
    {"kitty KP 7", "\x1b[57406u", Chr('7')},
    {"kitty KP 8", "\x1b[57407u", Chr('8')},
    {"kitty KP 9", "\x1b[57408u", Chr('9')},
    {"kitty KP point", "\x1b[57409u", Chr('.')},
    {"kitty KP divide", "\x1b[57410u", Chr('/')},
    {"kitty KP multiply", "\x1b[57411u", Chr('*')},
    {"kitty KP subtract", "\x1b[57412u", Chr('-')},
    {"kitty KP add", "\x1b[57413u", Chr('+')},
    {"kitty KP Enter", "\x1b[57414u", ENTER},
    {"kitty KP equal", "\x1b[57415u", Chr('=')},
    // Application keypad (rxvt after ESC =, any terminal that sends it).
    {"SS3 KP 0", "\x1bOp", Chr('0')},
    {"SS3 KP 1", "\x1bOq", Chr('1')},
    {"SS3 KP 2", "\x1bOr", Chr('2')},
    {"SS3 KP 3", "\x1bOs", Chr('3')},
    {"SS3 KP 4", "\x1bOt", Chr('4')},
    {"SS3 KP 5", "\x1bOu", Chr('5')},
    {"SS3 KP 6", "\x1bOv", Chr('6')},
    {"SS3 KP 7", "\x1bOw", Chr('7')},
    {"SS3 KP 8", "\x1bOx", Chr('8')},
    {"SS3 KP 9", "\x1bOy", Chr('9')},
    {"SS3 KP point", "\x1bOn", Chr('.')},
    {"SS3 KP add", "\x1bOk", Chr('+')},
    {"SS3 KP subtract", "\x1bOm", Chr('-')},
    {"SS3 KP multiply", "\x1bOj", Chr('*')},
    {"SS3 KP divide", "\x1bOo", Chr('/')},
    {"SS3 KP Enter", "\x1bOM", ENTER},
    {"SS3 KP equal", "\x1bOX", Chr('=')},
    {"SS3 modifier after SS3", "\x1bO5P", Scan(cF1, C)},
    // UTF-8: the code page 437 byte of the character.
    {"UTF-8 e-acute", "\xc3\xa9", Chr(0x82)},
    {"UTF-8 square root", "\xe2\x88\x9a", Chr(0xFB)},
    {"UTF-8 no-break space", "\xc2\xa0", Chr(0xFF)},
};

std::vector<KEY_ROW> AllKeyRows() {
    std::vector<KEY_ROW> rows;
    for (const auto* table : {&XTERM_FKEYS, &RXVT_FKEYS, &LINUX_FKEYS}) {
        for (const FKEY_ROW& row : *table) {
            for (int form = 0; form < 6; ++form) {
                if (row.forms[form].empty()) continue;
                std::string label = std::string(row.terminal) + " " + std::string(FORM_NAMES[form]) + "F" +
                                    std::to_string(row.n + 1);
                rows.push_back({label, row.forms[form], FKeyIn(row.n, form), row.family});
            }
        }
    }
    for (const FKEY_ROW& row : KITTY_FKEYS) {
        for (int form = 0; form < 6; ++form) {
            std::string label = "kitty " + std::string(FORM_NAMES[form]) + "F" + std::to_string(row.n + 1);
            rows.push_back({label, row.forms[form], FKeyIn(row.n, form), row.family});
        }
    }
    for (const NAV_ROW& row : NAV_ROWS) {
        const std::array<PC_KEY, 4> keys = {Scan(row.key), Scan(row.key, S), Scan(row.ctrl, C), Scan(row.alt, A)};
        for (int form = 0; form < 4; ++form) {
            if (row.forms[form].empty()) continue;
            std::string label = std::string(row.terminal) + " " + std::string(FORM_NAMES[form]) + KeyName(Scan(row.key));
            rows.push_back({label, row.forms[form], keys[form], row.family});
        }
    }
    for (const KEY_ROW& row : CHAR_ROWS) rows.push_back(row);
    return rows;
}

// Unknown sequences and terminal replies: each is dropped whole, and nothing after it.
struct DROP_ROW {
    std::string_view label;
    std::string_view bytes;
};
constexpr DROP_ROW DROP_ROWS[] = {
    {"DA1 reply", "\x1b[?62;22c"},
    {"DA2 reply", "\x1b[>41;379;0c"},
    {"kitty flags reply", "\x1b[?1u"},
    {"DECRPM reply", "\x1b[?1036;1$y"},
    {"focus in", "\x1b[I"},
    {"focus out", "\x1b[O"},
    {"X10 mouse", "\x1b[M !!"},
    {"SGR mouse press", "\x1b[<0;10;5M"},
    {"SGR mouse release", "\x1b[<0;10;5m"},
    {"cursor position report", "\x1b[12;40R"},
    {"OSC reply ended by BEL", "\x1b]11;rgb:0000/0000/0000\x07"},
    {"OSC reply ended by ST", "\x1b]11;rgb:ffff/ffff/ffff\x1b\\"},
    {"DCS reply", "\x1bP>|XTerm(379)\x1b\\"},
    {"APC reply", "\x1b_Gi=1;OK\x1b\\"},
    {"unknown VT220 number", "\x1b[99~"},
    {"VT220 number 27 alone", "\x1b[27~"},
    {"unknown final byte", "\x1b[5;5z"},
    {"keypad 5", "\x1b[E"},
    {"SS3 keypad 5", "\x1bOE"},
    {"intermediate byte", "\x1b[2 q"},
    {"private marker inside", "\x1b[1;?5A"},
    {"Super modifier", "\x1b[1;9A"},
    {"Meta modifier", "\x1b[15;33~"},
    {"kitty key release", "\x1b[97;1:3u"},
    {"kitty KP Begin", "\x1b[57427u"},
    {"code beyond Unicode", "\x1b[1114112u"},
    {"code without a CP437 glyph", "\x1b[8364u"},
    {"control code in CSI-u", "\x1b[1u"},
    {"Ctrl with a key that has no Ctrl byte", "\x1b[49;5u"},
    {"Ctrl+Alt+F5", "\x1b[15;7~"},
    {"Ctrl+Alt+F1", "\x1b[1;7P"},
    {"Ctrl+Alt+Del", "\x1b[3;7~"},
    {"Esc then C-F10", "\x1b\x1b[21;5~"},
    {"Esc then unknown sequence", "\x1b\x1b[99~"},
    {"Esc then Ctrl-A", "\x1b\x01"},
    {"Esc then a key without an Alt code", "\x1b!"},
    {"Linux [[ with another letter", "\x1b[[Z"},
    {"17 parameters", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17A"},
    {"20-digit VT220 number", "\x1b[99999999999999999999~"},
    {"20-digit CSI-u code", "\x1b[99999999999999999999;5u"},
    {"20-digit modifier", "\x1b[1;99999999999999999999A"},
    {"20-digit event type", "\x1b[97;5:99999999999999999999u"},
    {"UTF-8 without a CP437 glyph", "\xe2\x82\xac"},
    {"UTF-8 emoji", "\xf0\x9f\x98\x80"},
};

TEST(KeyDecode, EveryTerminalSequenceGivesItsKeyAndNothingMore) {
    for (const KEY_ROW& row : AllKeyRows()) {
        std::string buffer = std::string(row.bytes) + "7";
        for (bool timeout : {false, true}) {
            DECODED d = Decode(buffer, timeout, row.family);
            std::string where = row.label + " (" + Shown(row.bytes) + ")" + (timeout ? " after the timeout" : "");
            EXPECT_EQ(d.status, DECODE_KEY) << where;
            EXPECT_EQ(d.consumed, static_cast<int>(row.bytes.size())) << where;
            EXPECT_EQ(d.key, row.key) << where;
        }
    }
}

TEST(KeyDecode, RepliesAndUnknownSequencesAreDroppedWhole) {
    for (const DROP_ROW& row : DROP_ROWS) {
        std::string buffer = std::string(row.bytes) + "7";
        DECODED d = Decode(buffer, false);
        std::string where = std::string(row.label) + " (" + Shown(row.bytes) + ")";
        EXPECT_EQ(d.status, DECODE_DROPPED) << where;
        EXPECT_EQ(d.consumed, static_cast<int>(row.bytes.size())) << where;
    }
}

// A key split across reads: every prefix is taken and waits; a wait between
// the pieces ends only a lone ESC, which is then the Esc key.
TEST(KeyDecode, EveryPrefixOfASequenceIsPartial) {
    std::vector<KEY_ROW> rows = AllKeyRows();
    for (const DROP_ROW& row : DROP_ROWS) rows.push_back({std::string(row.label), row.bytes, {}});
    for (const KEY_ROW& row : rows) {
        bool dropped = row.key == PC_KEY{};
        std::vector<RESULT> whole = Results(row.bytes, false, row.family);
        ASSERT_EQ(whole, std::vector<RESULT>{dropped ? DROP : KeyResult(row.key)}) << row.label;
        for (size_t length = 1; length < row.bytes.size(); ++length) {
            std::string_view prefix = row.bytes.substr(0, length);
            std::string where = row.label + " prefix " + Shown(prefix);
            DECODED waiting = Decode(prefix, false, row.family);
            EXPECT_EQ(waiting.status, DECODE_PARTIAL) << where;
            EXPECT_EQ(waiting.consumed, static_cast<int>(length)) << where;
            if (prefix == "\x1b" || prefix == "\x1b\x1b") continue;
            EXPECT_EQ(Results({prefix, row.bytes.substr(length)}, false, row.family), whole) << where;
        }
    }
}

TEST(KeyDecode, PlainBytesAreThemselves) {
    for (int b = 1; b < 0x7F; ++b) {
        if (b == 0x1B) continue;
        PC_KEY expected = b == '\r' || b == '\n' ? ENTER : Chr(b);
        std::string bytes(1, static_cast<char>(b));
        DECODED d = Decode(bytes, false);
        EXPECT_EQ(d.status, DECODE_KEY) << "byte " << b;
        EXPECT_EQ(d.consumed, 1) << "byte " << b;
        EXPECT_EQ(d.key, expected) << "byte " << b;
    }
    for (int b = 0x80; b < 0x100; ++b) {
        std::string bytes(1, static_cast<char>(b));
        DECODED d = Decode(bytes + "\xa9", false, FAMILY_XTERM, false);
        EXPECT_EQ(d.status, DECODE_KEY) << "byte " << b << " without UTF-8";
        EXPECT_EQ(d.consumed, 1) << "byte " << b << " without UTF-8";
        EXPECT_EQ(d.key, Chr(b)) << "byte " << b << " without UTF-8";
    }
}

// xterm's modifyOtherKeys and kitty re-encode Ctrl+letters; they come back as bytes 1..26.
TEST(KeyDecode, CtrlLettersComeBackAsControlBytes) {
    for (int letter = 'a'; letter <= 'z'; ++letter) {
        PC_KEY expected = letter == 'm' ? Chr(13, C, MAKE_M) : Chr(letter - 'a' + 1, C);
        for (int code : {letter, letter - 32}) {
            for (const std::string& bytes : {"\x1b[" + std::to_string(code) + ";5u",
                                             "\x1b[27;5;" + std::to_string(code) + "~"}) {
                DECODED d = Decode(bytes, false);
                EXPECT_EQ(d.status, DECODE_KEY) << Shown(bytes);
                EXPECT_EQ(d.key, expected) << Shown(bytes);
            }
        }
    }
}

TEST(KeyDecode, AltDigitsAreTheAltNumberRow) {
    const std::string digits = "1234567890";
    for (int i = 0; i < 10; ++i) {
        PC_KEY expected = Scan(alt1 + i, A);
        for (const std::string& bytes : {"\x1b" + digits.substr(i, 1), "\x1b[" + std::to_string(digits[i]) + ";3u"}) {
            DECODED d = Decode(bytes, false);
            EXPECT_EQ(d.status, DECODE_KEY) << Shown(bytes);
            EXPECT_EQ(d.key, expected) << Shown(bytes);
        }
    }
}

TEST(KeyDecode, LoneEscWaitsForTheTimeout) {
    EXPECT_EQ(Decode("\x1b", false).status, DECODE_PARTIAL);
    DECODED esc = Decode("\x1b", true);
    EXPECT_EQ(esc.status, DECODE_KEY);
    EXPECT_EQ(esc.consumed, 1);
    EXPECT_EQ(esc.key, Chr(27));
    // Esc, then F10 within the timeout: Alt-F10 where the desktop takes the chord.
    DECODED quit = Decode("\x1b\x1b[21~", false);
    EXPECT_EQ(quit.key, Scan(aF10, A));
}

// A key made Alt by an ESC byte before it carries the key without that Alt,
// for the Esc prefix; one the terminal sends with its own Alt modifier does
// not. In one read or split, the keys are the same.
TEST(KeyDecode, AltFromAnEscByteCarriesTheKeyWithoutIt) {
    struct ROW {
        std::vector<std::string_view> reads;
        std::vector<PC_KEY> keys;
        std::vector<std::optional<PC_KEY>> after_esc;
    };
    const std::optional<PC_KEY> none;
    const ROW rows[] = {
        {{"\x1b\x1b" "0"}, {Chr(27), Scan(alt1 + 9, A)}, {none, Chr('0')}},
        {{"\x1b", "\x1b" "0"}, {Chr(27), Scan(alt1 + 9, A)}, {none, Chr('0')}},
        {{"\x1b\x1b", "0"}, {Chr(27), Chr(27), Chr('0')}, {none, none, none}},
        {{"\x1b\x1b\x1b[21~"}, {Chr(27), Scan(aF10, A)}, {none, Scan(F10)}},
        {{"\x1b", "\x1b\x1b[21~"}, {Chr(27), Scan(aF10, A)}, {none, Scan(F10)}},
        {{"\x1b[21;3~"}, {Scan(aF10, A)}, {none}},
        {{"\x1b\x1b[21;3~"}, {Scan(aF10, A)}, {none}},
        {{"\x1bs"}, {Scan(31, A)}, {Chr('s')}},
        {{"\x1b\x1b[19;2~"}, {Scan(aF8, S | A)}, {Scan(sF8, S)}},
    };
    DECODER_PROFILE profile{true, FAMILY_XTERM};
    for (const ROW& row : rows) {
        KEY_DECODER decoder;
        std::vector<PC_KEY> keys;
        std::vector<std::optional<PC_KEY>> after_esc;
        std::string where;
        for (std::string_view read : row.reads) {
            where += Shown(read) + " | ";
            std::span<const uint8_t> rest = Bytes(read);
            for (;;) {
                DECODED d = DecodeKey(decoder, rest, ESC_TIMEOUT_MS, profile);
                rest = rest.subspan(static_cast<size_t>(d.consumed));
                if (d.status != DECODE_KEY) break;
                keys.push_back(d.key);
                after_esc.push_back(d.after_esc);
            }
        }
        EXPECT_EQ(keys, row.keys) << where;
        EXPECT_EQ(after_esc, row.after_esc) << where;
    }
}

// ESC ESC: Alt with a sequence after the second ESC; otherwise the first is a lone Esc.
TEST(KeyDecode, EscEscIsAltOnlyBeforeASequence) {
    struct ROW {
        std::string_view bytes;
        bool timeout;
        std::vector<RESULT> results;
    };
    const RESULT esc = KeyResult(Chr(27));
    const ROW rows[] = {
        {"\x1b\x1b", false, {OPEN}},
        {"\x1b\x1b", true, {esc, esc}},
        {"\x1b\x1b[", false, {OPEN}},
        {"\x1b\x1b[", true, {OPEN}},
        {"\x1b\x1b[1;", true, {OPEN}},
        {"\x1b\x1bq", false, {esc, KeyResult(Scan(16, A))}},
        {"\x1b\x1b\x1b[A", false, {esc, KeyResult(Scan(152, A))}},
        {"\x1b\x1b[A", false, {KeyResult(Scan(152, A))}},
        {"\x1b\x1bOP", false, {KeyResult(Scan(aF1, A))}},
        {"\x1b\x1b]0;x\x07", false, {esc, DROP}},
    };
    for (const ROW& row : rows) {
        std::string where = Shown(row.bytes) + (row.timeout ? " after the timeout" : "");
        EXPECT_EQ(Results(row.bytes, row.timeout), row.results) << where;
    }
}

// The timeout ends a lone Esc and nothing else: a sequence, string or
// character whose bytes stop for a while still ends as it would have.
TEST(KeyDecode, TimeoutEndsOnlyALoneEsc) {
    struct ROW {
        std::string_view bytes, rest;
        RESULT result;
    };
    const ROW rows[] = {
        {"\x1b[", "A", KeyResult(Scan(UpArr))},
        {"\x1bO", "P", KeyResult(Scan(F1))},
        {"\x1bP", "1$r0m\x1b\\", DROP},
        {"\x1b]", "0;t\x07", DROP},
        {"\x1b[1;5", "A", KeyResult(Scan(141, C))},
        {"\x1b[[", "A", KeyResult(Scan(F1))},
        {"\x1b[M !", "!", DROP},
        {"\x1b]0;title", "\x07", DROP},
        {"\x1b]0;title\x1b", "\\", DROP},
        {"\xe2\x88", "\x9a", KeyResult(Chr(0xFB))},
        {"\x1b\xc3", "\xa9", DROP},
    };
    for (const ROW& row : rows) {
        EXPECT_EQ(Results(row.bytes, true), std::vector<RESULT>{OPEN}) << Shown(row.bytes);
        std::vector<RESULT> expected = {row.result, KeyResult(Chr('7'))};
        EXPECT_EQ(Results({row.bytes, std::string(row.rest) + "7"}, true), expected) << Shown(row.bytes);
    }
}

// A byte that cannot belong to the sequence ends it: the sequence is dropped and
// the byte starts the next key.
TEST(KeyDecode, BrokenSequencesAreDroppedUpToTheBreak) {
    struct ROW {
        std::string_view bytes;
        int consumed;  // by the drop; an ESC that breaks a string is taken with it
        PC_KEY next;
    };
    const ROW rows[] = {
        {"\x1b[12\r", 4, ENTER},
        {"\x1b[1;5\x1b[A", 5, Scan(UpArr)},
        {"\x1bO5\t", 3, Chr(9)},
        {"\x1b]0;title\x1b[A", 10, Scan(UpArr)},
        {"\x1b[[\x7f", 3, Chr(8)},
        {"\xc3" "A", 1, Chr('A')},
        {"\xed\xa0\x80", 1, {}},  // a UTF-16 surrogate: each byte dropped alone
        {"\xc0\x80", 1, {}},      // overlong NUL
    };
    for (const ROW& row : rows) {
        DECODED d = Decode(row.bytes, false);
        EXPECT_EQ(d.status, DECODE_DROPPED) << Shown(row.bytes);
        EXPECT_EQ(d.consumed, row.consumed) << Shown(row.bytes);
        std::vector<RESULT> results = Results(row.bytes, true);
        ASSERT_GE(results.size(), 2u) << Shown(row.bytes);
        EXPECT_EQ(results[0], DROP) << Shown(row.bytes);
        EXPECT_EQ(results[1], row.next == PC_KEY{} ? DROP : KeyResult(row.next)) << Shown(row.bytes);
    }
}

std::string Repeat(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Sequences and strings of any length, and pastes, as a hostile or broken
// terminal might send them; each is followed by a 7 that must come through.
struct HOSTILE_ROW {
    std::string label;
    std::string bytes;
    RESULT result;
};

std::vector<HOSTILE_ROW> HostileRows() {
    const std::string text5000 = Repeat("A", 5000);
    const std::string text300 = Repeat("A", 300);
    RESULT cut_paste{DECODE_PASTE, {}, Repeat("1;", PASTE_KEPT / 2), true};
    return {
        {"CSI with 999 parameters", "\x1b[" + Repeat("1;", 999) + "1~", DROP},
        {"CSI with 999 parameters and a key's final", "\x1b[" + Repeat("1;", 999) + "A", DROP},
        {"CSI with a 300-digit parameter", "\x1b[" + Repeat("9", 300) + "~", DROP},
        {"CSI with 300 intermediate bytes", "\x1b[1" + Repeat(" ", 300) + "q", DROP},
        {"private CSI with 200 parameters", "\x1b[?" + Repeat("1;", 200) + "h", DROP},
        {"Alt-prefixed CSI with 999 parameters", "\x1b\x1b[" + Repeat("1;", 999) + "1~", DROP},
        {"SS3 with 200 parameters", "\x1bO" + Repeat("1;", 200) + "P", DROP},
        {"5000-byte OSC ended by BEL", "\x1b]" + text5000 + "\x07", DROP},
        {"5000-byte OSC ended by ST", "\x1b]0;" + text5000 + "\x1b\\", DROP},
        {"5000-byte DCS", "\x1bP" + text5000 + "\x1b\\", DROP},
        {"APC", "\x1b_" + text300 + "\x1b\\", DROP},
        {"PM", "\x1b^" + text300 + "\x07", DROP},
        {"SOS", "\x1bX" + text300 + "\x1b\\", DROP},
        {"OSC holding digits, Enter and Tab", "\x1b]0;" + Repeat("12\r\t\x7f", 100) + "\x07", DROP},
        {"DCS holding bytes of a key", "\x1bP[A\x9b" + Repeat("1;", 200) + "A\x1b\\", DROP},
        {"X10 mouse report", "\x1b[M\xff\x1b[", DROP},
        {"paste of 2000 bytes", "\x1b[200~" + Repeat("1;", 1000) + "\x1b[201~", cut_paste},
        {"paste holding sequences", "\x1b[200~\x1b[A\x1b]0;x\x07\x1b[201\x1b[20~\x1b[201~",
         {DECODE_PASTE, {}, "\x1b[A\x1b]0;x\x07\x1b[201\x1b[20~", false}},
    };
}

// However a hostile stream is split, and whether the wait runs out between
// the pieces or not, it gives no key: only its one result, then the 7.
// (Right after a lone ESC the wait makes that ESC the Esc key; those splits
// are only tried without it.)
TEST(KeyDecode, HostileStreamsGiveNoKeyHoweverSplit) {
    for (const HOSTILE_ROW& row : HostileRows()) {
        const std::string bytes = row.bytes + "7";
        const std::vector<RESULT> expected = {row.result, KeyResult(Chr('7'))};
        ASSERT_EQ(Results(bytes, true), expected) << row.label;
        std::string_view all = bytes;
        for (size_t offset = 1; offset < row.bytes.size(); ++offset) {
            std::string_view prefix = all.substr(0, offset);
            std::string where = row.label + ", split at " + std::to_string(offset);
            ASSERT_EQ(Results({prefix, all.substr(offset)}, true, FAMILY_XTERM, false), expected) << where;
            if (prefix == "\x1b" || prefix == "\x1b\x1b") continue;
            ASSERT_EQ(Results({prefix, all.substr(offset)}, true), expected) << where << " after a wait";
        }
    }
}

// A bracketed paste is one result, whatever it holds: its text, or the first
// PASTE_KEPT bytes of it and the note that there was more.
TEST(KeyDecode, PastesAreOneResult) {
    struct ROW {
        std::string_view bytes;
        RESULT result;
    };
    const ROW rows[] = {
        {"\x1b[200~-12.5\x1b[201~", {DECODE_PASTE, {}, "-12.5", false}},
        {"\x1b[200~\x1b[201~", {DECODE_PASTE, {}, "", false}},
        {"\x1b[200~ ff\r\n\x1b[201~", {DECODE_PASTE, {}, " ff\r\n", false}},
        {"\x1b[200~\x1b\x1b[201~", {DECODE_PASTE, {}, "\x1b", false}},
        {"\x1b\x1b[200~1\x1b[201~", {DECODE_PASTE, {}, "1", false}},
    };
    for (const ROW& row : rows) {
        EXPECT_EQ(Results(std::string(row.bytes) + "7", false), (std::vector<RESULT>{row.result, KeyResult(Chr('7'))}))
            << Shown(row.bytes);
    }
    const std::string exact = Repeat("z", PASTE_KEPT);
    EXPECT_EQ(Results("\x1b[200~" + exact + "\x1b[201~", false),
              std::vector<RESULT>{(RESULT{DECODE_PASTE, {}, exact, false})});
    EXPECT_EQ(Results("\x1b[200~" + exact + "!\x1b[201~", false),
              std::vector<RESULT>{(RESULT{DECODE_PASTE, {}, exact, true})});
    // Blanks that do not fit are dropped where trimming would drop them: the
    // text is cut only when it is longer than that once trimmed.
    const std::string blanks = Repeat(" ", 127);
    EXPECT_EQ(Results("\x1b[200~" + blanks + "4  \x1b[201~", false),
              std::vector<RESULT>{(RESULT{DECODE_PASTE, {}, "4  ", false})});
    EXPECT_EQ(Results("\x1b[200~\t3" + blanks + "\x1b[201~", false),
              std::vector<RESULT>{(RESULT{DECODE_PASTE, {}, "\t3" + Repeat(" ", PASTE_KEPT - 2), false})});
    EXPECT_EQ(Results("\x1b[200~" + blanks + exact + "\x1b[201~", false),
              std::vector<RESULT>{(RESULT{DECODE_PASTE, {}, exact, false})});
    EXPECT_EQ(Results("\x1b[200~3" + blanks + "4\x1b[201~", false),
              std::vector<RESULT>{(RESULT{DECODE_PASTE, {}, "3" + Repeat(" ", PASTE_KEPT - 1), true})});
    // Only the closing sequence ends a paste: not the Esc wait, not an Esc.
    EXPECT_EQ(Results({"\x1b[200~12", "\x1b", "34"}, true), std::vector<RESULT>{OPEN});
    // The end marker alone is an unknown sequence.
    EXPECT_EQ(Results("\x1b[201~", false), std::vector<RESULT>{DROP});
}

// A paste or string that has had no byte for STRING_TIMEOUT_MS ends there:
// the paste as cut (so refused as a number), the string dropped; a shorter
// quiet ends nothing, and the quit key after it is a key again.
TEST(KeyDecode, PastesAndStringsEndAfterTheirQuiet) {
    struct ROW {
        std::string_view bytes;
        RESULT ended;
    };
    const ROW rows[] = {
        {"\x1b[200~12", {DECODE_PASTE, {}, "12", true}},
        {"\x1b[200~", {DECODE_PASTE, {}, "", true}},
        {"\x1b[200~7\x1b[20", {DECODE_PASTE, {}, "7\x1b[20", true}},  // a false start of the end is text
        {"\x1bP1$r0m", DROP},
        {"\x1b]11;rgb:0000/", DROP},
        {"\x1b_Gi=1", DROP},
        {"\x1b^x", DROP},
        {"\x1bXy", DROP},
        {"\x1b]0;t\x1b", DROP},  // an ESC in the string that no byte follows
    };
    const DECODER_PROFILE profile{true, FAMILY_XTERM};
    auto result = [](const DECODED& d) {
        return RESULT{d.status, d.status == DECODE_KEY ? d.key : PC_KEY{}, std::string(d.paste), d.paste_cut};
    };
    for (const ROW& row : rows) {
        KEY_DECODER decoder;
        DECODED d = DecodeKey(decoder, Bytes(row.bytes), 0, profile);
        EXPECT_EQ(d.status, DECODE_PARTIAL) << Shown(row.bytes);
        EXPECT_EQ(DecoderQuietLimitMs(decoder), STRING_TIMEOUT_MS) << Shown(row.bytes);
        EXPECT_EQ(result(DecodeKey(decoder, {}, STRING_TIMEOUT_MS - 1, profile)), OPEN) << Shown(row.bytes);
        EXPECT_EQ(result(DecodeKey(decoder, {}, STRING_TIMEOUT_MS, profile)), row.ended) << Shown(row.bytes);
        EXPECT_EQ(result(DecodeKey(decoder, Bytes("\x1b[21;3~"), 0, profile)), KeyResult(Scan(aF10, A)))
            << Shown(row.bytes);
    }
    // Nothing else ends on quiet but a lone Esc.
    for (std::string_view open : {"\x1b[2", "\x1b[[", "\xc3", "\x1b[M1"}) {
        KEY_DECODER decoder;
        DecodeKey(decoder, Bytes(open), 0, profile);
        EXPECT_EQ(DecoderQuietLimitMs(decoder), -1) << Shown(open);
        EXPECT_EQ(result(DecodeKey(decoder, {}, 60 * STRING_TIMEOUT_MS, profile)), OPEN) << Shown(open);
    }
}

TEST(KeyDecode, HighFunctionKeyNumbersDependOnTheFamily) {
    struct ROW {
        std::string_view bytes;
        TERM_FAMILY family;
        PC_KEY key;
    };
    const ROW rows[] = {
        {"\x1b[23~", FAMILY_RXVT, Scan(sF1, S)},  {"\x1b[23~", FAMILY_XTERM, Scan(133)},
        {"\x1b[25~", FAMILY_RXVT, Scan(sF3, S)},  {"\x1b[25~", FAMILY_XTERM, Scan(sF1, S)},
        {"\x1b[25~", FAMILY_LINUX, Scan(sF1, S)}, {"\x1b[34~", FAMILY_RXVT, Scan(sF10, S)},
        {"\x1b[34~", FAMILY_LINUX, Scan(sF8, S)}, {"\x1b[25;5~", FAMILY_XTERM, Scan(cF1, C | S)},
    };
    for (const ROW& row : rows) {
        DECODED d = Decode(row.bytes, false, row.family);
        EXPECT_EQ(d.key, row.key) << Shown(row.bytes) << " in family " << row.family;
    }
}

// ---- The Linux console's keymap, read at start-up ----

FKEY_STRING KeymapEntry(int n, uint8_t mods, std::string_view bytes) {
    FKEY_STRING entry{static_cast<uint8_t>(n), mods, static_cast<uint8_t>(bytes.size()), {}};
    std::copy(bytes.begin(), bytes.end(), entry.bytes.begin());
    return entry;
}

constexpr std::array<std::string_view, 10> CONSOLE_FKEYS = {
    "\x1b[[A", "\x1b[[B", "\x1b[[C", "\x1b[[D", "\x1b[[E", "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~"};
// Shift+F1..F10: the kernel's built-in keymap sends F11..F20; Debian's
// console-setup keymap F13..F20, and F21 and F22, which have no string.
constexpr std::array<std::string_view, 10> KERNEL_SHIFT_FKEYS = {
    "\x1b[23~", "\x1b[24~", "\x1b[25~", "\x1b[26~", "\x1b[28~", "\x1b[29~", "\x1b[31~", "\x1b[32~", "\x1b[33~", "\x1b[34~"};
constexpr std::array<std::string_view, 10> CONSOLE_SETUP_SHIFT_FKEYS = {
    "\x1b[25~", "\x1b[26~", "\x1b[28~", "\x1b[29~", "\x1b[31~", "\x1b[32~", "\x1b[33~", "\x1b[34~", "", ""};

// The table the console's keymap gives: F1..F10 alone and with Shift (Ctrl
// sends the same bytes or nothing, Alt switches consoles).
std::vector<FKEY_STRING> ConsoleKeymap(const std::array<std::string_view, 10>& shifted) {
    std::vector<FKEY_STRING> keymap;
    for (int n = 0; n < 10; ++n) keymap.push_back(KeymapEntry(n, 0, CONSOLE_FKEYS[static_cast<size_t>(n)]));
    for (int n = 0; n < 10; ++n) {
        if (!shifted[static_cast<size_t>(n)].empty()) {
            keymap.push_back(KeymapEntry(n, FKEY_SHIFT, shifted[static_cast<size_t>(n)]));
        }
    }
    return keymap;
}

// The results of bytes given to a fresh decoder all at once, and byte by byte.
std::pair<std::vector<RESULT>, std::vector<RESULT>> WholeAndSplit(std::string_view bytes,
                                                                  const DECODER_PROFILE& profile) {
    std::pair<std::vector<RESULT>, std::vector<RESULT>> results;
    KEY_DECODER whole;
    Feed(whole, bytes, false, profile, results.first);
    KEY_DECODER split;
    for (char b : bytes) Feed(split, std::string_view(&b, 1), false, profile, results.second);
    return results;
}

TEST(KeyDecode, TheConsoleKeymapSaysWhichFunctionKeyASequenceIs) {
    for (const auto* shifted : {&KERNEL_SHIFT_FKEYS, &CONSOLE_SETUP_SHIFT_FKEYS}) {
        std::vector<FKEY_STRING> keymap = ConsoleKeymap(*shifted);
        DECODER_PROFILE profile{true, FAMILY_LINUX, keymap};
        for (int n = 0; n < 10; ++n) {
            std::string_view plain = CONSOLE_FKEYS[static_cast<size_t>(n)];
            std::string_view shift = (*shifted)[static_cast<size_t>(n)];
            // Alone, with Shift, and after an Esc typed first: Alt, as the console's own Alt switches consoles.
            std::vector<std::pair<std::string, PC_KEY>> cases = {{std::string(plain), FKeyIn(n, 0)},
                                                                 {"\x1b" + std::string(plain), FKeyIn(n, 3)}};
            if (!shift.empty()) {
                cases.push_back({std::string(shift), FKeyIn(n, 1)});
                cases.push_back({"\x1b" + std::string(shift), FKeyIn(n, 5)});
            }
            for (const auto& [bytes, key] : cases) {
                auto [whole, split] = WholeAndSplit(bytes, profile);
                EXPECT_EQ(whole, std::vector<RESULT>{KeyResult(key)}) << Shown(bytes);
                EXPECT_EQ(split, whole) << Shown(bytes) << " byte by byte";
            }
        }
    }
}

TEST(KeyDecode, SequencesOutsideTheConsoleKeymapKeepTheirMeaning) {
    std::vector<FKEY_STRING> keymap = ConsoleKeymap(CONSOLE_SETUP_SHIFT_FKEYS);
    DECODER_PROFILE profile{true, FAMILY_LINUX, keymap};
    // F11 and F12, Insert, Home, xterm's Shift-F5 and an unknown number.
    for (std::string_view bytes : {"\x1b[23~", "\x1b[24~", "\x1b[2~", "\x1b[1~", "\x1b[15;2~", "\x1b[99~", "\x1b[[F"}) {
        EXPECT_EQ(WholeAndSplit(bytes, profile).first, Results(bytes, false, FAMILY_LINUX)) << Shown(bytes);
    }
    // A keymap that moves a string to another key moves the key with it.
    std::vector<FKEY_STRING> moved = {KeymapEntry(9, 0, "\x1b[[A"), KeymapEntry(0, FKEY_CTRL, "\x1b[17~")};
    DECODER_PROFILE moved_profile{true, FAMILY_LINUX, moved};
    EXPECT_EQ(WholeAndSplit("\x1b[[A", moved_profile).first, std::vector<RESULT>{KeyResult(Scan(F10))});
    EXPECT_EQ(WholeAndSplit("\x1b[17~", moved_profile).first, std::vector<RESULT>{KeyResult(Scan(cF1, C))});
}

TEST(KeyDecode, ABufferOfKeysDecodesInOrder) {
    const std::string bytes = "12\x1b[A\x1bOP+\x1b[15;2~\x1b]0;t\x07\x1b\x1b[21~\xc3\xa9\r";
    const PC_KEY expected[] = {Chr('1'), Chr('2'), Scan(UpArr), Scan(F1), Chr('+'), Scan(sF5, S),
                               Scan(aF10, A), Chr(0x82), ENTER};
    std::vector<PC_KEY> keys;
    for (const RESULT& r : Results(bytes, false)) {
        if (r.status == DECODE_KEY) keys.push_back(r.key);
    }
    EXPECT_EQ(keys, std::vector<PC_KEY>(std::begin(expected), std::end(expected)));
    EXPECT_EQ(Decode("", false).status, DECODE_NONE);
}

bool IsValidKey(const PC_KEY& key) {
    if (key.shift & ~(SHIFT_LEFT | SHIFT_CTRL | SHIFT_ALT)) return false;
    if (key.ch == 0) return key.scan != 0 && key.make == key.scan;
    if (key.scan != 0) return false;
    return key.make == 0 || (key.ch == 13 && (key.make == MAKE_ENTER || key.make == MAKE_M));
}

// Random bytes, rich in sequence material, in random reads: every call takes
// what it is given or ends something, none takes more than it has, and every
// key is a valid PC key.
TEST(KeyDecode, RandomBytesNeverHangAndGiveOnlyValidKeys) {
    std::mt19937 random(20240601);
    const std::string_view alphabet = "\x1b\x1b\x1b[[[OOO;;;:0123456789~u$^@ABCDPQRSZMHF?<>]P_\\\x07\r\x7f\x80\xc3\xe2\xf0";
    const std::vector<FKEY_STRING> keymap = ConsoleKeymap(KERNEL_SHIFT_FKEYS);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes(random() % 40, '\0');
        for (char& b : bytes) {
            b = random() % 4 == 0 ? static_cast<char>(random()) : alphabet[random() % alphabet.size()];
        }
        DECODER_PROFILE profile{round % 2 == 0, static_cast<TERM_FAMILY>(round % 3)};
        if (profile.family == FAMILY_LINUX && round % 4 < 2) profile.fkeys = keymap;  // as read from a console
        KEY_DECODER decoder;
        std::span<const uint8_t> rest = Bytes(bytes);
        while (!rest.empty()) {
            std::span<const uint8_t> read = rest.first(std::min<size_t>(rest.size(), 1 + random() % 8));
            bool timeout = random() % 2 == 0;
            DECODED d = DecodeKey(decoder, read, timeout ? ESC_TIMEOUT_MS : 0, profile);
            ASSERT_LE(d.consumed, static_cast<int>(read.size())) << Shown(bytes);
            ASSERT_NE(d.status, DECODE_NONE) << Shown(bytes);
            if (d.status == DECODE_PARTIAL) {
                ASSERT_EQ(d.consumed, static_cast<int>(read.size())) << Shown(bytes);
            }
            if (d.status == DECODE_KEY) {
                ASSERT_TRUE(IsValidKey(d.key)) << Shown(bytes) << " gave " << testing::PrintToString(d.key);
            }
            rest = rest.subspan(static_cast<size_t>(d.consumed));
        }
    }
}

TEST(KeyDecode, FamilyOfTerm) {
    struct ROW {
        std::string_view term;
        TERM_FAMILY family;
    };
    const ROW rows[] = {
        {"rxvt-unicode-256color", FAMILY_RXVT}, {"rxvt", FAMILY_RXVT},     {"linux", FAMILY_LINUX},
        {"linux-16color", FAMILY_LINUX},        {"xterm-256color", FAMILY_XTERM}, {"xterm-kitty", FAMILY_XTERM},
        {"", FAMILY_XTERM},
        {"tmux-256color", FAMILY_MULTIPLEXER},  {"screen", FAMILY_MULTIPLEXER},
        {"screen.xterm-256color", FAMILY_MULTIPLEXER},
        {"st-256color", FAMILY_ST},             {"st", FAMILY_ST},                {"stterm-256color", FAMILY_ST},
        {"st52", FAMILY_XTERM},  // the Atari ST, not st
        {"alacritty", FAMILY_XTERM},
    };
    for (const ROW& row : rows) EXPECT_EQ(FamilyOfTerm(row.term), row.family) << row.term;
}

}  // namespace
