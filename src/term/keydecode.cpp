// The input decoder: a VT-style state machine over CSI and SS3 sequences, CSI-u,
// ESC as the Alt prefix, UTF-8 and plain bytes, giving PC key events and
// bracketed pastes. Terminal replies and strings are dropped whole.
#include "term/keydecode.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "term/cp437.h"

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint8_t BEL = 0x07;

constexpr int32_t PARAM_MAX = 9999999;  // parameter values saturate here

// Modifier bits as terminals encode them: the parameter minus 1.
constexpr uint8_t MOD_SHIFT = 1;
constexpr uint8_t MOD_ALT = 2;
constexpr uint8_t MOD_CTRL = 4;
constexpr int MOD_KNOWN = MOD_SHIFT | MOD_ALT | MOD_CTRL;
static_assert(MOD_SHIFT == FKEY_SHIFT && MOD_ALT == FKEY_ALT && MOD_CTRL == FKEY_CTRL);
constexpr int MOD_LOCKS = 64 | 128;  // kitty's Caps Lock and Num Lock

// What the bytes name, before the modifiers turn it into a PC key.
enum KEY_KIND : int16_t { KIND_CHAR, KIND_ENTER, KIND_TAB, KIND_BACKSPACE, KIND_ESC, KIND_FKEY, KIND_NAV };

enum NAV_KEY : int16_t {
    NAV_HOME, NAV_UP, NAV_PGUP, NAV_LEFT, NAV_RIGHT, NAV_END, NAV_DOWN, NAV_PGDN, NAV_INS, NAV_DEL, NAV_COUNT
};

struct KEY_EVENT {
    KEY_KIND kind;
    int16_t index;  // KIND_CHAR: code page byte; KIND_FKEY: 0 for F1; KIND_NAV: NAV_KEY
    uint8_t mods;   // MOD_* bits
};

// PC scan codes of the cursor keys alone (Shift adds only the shift bit), with Ctrl and with Alt.
struct NAV_CODES {
    NAV_KEY key;
    uint8_t plain, ctrl, alt;
};
constexpr std::array<NAV_CODES, NAV_COUNT> NAV_TABLE = {{
    {NAV_HOME, Home, 119, 151},
    {NAV_UP, UpArr, 141, 152},
    {NAV_PGUP, PgUp, 132, 153},
    {NAV_LEFT, LtArr, 115, 155},
    {NAV_RIGHT, RtArr, 116, 157},
    {NAV_END, End, 117, 159},
    {NAV_DOWN, DnArr, 145, 160},
    {NAV_PGDN, PgDn, 118, 161},
    {NAV_INS, Ins, 146, 162},
    {NAV_DEL, Del, 147, 163},
}};

// PC scan codes of F1..F12 alone, with Shift, Ctrl and Alt.
constexpr int FKEY_COUNT = 12;
struct FKEY_CODES {
    int16_t number;
    uint8_t plain, shift, ctrl, alt;
};
constexpr std::array<FKEY_CODES, FKEY_COUNT> FKEY_TABLE = {{
    {1, F1, sF1, cF1, aF1},
    {2, F2, sF2, cF2, aF2},
    {3, F3, sF3, cF3, aF3},
    {4, F4, sF4, cF4, aF4},
    {5, F5, sF5, cF5, aF5},
    {6, F6, sF6, cF6, aF6},
    {7, F7, sF7, cF7, aF7},
    {8, F8, sF8, cF8, aF8},
    {9, F9, sF9, cF9, aF9},
    {10, F10, sF10, cF10, aF10},
    {11, 133, 135, 137, 139},
    {12, 134, 136, 138, 140},
}};

constexpr bool TablesInOrder() {
    for (int i = 0; i < NAV_COUNT; ++i) {
        if (NAV_TABLE[i].key != i) return false;
    }
    for (int i = 0; i < FKEY_COUNT; ++i) {
        if (FKEY_TABLE[i].number != i + 1) return false;
    }
    return true;
}
static_assert(TablesInOrder(), "key tables are indexed by their key");

// PC scan codes of the letter keys a..z (Alt with a letter gives its scan code).
constexpr std::array<uint8_t, 26> LETTER_SCAN = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// The other character keys that give a scan code with Alt.
struct ALT_CODE {
    char ch;
    uint8_t scan;
};
constexpr std::array<ALT_CODE, 11> ALT_PUNCTUATION = {{
    {'-', 130}, {'=', 131}, {'[', 26}, {']', 27}, {';', 39}, {'\'', 40},
    {'`', 41}, {'\\', 43}, {',', 51}, {'.', 52}, {'/', 53},
}};

