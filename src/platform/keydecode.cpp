// The input decoder: CSI and SS3 sequences, CSI-u, ESC as the Alt prefix,
// UTF-8 and plain bytes to PC key events. Terminal replies and strings are dropped whole.
#include "platform/keydecode.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/cp437.h"

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint8_t BEL = 0x07;

constexpr int MAX_PARAMS = 16;          // parameters kept; a sequence with more is unknown
constexpr int32_t PARAM_MAX = 9999999;  // parameter values saturate here
constexpr int MAX_SEQUENCE = 128;       // a CSI or SS3 still open after this many bytes is cut
constexpr int MAX_STRING = 4096;        // likewise an OSC, DCS or APC string

// Modifier bits as terminals encode them: the parameter minus 1.
constexpr uint8_t MOD_SHIFT = 1;
constexpr uint8_t MOD_ALT = 2;
constexpr uint8_t MOD_CTRL = 4;
constexpr int MOD_KNOWN = MOD_SHIFT | MOD_ALT | MOD_CTRL;
constexpr int MOD_LOCKS = 64 | 128;  // kitty's Caps Lock and Num Lock

// What the bytes name, before the modifiers turn it into a PC key.
enum KEY_KIND : int16_t { KIND_CHAR, KIND_ENTER, KIND_TAB, KIND_BACKSPACE, KIND_ESC, KIND_FKEY, KIND_NAV };

enum NAV_KEY : int16_t {
    NAV_HOME, NAV_UP, NAV_PGUP, NAV_LEFT, NAV_RIGHT, NAV_END, NAV_DOWN, NAV_PGDN, NAV_INS, NAV_DEL, NAV_COUNT
};

struct KEY_EVENT {
    int16_t kind;   // KEY_KIND
    int16_t index;  // KIND_CHAR: code page byte; KIND_FKEY: 0 for F1; KIND_NAV: NAV_KEY
    uint8_t mods;   // MOD_* bits
};

// PC scan codes of the cursor keys alone (Shift adds only the shift bit), with Ctrl and with Alt.
struct NAV_CODES {
    int16_t key;
    uint8_t plain, ctrl, alt;
};
constexpr std::array<NAV_CODES, NAV_COUNT> NAV_TABLE = {{
    {NAV_HOME, 71, 119, 151},
    {NAV_UP, 72, 141, 152},
    {NAV_PGUP, 73, 132, 153},
    {NAV_LEFT, 75, 115, 155},
    {NAV_RIGHT, 77, 116, 157},
    {NAV_END, 79, 117, 159},
    {NAV_DOWN, 80, 145, 160},
    {NAV_PGDN, 81, 118, 161},
    {NAV_INS, 82, 146, 162},
    {NAV_DEL, 83, 147, 163},
}};

// PC scan codes of F1..F12 alone, with Shift, Ctrl and Alt.
constexpr int FKEY_COUNT = 12;
struct FKEY_CODES {
    int16_t number;
    uint8_t plain, shift, ctrl, alt;
};
constexpr std::array<FKEY_CODES, FKEY_COUNT> FKEY_TABLE = {{
    {1, 59, 84, 94, 104},
    {2, 60, 85, 95, 105},
    {3, 61, 86, 96, 106},
    {4, 62, 87, 97, 107},
    {5, 63, 88, 98, 108},
    {6, 64, 89, 99, 109},
    {7, 65, 90, 100, 110},
    {8, 66, 91, 101, 111},
    {9, 67, 92, 102, 112},
    {10, 68, 93, 103, 113},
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
constexpr std::array<int16_t, 10> KITTY_KEYPAD_NAV = {NAV_LEFT, NAV_RIGHT, NAV_UP,  NAV_DOWN, NAV_PGUP,
                                                      NAV_PGDN, NAV_HOME,  NAV_END, NAV_INS,  NAV_DEL};

// VT220 numbers ESC [ 23 ~ .. ESC [ 34 ~ are F11..F20, with gaps at 27 and 30.
constexpr std::array<int8_t, 12> HIGH_FKEY_NUMBER = {11, 12, 13, 14, 0, 15, 16, 0, 17, 18, 19, 20};

// The decoder's work in progress: a status, the bytes used and what they name.
struct STEP {
    int16_t status;  // DECODE_STATUS
    int consumed;
    KEY_EVENT event;
};

STEP Partial() { return {DECODE_PARTIAL, 0, {}}; }
STEP Dropped(int consumed) { return {DECODE_DROPPED, consumed, {}}; }
STEP Keyed(int consumed, KEY_EVENT event) { return {DECODE_KEY, consumed, event}; }
STEP FromEvent(int consumed, std::optional<KEY_EVENT> event) {
    return event ? Keyed(consumed, *event) : Dropped(consumed);
}

KEY_EVENT Char(int ch, uint8_t mods = 0) { return {KIND_CHAR, static_cast<int16_t>(ch), mods}; }
KEY_EVENT Special(int16_t kind, uint8_t mods = 0) { return {kind, 0, mods}; }
KEY_EVENT FKey(int index, uint8_t mods = 0) { return {KIND_FKEY, static_cast<int16_t>(index), mods}; }
KEY_EVENT Nav(int16_t key, uint8_t mods = 0) { return {KIND_NAV, key, mods}; }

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
std::optional<PC_KEY> ComposeSpecial(int16_t kind, uint8_t mods) {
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

KEY_EVENT ByteEvent(uint8_t b) {
    switch (b) {
    case '\r': return Special(KIND_ENTER);
    case '\t': return Special(KIND_TAB);
    case 0x08: case 0x7F: return Special(KIND_BACKSPACE);
    default: return Char(b);
    }
}

STEP DecodeUtf8(std::span<const uint8_t> bytes, bool timeout_expired) {
    uint8_t lead = bytes[0];
    int length = 0;
    char32_t code = 0;
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
        return Dropped(1);
    }
    for (int i = 1; i < length; ++i) {
        if (static_cast<size_t>(i) >= bytes.size()) {
            return timeout_expired ? Dropped(static_cast<int>(bytes.size())) : Partial();
        }
        uint8_t b = bytes[i];
        if (b < low || b > high) return Dropped(i);  // b may start the next key
        code = code << 6 | (b & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    int ch = UnicodeToCp437(code);
    return ch < 0 ? Dropped(length) : Keyed(length, Char(ch));
}

// A key that does not start with ESC.
STEP DecodeByte(std::span<const uint8_t> bytes, bool timeout_expired, const DECODER_PROFILE& profile) {
    if (bytes[0] >= 0x80 && profile.utf8) return DecodeUtf8(bytes, timeout_expired);
    return Keyed(1, ByteEvent(bytes[0]));
}

// ---- Control sequences: ESC [ ... and ESC O ... ----

struct SEQUENCE {
    int length = 0;            // bytes from the ESC through the final byte
    uint8_t private_mark = 0;  // '<' '=' '>' '?' before the parameters
    uint8_t intermediate = 0;  // last byte from 0x20..0x2F
    uint8_t final = 0;
    bool malformed = false;    // bytes out of their place
    int count = 0;             // parameters seen, at most MAX_PARAMS + 1
    int part = 0;              // 0 in a parameter's value, 1 in its first ':' sub-parameter, 2 after
    std::array<int32_t, MAX_PARAMS> value{};  // 0 when empty
    std::array<int32_t, MAX_PARAMS> sub{};    // first sub-parameter (kitty's event type), 0 when none
};

enum SCAN_RESULT : int16_t { SCAN_COMPLETE, SCAN_OPEN, SCAN_BROKEN };

// Take one parameter byte (0x30..0x3F); values saturate and parameters past MAX_PARAMS are only counted.
void AddParameterByte(SEQUENCE& seq, uint8_t b) {
    if (seq.count == 0) seq.count = 1;
    if (b == ';') {
        if (seq.count <= MAX_PARAMS) ++seq.count;
        seq.part = 0;
        return;
    }
    if (b == ':') {
        seq.part = std::min(seq.part + 1, 2);
        return;
    }
    if (b > '9') {
        seq.malformed = true;  // a private marker after the start
        return;
    }
    int slot = seq.count - 1;
    if (slot >= MAX_PARAMS || seq.part > 1) return;
    int32_t& v = seq.part == 0 ? seq.value[slot] : seq.sub[slot];
    v = std::min(v * 10 + (b - '0'), PARAM_MAX);
}

// Scan the sequence that starts at bytes[0] = ESC, bytes[1] = '[' or 'O'. COMPLETE: length is
// through the final byte; OPEN: the bytes end inside it; BROKEN: length bytes precede one
// that cannot be part of it.
int16_t ScanSequence(std::span<const uint8_t> bytes, SEQUENCE& seq) {
    size_t i = 2;
    if (i < bytes.size() && bytes[i] >= '<' && bytes[i] <= '?') seq.private_mark = bytes[i++];
    for (; i < bytes.size(); ++i) {
        uint8_t b = bytes[i];
        seq.length = static_cast<int>(i);
        if (b >= 0x30 && b <= 0x3F) {
            if (seq.intermediate != 0) seq.malformed = true;
            AddParameterByte(seq, b);
        } else if (b >= 0x20 && b <= 0x2F) {
            // rxvt ends a key with '$' for Shift (ESC [ 2 $), otherwise an intermediate byte.
            if (b == '$' && seq.intermediate == 0 && seq.private_mark == 0 && seq.count == 1) {
                seq.final = b;
                seq.length = static_cast<int>(i + 1);
                return SCAN_COMPLETE;
            }
            seq.intermediate = b;
        } else if (b >= 0x40 && b <= 0x7E) {
            seq.final = b;
            seq.length = static_cast<int>(i + 1);
            return SCAN_COMPLETE;
        } else {
            return SCAN_BROKEN;
        }
    }
    seq.length = static_cast<int>(bytes.size());
    return SCAN_OPEN;
}

// Modifier bits of parameter slot (1 + bits, kitty's ":event" after it); -1 drops the key:
// a release, or a modifier the PC lacks (Super, Hyper, Meta). Caps and Num Lock are ignored.
int ModsOf(const SEQUENCE& seq, int slot) {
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
std::optional<KEY_EVENT> TildeKey(int32_t n, int16_t family) {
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
    constexpr std::array<int16_t, 4> ARROWS = {NAV_UP, NAV_DOWN, NAV_RIGHT, NAV_LEFT};
    if (final < 'a' || final > 'd') return std::nullopt;
    return Nav(ARROWS[final - 'a'], mods);
}

std::optional<KEY_EVENT> CsiKey(const SEQUENCE& seq, int16_t family) {
    if (seq.private_mark != 0 || seq.intermediate != 0 || seq.malformed || seq.count > 3) return std::nullopt;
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

std::optional<KEY_EVENT> Ss3Key(const SEQUENCE& seq) {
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

bool IsBare(const SEQUENCE& seq) {
    return seq.private_mark == 0 && seq.intermediate == 0 && !seq.malformed && seq.count == 0;
}

// Wait for a fixed number of bytes after a sequence, then drop or decode them all.
STEP AwaitTail(std::span<const uint8_t> bytes, int total, bool timeout_expired) {
    if (bytes.size() >= static_cast<size_t>(total)) return Dropped(total);
    return timeout_expired ? Dropped(static_cast<int>(bytes.size())) : Partial();
}

// The Linux console's F1..F5: ESC [ [ A .. ESC [ [ E.
STEP DecodeLinuxFKey(std::span<const uint8_t> bytes, bool timeout_expired) {
    if (bytes.size() < 4) return timeout_expired ? Dropped(3) : Partial();
    uint8_t b = bytes[3];
    if (b >= 'A' && b <= 'E') return Keyed(4, FKey(b - 'A'));
    return Dropped(b >= 0x40 && b <= 0x7E ? 4 : 3);
}

STEP DecodeControl(std::span<const uint8_t> bytes, bool timeout_expired, const DECODER_PROFILE& profile) {
    SEQUENCE seq;
    int16_t scan = ScanSequence(bytes, seq);
    if (scan == SCAN_OPEN) {
        // A sequence that never ends is cut rather than waited for.
        if (!timeout_expired && seq.length < MAX_SEQUENCE) return Partial();
        return Dropped(seq.length);
    }
    if (scan == SCAN_BROKEN || seq.length > MAX_SEQUENCE) return Dropped(seq.length);
    if (bytes[1] == 'O') return FromEvent(seq.length, Ss3Key(seq));
    if (IsBare(seq) && seq.final == '[') return DecodeLinuxFKey(bytes, timeout_expired);
    // X10 mouse report: ESC [ M and three bytes of button and position.
    if (IsBare(seq) && seq.final == 'M') return AwaitTail(bytes, seq.length + 3, timeout_expired);
    return FromEvent(seq.length, CsiKey(seq, profile.family));
}

// OSC, DCS and APC strings, ended by BEL or ST (ESC \): dropped whole.
STEP DecodeString(std::span<const uint8_t> bytes, bool timeout_expired) {
    for (size_t i = 2; i < bytes.size(); ++i) {
        if (bytes[i] == BEL) return Dropped(static_cast<int>(i + 1));
        if (bytes[i] == ESC) {
            if (i + 1 == bytes.size()) break;  // ST may be on its way
            // Any other ESC breaks the string off and starts a key of its own.
            return Dropped(static_cast<int>(bytes[i + 1] == '\\' ? i + 2 : i));
        }
        if (i + 1 >= static_cast<size_t>(MAX_STRING)) return Dropped(MAX_STRING);
    }
    return timeout_expired ? Dropped(static_cast<int>(bytes.size())) : Partial();
}

bool IsSequenceStart(uint8_t b) { return b == '[' || b == 'O'; }
bool IsStringStart(uint8_t b) { return b == ']' || b == 'P' || b == '_'; }

// An ESC prefix makes the key after it an Alt key.
STEP WithAlt(STEP step) {
    if (step.status == DECODE_PARTIAL) return step;
    step.consumed += 1;
    step.event.mods |= MOD_ALT;
    return step;
}

STEP DecodeEscape(std::span<const uint8_t> bytes, bool timeout_expired, const DECODER_PROFILE& profile) {
    if (bytes.size() == 1) return timeout_expired ? Keyed(1, Special(KIND_ESC)) : Partial();
    uint8_t next = bytes[1];
    // At the timeout a bare ESC [, ESC O, ESC P... is Alt with that character.
    bool bare = bytes.size() == 2 && timeout_expired;
    if (IsSequenceStart(next) && !bare) return DecodeControl(bytes, timeout_expired, profile);
    if (IsStringStart(next) && !bare) return DecodeString(bytes, timeout_expired);
    if (next != ESC) return WithAlt(DecodeByte(bytes.subspan(1), timeout_expired, profile));
    // ESC ESC: Alt with the key of a sequence after the second ESC (rxvt's Alt+F10 is
    // ESC ESC [ 21 ~); before anything else the first ESC is a lone Esc.
    std::span<const uint8_t> rest = bytes.subspan(1);
    if (rest.size() == 1) return timeout_expired ? Keyed(1, Special(KIND_ESC)) : Partial();
    if (!IsSequenceStart(rest[1]) || (rest.size() == 2 && timeout_expired)) return Keyed(1, Special(KIND_ESC));
    return WithAlt(DecodeControl(rest, timeout_expired, profile));
}

}  // namespace

DECODED DecodeKey(std::span<const uint8_t> bytes, bool timeout_expired, const DECODER_PROFILE& profile) {
    if (bytes.empty()) return {DECODE_NONE, 0, {}};
    STEP step = bytes[0] == ESC ? DecodeEscape(bytes, timeout_expired, profile)
                                : DecodeByte(bytes, timeout_expired, profile);
    if (step.status != DECODE_KEY) return {step.status, step.consumed, {}};
    std::optional<PC_KEY> key = Compose(step.event);
    if (!key) return {DECODE_DROPPED, step.consumed, {}};
    return {DECODE_KEY, step.consumed, *key};
}

TERM_FAMILY FamilyOfTerm(std::string_view term) {
    if (term.starts_with("rxvt")) return FAMILY_RXVT;
    if (term.starts_with("linux")) return FAMILY_LINUX;
    return FAMILY_XTERM;
}