constexpr uint8_t SCAN_ESC = 1;
constexpr uint8_t SCAN_CTRL_2 = 3;  // Ctrl-2 / Ctrl-Space: the PC's NUL key
constexpr uint8_t SCAN_ALT_BACKSPACE = 14;
constexpr uint8_t SCAN_BACKTAB = 15;
constexpr uint8_t SCAN_ALT_ENTER = 28;
constexpr uint8_t SCAN_ALT_TAB = 165;
constexpr uint8_t SCAN_ALT_1 = 120;

// Application keypad (SS3) and kitty's keypad codes: the characters they stand for.
constexpr std::string_view SS3_KEYPAD_FINALS = "pqrstuvwxynkmjoX";
constexpr std::string_view SS3_KEYPAD_CHARS = "0123456789.+-*/=";
constexpr int32_t KITTY_KP_0 = 57399;
constexpr std::string_view KITTY_KEYPAD_CHARS = "0123456789./*-+";  // 57399..57413
constexpr int32_t KITTY_KP_ENTER = 57414;
constexpr int32_t KITTY_KP_EQUAL = 57415;
constexpr int32_t KITTY_KP_LEFT = 57417;
constexpr std::array<NAV_KEY, 10> KITTY_KEYPAD_NAV = {NAV_LEFT, NAV_RIGHT, NAV_UP,  NAV_DOWN, NAV_PGUP,
                                                      NAV_PGDN, NAV_HOME,  NAV_END, NAV_INS,  NAV_DEL};

// VT220 numbers ESC [ 23 ~ .. ESC [ 34 ~ are F11..F20, with gaps at 27 and 30.
constexpr std::array<int8_t, 12> HIGH_FKEY_NUMBER = {11, 12, 13, 14, 0, 15, 16, 0, 17, 18, 19, 20};


KEY_EVENT Char(int ch, uint8_t mods = 0) { return {KIND_CHAR, static_cast<int16_t>(ch), mods}; }
KEY_EVENT Special(KEY_KIND kind, uint8_t mods = 0) { return {kind, 0, mods}; }
KEY_EVENT FKey(int index, uint8_t mods = 0) { return {KIND_FKEY, static_cast<int16_t>(index), mods}; }
KEY_EVENT Nav(NAV_KEY key, uint8_t mods = 0) { return {KIND_NAV, key, mods}; }

// ---- Composing PC keys ----

uint8_t ShiftByte(uint8_t mods) {
    uint8_t shift = 0;
    if (mods & MOD_SHIFT) shift |= SHIFT_LEFT;
    if (mods & MOD_CTRL) shift |= SHIFT_CTRL;
    if (mods & MOD_ALT) shift |= SHIFT_ALT;
    return shift;
}

PC_KEY Ordinary(uint8_t ch, uint8_t mods, uint8_t make = 0) { return {ch, 0, ShiftByte(mods), make}; }
PC_KEY Extended(uint8_t scan, uint8_t mods) { return {0, scan, ShiftByte(mods), scan}; }

bool IsLetter(int ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

// Scan code of Alt with a character key, 0 when the PC has none.
uint8_t AltScan(int ch) {
    if (IsLetter(ch)) return LETTER_SCAN[(ch | 0x20) - 'a'];
    if (ch >= '1' && ch <= '9') return static_cast<uint8_t>(SCAN_ALT_1 + (ch - '1'));
    if (ch == '0') return SCAN_ALT_1 + 9;
    for (const ALT_CODE& code : ALT_PUNCTUATION) {
        if (code.ch == ch) return code.scan;
    }
    return 0;
}

// The byte Ctrl makes of a character key, as the PC keyboard does; -1 when none.
int CtrlByte(int ch) {
    if (IsLetter(ch)) return ch & 0x1F;
    switch (ch) {
    case ' ': case '@': case '2': return 0;
    case '[': return 0x1B;
    case '\\': return 0x1C;
    case ']': return 0x1D;
    case '^': case '6': return 0x1E;
    case '_': case '-': return 0x1F;
    default: return -1;
    }
}

std::optional<PC_KEY> ComposeChar(int ch, uint8_t mods) {
    if (mods & MOD_ALT) {
        uint8_t scan = AltScan(ch);
        if (scan == 0) return std::nullopt;
        return Extended(scan, mods);
    }
    if (mods & MOD_CTRL) {
        ch = CtrlByte(ch);
        if (ch < 0) return std::nullopt;
        // The make code of M tells Ctrl-M from Enter.
        if (ch == '\r') return Ordinary('\r', mods, MAKE_M);
    }
    if (ch == 0) return Extended(SCAN_CTRL_2, mods);
    return Ordinary(static_cast<uint8_t>(ch), mods);
}

// Enter, Tab, Backspace and Esc: Ctrl and Shift only set their bits (Shift-Tab is the back-tab key).
std::optional<PC_KEY> ComposeSpecial(KEY_KIND kind, uint8_t mods) {
    bool alt = mods & MOD_ALT;
    switch (kind) {
    case KIND_ENTER: return alt ? Extended(SCAN_ALT_ENTER, mods) : Ordinary('\r', mods, MAKE_ENTER);
    case KIND_BACKSPACE: return alt ? Extended(SCAN_ALT_BACKSPACE, mods) : Ordinary(8, mods);
    case KIND_ESC: return alt ? Extended(SCAN_ESC, mods) : Ordinary(ESC, mods);
    default:
        if (alt) return Extended(SCAN_ALT_TAB, mods);
        return (mods & MOD_SHIFT) ? Extended(SCAN_BACKTAB, mods) : Ordinary('\t', mods);
    }
}

// The PC key of an event; none when the PC keyboard has no such key.
std::optional<PC_KEY> Compose(KEY_EVENT event) {
    bool ctrl = event.mods & MOD_CTRL;
    bool alt = event.mods & MOD_ALT;
    if (ctrl && alt) return std::nullopt;  // the desktop's (Ctrl+Alt+Fn switches consoles)
    switch (event.kind) {
    case KIND_CHAR: return ComposeChar(event.index, event.mods);
    case KIND_FKEY: {
        const FKEY_CODES& codes = FKEY_TABLE[event.index];
        uint8_t scan = ctrl ? codes.ctrl : alt ? codes.alt : (event.mods & MOD_SHIFT) ? codes.shift : codes.plain;
        return Extended(scan, event.mods);
    }
    case KIND_NAV: {
        const NAV_CODES& codes = NAV_TABLE[event.index];
        return Extended(ctrl ? codes.ctrl : alt ? codes.alt : codes.plain, event.mods);
    }
    default: return ComposeSpecial(event.kind, event.mods);
    }
}

// ---- Plain bytes and UTF-8 ----

// xterm's 8-bit Alt-1, the character ± (U+00B1; the byte 0xB1 outside UTF-8).
// It reaches a program inside tmux or GNU screen, where the request for an
// Esc prefix went to the multiplexer instead of xterm.
constexpr char32_t META_ONE = 0xB1;

bool IsMetaOne(char32_t code, TERM_FAMILY family) { return family == FAMILY_MULTIPLEXER && code == META_ONE; }

KEY_EVENT ByteEvent(uint8_t b) {
    switch (b) {
    case '\r': case '\n':
        // LF is the keypad Enter of alacritty and of tmux with Num Lock off; Ctrl-J,
        // which sends it too, has no command of its own.
        return Special(KIND_ENTER);
    case '\t': return Special(KIND_TAB);
    case 0x08: case 0x7F: return Special(KIND_BACKSPACE);
    default: return Char(b);
    }
}

// ---- The keys of sequences ----

// Modifier bits of parameter slot (1 + bits, kitty's ":event" after it); -1 drops the key:
// a release, or a modifier the PC lacks (Super, Hyper, Meta). Caps and Num Lock are ignored.
int ModsOf(const KEY_DECODER& seq, int slot) {
    if (slot >= seq.count) return 0;
    int32_t value = seq.value[slot];
    if (seq.sub[slot] > 2) return -1;  // 1 press, 2 repeat, 3 release
    if (value <= 1) return 0;
    if (value > 256) return -1;
    int bits = (value - 1) & ~MOD_LOCKS;
    return (bits & ~MOD_KNOWN) ? -1 : bits;
}

std::optional<KEY_EVENT> WithMods(std::optional<KEY_EVENT> event, int mods) {
    if (!event || mods < 0) return std::nullopt;
    event->mods |= static_cast<uint8_t>(mods);
    return event;
}

// The key of VT220's ESC [ n ~. rxvt sends Shift+Fn as F(n+10); the Linux console's
// keymap and terminfo's kf13..kf20 give Shift+F1..F8 as F13..F20.
std::optional<KEY_EVENT> TildeKey(int32_t n, TERM_FAMILY family) {
    switch (n) {
    case 1: case 7: return Nav(NAV_HOME);
    case 2: return Nav(NAV_INS);
    case 3: return Nav(NAV_DEL);
    case 4: case 8: return Nav(NAV_END);
    case 5: return Nav(NAV_PGUP);
    case 6: return Nav(NAV_PGDN);
    default: break;
    }
    if (n >= 11 && n <= 15) return FKey(n - 11);
    if (n >= 17 && n <= 21) return FKey(n - 12);
    if (n < 23 || n > 34) return std::nullopt;
    int number = HIGH_FKEY_NUMBER[n - 23];
    if (number == 0) return std::nullopt;
    if (family == FAMILY_RXVT) return FKey(number - 11, MOD_SHIFT);
    if (number <= 12) return FKey(number - 1);
    return FKey(number - 13, MOD_SHIFT);
}

// The key of a Unicode code point (CSI-u, xterm's CSI 27 ; mods ; code ~), kitty's keypad codes included.
std::optional<KEY_EVENT> CodepointKey(int32_t code) {
    switch (code) {
    case '\r': return Special(KIND_ENTER);
    case '\t': return Special(KIND_TAB);
    case ESC: return Special(KIND_ESC);
    case 0x08: case 0x7F: return Special(KIND_BACKSPACE);
    case KITTY_KP_ENTER: return Special(KIND_ENTER);
    case KITTY_KP_EQUAL: return Char('=');
    default: break;
    }
    int32_t keypad = code - KITTY_KP_0;
    if (keypad >= 0 && keypad < static_cast<int32_t>(KITTY_KEYPAD_CHARS.size())) return Char(KITTY_KEYPAD_CHARS[keypad]);
    int32_t nav = code - KITTY_KP_LEFT;
    if (nav >= 0 && nav < static_cast<int32_t>(KITTY_KEYPAD_NAV.size())) return Nav(KITTY_KEYPAD_NAV[nav]);
    if (code < 0x20) return std::nullopt;
    int ch = UnicodeToCp437(static_cast<char32_t>(code));
    if (ch < 0) return std::nullopt;
    return Char(ch);
}

// The keys of CSI and SS3 sequences that end in a capital letter.
std::optional<KEY_EVENT> LetterKey(uint8_t final) {
    switch (final) {
    case 'A': return Nav(NAV_UP);
    case 'B': return Nav(NAV_DOWN);
    case 'C': return Nav(NAV_RIGHT);
    case 'D': return Nav(NAV_LEFT);
    case 'H': return Nav(NAV_HOME);
    case 'F': return Nav(NAV_END);
    case 'P': case 'Q': case 'R': case 'S': return FKey(final - 'P');
    default: return std::nullopt;
    }
}

// rxvt's arrows: ESC [ a..d with Shift, ESC O a..d with Ctrl.
std::optional<KEY_EVENT> RxvtArrow(uint8_t final, uint8_t mods) {
    constexpr std::array<NAV_KEY, 4> ARROWS = {NAV_UP, NAV_DOWN, NAV_RIGHT, NAV_LEFT};
    if (final < 'a' || final > 'd') return std::nullopt;
    return Nav(ARROWS[final - 'a'], mods);
}

// st's editing keys: ESC [ (number) final, number 0 when there is none. Its
// Delete is kitty's F1 (ESC [ P), told apart by TERM.
struct ST_KEY {
    int32_t number;
    uint8_t final;
    KEY_EVENT event;
};
constexpr std::array<ST_KEY, 9> ST_KEYS = {{
    {0, 'P', {KIND_NAV, NAV_DEL, 0}},
    {2, 'K', {KIND_NAV, NAV_DEL, MOD_SHIFT}},
    {0, 'M', {KIND_NAV, NAV_DEL, MOD_CTRL}},
    {4, 'h', {KIND_NAV, NAV_INS, 0}},
    {4, 'l', {KIND_NAV, NAV_INS, MOD_SHIFT}},
    {0, 'L', {KIND_NAV, NAV_INS, MOD_CTRL}},
    {2, 'J', {KIND_NAV, NAV_HOME, MOD_SHIFT}},
    {0, 'K', {KIND_NAV, NAV_END, MOD_SHIFT}},
    {0, 'J', {KIND_NAV, NAV_END, MOD_CTRL}},
}};

std::optional<KEY_EVENT> StKey(const KEY_DECODER& seq) {
    if (seq.count > 1) return std::nullopt;
    for (const ST_KEY& key : ST_KEYS) {
        if (key.number == seq.value[0] && key.final == seq.final) return key.event;
    }
    return std::nullopt;
}

std::optional<KEY_EVENT> CsiKey(const KEY_DECODER& seq, TERM_FAMILY family) {
    if (seq.private_mark != 0 || seq.intermediate != 0 || seq.malformed || seq.count > 3) return std::nullopt;
    if (family == FAMILY_ST) {
        std::optional<KEY_EVENT> key = StKey(seq);
        if (key) return key;
    }
    switch (seq.final) {
    case '~':
        // xterm's modifyOtherKeys: ESC [ 27 ; mods ; code ~
        if (seq.count == 3 && seq.value[0] == 27) return WithMods(CodepointKey(seq.value[2]), ModsOf(seq, 1));
        if (seq.count > 2) return std::nullopt;
        return WithMods(TildeKey(seq.value[0], family), ModsOf(seq, 1));
    case '$': case '^': case '@': {
        // rxvt: ESC [ n $ Shift, ^ Ctrl, @ Ctrl+Shift.
        if (seq.count != 1) return std::nullopt;
        uint8_t mods = seq.final == '$' ? MOD_SHIFT : seq.final == '^' ? MOD_CTRL : MOD_CTRL | MOD_SHIFT;
        return WithMods(TildeKey(seq.value[0], family), mods);
    }
    case 'u': return WithMods(CodepointKey(seq.value[0]), ModsOf(seq, 1));
    default: break;
    }
    if (seq.count == 0 && seq.final >= 'a') return RxvtArrow(seq.final, MOD_SHIFT);
    // xterm puts the modifier after a 1 (ESC [ 1 ; 5 A); kitty's F1..F4 come bare (ESC [ P).
    // A first parameter above 1 is a report, such as the cursor position ESC [ 12 ; 40 R.
    if (seq.count > 2 || seq.value[0] > 1) return std::nullopt;
    if (seq.final == 'Z') return WithMods(Special(KIND_TAB, MOD_SHIFT), ModsOf(seq, 1));
    return WithMods(LetterKey(seq.final), ModsOf(seq, 1));
}

std::optional<KEY_EVENT> Ss3Key(const KEY_DECODER& seq) {
    if (seq.private_mark != 0 || seq.intermediate != 0 || seq.malformed || seq.count > 2) return std::nullopt;
    if (seq.count == 2 && seq.value[0] > 1) return std::nullopt;
    // Some terminals put the modifier right after SS3: ESC O 5 P.
    int mods = ModsOf(seq, seq.count == 2 ? 1 : 0);
    size_t keypad = SS3_KEYPAD_FINALS.find(static_cast<char>(seq.final));
    if (keypad != std::string_view::npos) return WithMods(Char(SS3_KEYPAD_CHARS[keypad]), mods);
    if (seq.final == 'M') return WithMods(Special(KIND_ENTER), mods);
    if (seq.final >= 'a') return WithMods(RxvtArrow(seq.final, MOD_CTRL), mods);
    return WithMods(LetterKey(seq.final), mods);
}

bool IsBare(const KEY_DECODER& seq) {
    return seq.private_mark == 0 && seq.intermediate == 0 && !seq.malformed && seq.count == 0;
}


// ---- The state machine ----

constexpr std::string_view PASTE_END = "\x1b[201~";
constexpr int32_t PASTE_START_NUMBER = 200;
constexpr int32_t COUNT_MAX = 1000000;  // parameters counted saturate here
constexpr int MOUSE_BYTES = 3;          // after ESC [ M: button, column, row

// What one byte did: a result or not, and whether the byte was used. A byte
// not used ends what came before it and is fed again, in the new state.
struct STEP {
    DECODE_STATUS status;  // PARTIAL: nothing complete yet
    bool taken;
    KEY_EVENT event;  // for KEY
    bool esc_alt = false;  // KEY: its Alt came from an ESC before it
};

STEP Open() { return {DECODE_PARTIAL, true, {}}; }
STEP Dropped(bool taken = true) { return {DECODE_DROPPED, taken, {}}; }
STEP Keyed(KEY_EVENT event, bool taken = true) { return {DECODE_KEY, taken, event}; }
STEP FromEvent(std::optional<KEY_EVENT> event) { return event ? Keyed(*event) : Dropped(); }

// Between keys again; the paste text stays for the caller of the last result.
void Reset(KEY_DECODER& d) {
    d.state = STATE_GROUND;
    d.alt = false;
}

void StartSequence(KEY_DECODER& d, uint8_t introducer) {
    d.state = STATE_SEQUENCE;
    d.introducer = introducer;
    d.private_mark = 0;
    d.intermediate = 0;
    d.malformed = false;
    d.started = false;
    d.count = 0;
    d.part = 0;
    d.value.fill(0);
    d.sub.fill(0);
}

// Take one parameter byte (0x30..0x3F); values saturate and parameters past
// DECODER_PARAMS are only counted.
void AddParameterByte(KEY_DECODER& d, uint8_t b) {
    if (d.count == 0) d.count = 1;
    if (b == ';') {
        d.count = std::min(d.count + 1, COUNT_MAX);
        d.part = 0;
        return;
    }
    if (b == ':') {
        d.part = static_cast<int8_t>(std::min(d.part + 1, 2));
        return;
    }
    if (b > '9') {
        d.malformed = true;  // a private marker after the start
        return;
    }
    int32_t slot = d.count - 1;
    if (slot >= DECODER_PARAMS || d.part > 1) return;
    int32_t& v = d.part == 0 ? d.value[slot] : d.sub[slot];
    v = std::min(v * 10 + (b - '0'), PARAM_MAX);
}

// The key with the Alt of an ESC before it, if one came.
STEP WithAlt(bool esc_before, STEP step) {
    if (!esc_before || (step.event.mods & MOD_ALT)) return step;
    step.event.mods |= MOD_ALT;
    step.esc_alt = true;
    return step;
}

// A plain byte in ground state, or after an ESC prefix.
STEP StartKey(KEY_DECODER& d, uint8_t b, const DECODER_PROFILE& profile) {
    if (b < 0x80 || !profile.utf8) {
        KEY_EVENT event = IsMetaOne(b, profile.family) ? Char('1', MOD_ALT) : ByteEvent(b);
        STEP step = WithAlt(d.alt, Keyed(event));
        Reset(d);
        return step;
    }
    d.low = 0x80;
    d.high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        d.left = 1;
        d.code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        d.left = 2;
        d.code = b & 0x0F;
        if (b == 0xE0) d.low = 0xA0;   // overlong
        if (b == 0xED) d.high = 0x9F;  // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        d.left = 3;
        d.code = b & 0x07;
        if (b == 0xF0) d.low = 0x90;   // overlong
        if (b == 0xF4) d.high = 0x8F;  // beyond U+10FFFF
    } else {
        Reset(d);
        return Dropped();
    }
    d.state = STATE_UTF8;
    return Open();
}

STEP Utf8Byte(KEY_DECODER& d, uint8_t b, TERM_FAMILY family) {
    if (b < d.low || b > d.high) {
        Reset(d);
        return Dropped(false);  // b may start the next key
    }
    d.code = d.code << 6 | (b & 0x3F);
    d.low = 0x80;
    d.high = 0xBF;
    if (--d.left > 0) return Open();
    int ch = UnicodeToCp437(d.code);
    STEP step = Dropped();
    if (IsMetaOne(d.code, family)) step = WithAlt(d.alt, Keyed(Char('1', MOD_ALT)));
    else if (ch >= 0) step = WithAlt(d.alt, Keyed(Char(ch)));
    Reset(d);
    return step;
}

bool IsStringStart(uint8_t b) { return b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X'; }

STEP EscapeByte(KEY_DECODER& d, uint8_t b, const DECODER_PROFILE& profile) {
    if (b == '[' || b == 'O') {
        StartSequence(d, b);
        return Open();
    }
    if (IsStringStart(b)) {
        d.state = STATE_STRING;
        return Open();
    }
    if (b == ESC) {
        d.state = STATE_ESCAPE_ESCAPE;
        return Open();
    }
    d.alt = true;
    return StartKey(d, b, profile);
}

// ESC ESC: Alt with the key of a sequence after the second ESC (rxvt's Alt+F10
// is ESC ESC [ 21 ~); before anything else the first ESC is a lone Esc.
STEP EscapeEscapeByte(KEY_DECODER& d, uint8_t b) {
    if (b == '[' || b == 'O') {
        StartSequence(d, b);
        d.alt = true;
        return Open();
    }
    d.state = STATE_ESCAPE;
    return Keyed(Special(KIND_ESC), false);
}

STEP StartPaste(KEY_DECODER& d) {
    d.state = STATE_PASTE;
    d.alt = false;
    d.end_matched = 0;
    d.paste = PASTE_TEXT{};
    return Open();
}

// The function key whose keymap sequence these bytes are, if the terminal's
// keymap was read. Only the console's own forms, ESC [ n ~ and ESC [ [ A..E,
// are compared: the decoder keeps no other bytes.
std::optional<KEY_EVENT> KeymapKey(std::string_view bytes, const DECODER_PROFILE& profile) {
    for (const FKEY_STRING& key : profile.fkeys) {
        if (bytes == std::string_view(reinterpret_cast<const char*>(key.bytes.data()), key.length)) {
            return FKey(key.index, key.mods);
        }
    }
    return std::nullopt;
}

std::optional<KEY_EVENT> KeymapTildeKey(const KEY_DECODER& d, const DECODER_PROFILE& profile) {
    if (profile.fkeys.empty() || d.final != '~' || d.count != 1 || d.private_mark != 0 || d.intermediate != 0 ||
        d.malformed) {
        return std::nullopt;
    }
    std::array<char, 16> text{};
    int length = std::snprintf(text.data(), text.size(), "\x1b[%d~", static_cast<int>(d.value[0]));
    return KeymapKey(std::string_view(text.data(), static_cast<size_t>(length)), profile);
}

// The final byte of ESC [ ... or ESC O ...: a key, or the start of what follows it.
STEP FinishSequence(KEY_DECODER& d, uint8_t final, const DECODER_PROFILE& profile) {
    d.final = final;
    if (d.introducer == 'O') {
        STEP step = WithAlt(d.alt, FromEvent(Ss3Key(d)));
        Reset(d);
        return step;
    }
    if (IsBare(d) && final == '[') {
        d.state = STATE_LINUX_FKEY;
        return Open();
    }
    // X10 mouse report: ESC [ M and three bytes of button and position; st
    // sends the same bytes for Ctrl+Delete (no report comes unasked).
    if (IsBare(d) && final == 'M' && profile.family != FAMILY_ST) {
        d.state = STATE_MOUSE;
        d.left = MOUSE_BYTES;
        return Open();
    }
    if (final == '~' && d.count == 1 && d.value[0] == PASTE_START_NUMBER && d.private_mark == 0 &&
        d.intermediate == 0 && !d.malformed) {
        return StartPaste(d);
    }
    std::optional<KEY_EVENT> event = KeymapTildeKey(d, profile);
    STEP step = WithAlt(d.alt, FromEvent(event ? event : CsiKey(d, profile.family)));
    Reset(d);
    return step;
}

// A byte inside ESC [ ... or ESC O ...: its parameters run to the final byte
// however many there are; a byte that cannot be part of it ends it unused.
STEP SequenceByte(KEY_DECODER& d, uint8_t b, const DECODER_PROFILE& profile) {
    bool first = !d.started;
    d.started = true;
    if (first && b >= '<' && b <= '?') {
        d.private_mark = b;
        return Open();
    }
    if (b >= 0x30 && b <= 0x3F) {
        if (d.intermediate != 0) d.malformed = true;
        AddParameterByte(d, b);
        return Open();
    }
    if (b >= 0x20 && b <= 0x2F) {
        // rxvt ends a key with '$' for Shift (ESC [ 2 $), otherwise an intermediate byte.
        if (b == '$' && d.intermediate == 0 && d.private_mark == 0 && d.count == 1) {
            return FinishSequence(d, b, profile);
        }
        d.intermediate = b;
        return Open();
    }
    if (b >= 0x40 && b <= 0x7E) return FinishSequence(d, b, profile);
    Reset(d);
    return Dropped(false);
}

// The Linux console's F1..F5: ESC [ [ A .. ESC [ [ E.
STEP LinuxFKeyByte(KEY_DECODER& d, uint8_t b, const DECODER_PROFILE& profile) {
    bool alt = d.alt;
    Reset(d);
    const char text[] = {static_cast<char>(ESC), '[', '[', static_cast<char>(b)};
    std::optional<KEY_EVENT> event = KeymapKey(std::string_view(text, sizeof text), profile);
    if (!event && b >= 'A' && b <= 'E') event = FKey(b - 'A');
    if (!event) return Dropped(b >= 0x40 && b <= 0x7E);
    return WithAlt(alt, Keyed(*event));
}

STEP MouseByte(KEY_DECODER& d) {
    if (--d.left > 0) return Open();
    Reset(d);
    return Dropped();
}

// OSC, DCS, APC, PM and SOS strings, ended by BEL or ST (ESC \), are dropped
// whole; their contents are not kept.
STEP StringByte(KEY_DECODER& d, uint8_t b) {
    if (b == ESC) {
        d.state = STATE_STRING_ESCAPE;
        return Open();
    }
    if (b != BEL) return Open();
    Reset(d);
    return Dropped();
}

// Any ESC but ST breaks the string off and starts a key of its own.
STEP StringEscapeByte(KEY_DECODER& d, uint8_t b) {
    if (b == '\\') {
        Reset(d);
        return Dropped();
    }
    d.state = STATE_ESCAPE;
    return Dropped(false);
}

// The text of a bracketed paste up to ESC [ 2 0 1 ~, whatever it holds.
STEP PasteByte(KEY_DECODER& d, uint8_t b) {
    if (static_cast<char>(b) == PASTE_END[static_cast<size_t>(d.end_matched)]) {
        if (++d.end_matched < static_cast<int>(PASTE_END.size())) return Open();
        Reset(d);
        return {DECODE_PASTE, true, {}};
    }
    // A false start of the end is text; b may begin the end itself.
    for (int i = 0; i < d.end_matched; ++i) KeepPasteByte(d.paste, PASTE_END[static_cast<size_t>(i)]);
    d.end_matched = 0;
    if (b == ESC) {
        d.end_matched = 1;
    } else {
        KeepPasteByte(d.paste, static_cast<char>(b));
    }
    return Open();
}

STEP Feed(KEY_DECODER& d, uint8_t b, const DECODER_PROFILE& profile) {
    switch (d.state) {
    case STATE_ESCAPE: return EscapeByte(d, b, profile);
    case STATE_ESCAPE_ESCAPE: return EscapeEscapeByte(d, b);
    case STATE_SEQUENCE: return SequenceByte(d, b, profile);
    case STATE_LINUX_FKEY: return LinuxFKeyByte(d, b, profile);
    case STATE_MOUSE: return MouseByte(d);
    case STATE_STRING: return StringByte(d, b);
    case STATE_STRING_ESCAPE: return StringEscapeByte(d, b);
    case STATE_UTF8: return Utf8Byte(d, b, profile.family);
    case STATE_PASTE: return PasteByte(d, b);
    default: break;
    }
    if (b == ESC) {
        d.state = STATE_ESCAPE;
        return Open();
    }
    return StartKey(d, b, profile);
}

// No byte has come for long enough: a lone ESC is the Esc key; after ESC ESC
// the first is, and the second waits again. A paste ends with what it has,
// a false start of its end marker included, as cut; a string is dropped.
STEP Expire(KEY_DECODER& d) {
    switch (d.state) {
    case STATE_ESCAPE: Reset(d); return Keyed(Special(KIND_ESC));
    case STATE_ESCAPE_ESCAPE: d.state = STATE_ESCAPE; return Keyed(Special(KIND_ESC));
    case STATE_PASTE:
        for (int i = 0; i < d.end_matched; ++i) KeepPasteByte(d.paste, PASTE_END[static_cast<size_t>(i)]);
        d.paste.cut = true;
        Reset(d);
        return {DECODE_PASTE, true, {}};
    case STATE_STRING:
    case STATE_STRING_ESCAPE: Reset(d); return Dropped();
    default: return {DECODE_PARTIAL, false, {}};
    }
}

DECODED Result(const KEY_DECODER& d, const STEP& step, size_t consumed) {
    DECODED result{step.status, static_cast<int>(consumed), {}, {}, false};
    if (step.status == DECODE_PASTE) {
        result.paste = d.paste.Text();
        result.paste_cut = d.paste.cut;
    }
    if (step.status != DECODE_KEY) return result;
    std::optional<PC_KEY> key = Compose(step.event);
    if (!key) {
        result.status = DECODE_DROPPED;
        return result;
    }
    result.key = *key;
    if (step.esc_alt) {
        KEY_EVENT plain = step.event;
        plain.mods &= static_cast<uint8_t>(~MOD_ALT);
        result.after_esc = Compose(plain);
    }
    return result;
}

}  // namespace

DECODED DecodeKey(KEY_DECODER& decoder, std::span<const uint8_t> bytes, int64_t quiet_ms,
                  const DECODER_PROFILE& profile) {
    size_t used = 0;
    while (used < bytes.size()) {
        STEP step = Feed(decoder, bytes[used], profile);
        if (step.taken) ++used;
        if (step.status != DECODE_PARTIAL) return Result(decoder, step, used);
    }
    int limit = DecoderQuietLimitMs(decoder);
    if (limit >= 0 && quiet_ms >= limit) {
        STEP step = Expire(decoder);
        if (step.status != DECODE_PARTIAL) return Result(decoder, step, used);
    }
    DECODE_STATUS status = used == 0 && decoder.state == STATE_GROUND ? DECODE_NONE : DECODE_PARTIAL;
    return {status, static_cast<int>(used), {}, {}, false};
}

int DecoderQuietLimitMs(const KEY_DECODER& decoder) {
    switch (decoder.state) {
    case STATE_ESCAPE:
    case STATE_ESCAPE_ESCAPE: return ESC_TIMEOUT_MS;
    case STATE_PASTE:
    case STATE_STRING:
    case STATE_STRING_ESCAPE: return STRING_TIMEOUT_MS;
    default: return -1;
    }
}

TERM_FAMILY FamilyOfTerm(std::string_view term) {
    if (term.starts_with("rxvt")) return FAMILY_RXVT;
    if (term.starts_with("linux")) return FAMILY_LINUX;
    if (term == "st" || term.starts_with("st-") || term.starts_with("stterm")) return FAMILY_ST;
    if (term.starts_with("screen") || term.starts_with("tmux")) return FAMILY_MULTIPLEXER;
    return FAMILY_XTERM;
}
