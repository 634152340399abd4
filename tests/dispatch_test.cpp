// The key dispatch: every key of the map reaches its handler, every other
// key is dropped without a trace, and Alt-F10 ends the program.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

#include "harness.h"
#include "keys/bases.h"
#include "keys/copyout.h"
#include "keys/edit.h"
#include "keys/operators.h"
#include "keys/paste.h"
#include "keys/toggles.h"
#include "platform/console.h"
#include "tervan.h"

namespace {

// The byte half of the key map, written out by hand so the test does not lean on the dispatcher's
// own table. A byte absent from this map is expected to have no handler.
std::map<int, HANDLER> ExpectedBytes() {
    std::map<int, HANDLER> map;
    // Ctrl-A, D, N, P, R and S, then space, $ * + - / and ^ all share one handler.
    for (int b : {1, 4, 14, 16, 18, 19, 32, 36, 42, 43, 45, 47, 94}) map[b] = OperatorKey;
    map[8] = BackspaceKey;
    map[9] = SwitchField;
    map[46] = SwitchField;
    map[13] = EnterKey;
    map[61] = CalculateKey;
    for (int b : {3, 17, 24}) map[b] = QuitHint;  // Ctrl-C, Ctrl-Q, Ctrl-X
    map[25] = CopyOut;                            // Ctrl-Y
    // Letters go to the same handler as 0 to 9, in either case, since bases run up to 36.
    for (int b = '0'; b <= '9'; ++b) map[b] = DigitEntry;
    for (int b = 'A'; b <= 'Z'; ++b) map[b] = DigitEntry;
    for (int b = 'a'; b <= 'z'; ++b) map[b] = DigitEntry;
    return map;
}

// The scan-code half, with the same rule: a code that is not listed must have no handler.
std::map<int, HANDLER> ExpectedScans() {
    return {{F1, HelpKey},          {F2, BinCur},       {F3, CopyResult},   {F4, CaseDisp},
            {F5, ChngBasCur},       {F6, ToggleSign},   {F7, RotBDHCur},    {F8, HexCur},
            {F9, ClrCur},           {F10, DecCur},      {Home, HomeKey},    {UpArr, UpKey},
            {LtArr, LeftKey},       {RtArr, RightKey},  {End, EndKey},      {DnArr, DownKey},
            {Ins, InsKey},          {Del, DelKey},      {sF2, BinAll},      {sF3, CopyOther},
            {sF4, CoorDisp},        {sF5, ChngBasAll},  {sF6, RepeatCmd},   {sF7, RotBDHAll},
            {sF8, HexAll},          {sF9, ClrAll},      {sF10, DecAll},     {cF3, CopyAndCalculate},
            {cF4, SignDisp},        {cF5, AltrBasCur},  {cF7, RotFulCur},   {aF5, AltrBasAll},
            {aF7, RotFulAll},       {aF10, Quit},       {alt1, InvertKey},
            {cIns, CopyOut}};
}

TEST(Dispatch, EveryByteReachesItsHandlerOrNone) {
    std::map<int, HANDLER> expected = ExpectedBytes();
    // Byte 0 is left out: on the PC keyboard a zero character announces an extended key, which is
    // looked up by scan code instead.
    for (int b = 1; b < 256; ++b) {
        auto it = expected.find(b);
        // Both directions are checked. A lost mapping fails, and so does a newly mapped byte that
        // was not added to ExpectedBytes.
        EXPECT_EQ(ByteHandler(static_cast<uint8_t>(b)), it == expected.end() ? nullptr : it->second) << "byte " << b;
    }
}

TEST(Dispatch, EveryScanCodeReachesItsHandlerOrNone) {
    std::map<int, HANDLER> expected = ExpectedScans();
    for (int code = 0; code < 256; ++code) {
        auto it = expected.find(code);
        EXPECT_EQ(ScanHandler(static_cast<int16_t>(code)), it == expected.end() ? nullptr : it->second)
            << "scan code " << code;
    }
}

// Everything but the key being handled, which every key changes.
bool SameState(CALC_STATE a, const CALC_STATE& b) {
    // The first argument is a copy, so its four key fields can be overwritten with those of the
    // second; the final == then compares what is left, and neither caller's state changes.
    a.main_byte = b.main_byte;
    a.aux_byte = b.aux_byte;
    a.key_shift = b.key_shift;
    a.key_make = b.key_make;
    return a == b;
}

TEST(Dispatch, UnmappedKeysLeaveNoTrace) {
    // Byte 27 belongs here too: a lone Esc only prepares the next key, so by itself it must change
    // neither state nor screen.
    const PC_KEY keys[] = {Key(27),         Key('!'),        Key(26),         Key(static_cast<char>(0x80)),
                           Key(static_cast<char>(0xE9)),     Ext(PgDn),       Ext(PgUp),
                           Ext(sF1),        Ext(cF1),        Ext(cF2),        Ext(cF6),
                           Ext(cF8),        Ext(cF10),       Ext(aF1),        Ext(aF6),
                           Ext(aF9),        Ext(0),          Ext(58),         Ext(121),
                           Ext(133)};
    for (const PC_KEY& key : keys) {
        Harness h;
        // A run with no keys waiting brings up the first screen, so the snapshots below differ
        // from the later ones only by what the key did.
        h.Run();
        CALC_STATE before = h.state;
        std::string screen = h.Dump();
        h.Press(key).Run();
        EXPECT_TRUE(SameState(before, h.state)) << "key " << int(key.ch) << "/" << int(key.scan);
        EXPECT_EQ(h.Dump(), screen) << "key " << int(key.ch) << "/" << int(key.scan);
        EXPECT_EQ(h.backend.sounds, 0);
    }
}

TEST(Dispatch, ExtendedKeyClearsTheMessageLine) {
    Harness h;
    h.Run();
    // The text is written straight to the screen, with no command behind it.
    // UnmappedKeysLeaveNoTrace cannot show this clearing, because its message row is blank from
    // the start.
    GotoXY(1, 25);
    Print("a message");
    h.Press(Ext(PgDn)).Run();
    EXPECT_EQ(h.Trimmed(25), "");
}

TEST(Dispatch, AltF10ClearsTheScreenAndQuitsWithoutAnotherRefresh) {
    Harness h;
    // Quit is queued ahead of three more characters, so a loop that read on after quitting would
    // leave fewer than three in the queue.
    h.Press(Ext(aF10)).Type("123").Run();
    EXPECT_TRUE(h.Quit());
    for (int y = 1; y <= 25; ++y) EXPECT_EQ(h.Trimmed(y), "") << "row " << y;
    EXPECT_EQ(h.backend.keys.size(), 3u);  // nothing read after the quit
}

// Where other programs quit, the message row says how to quit here; nothing
// else changes, there is no beep, and the next key clears the message.
TEST(Dispatch, CtrlCQAndXSayHowToQuit) {
    for (char key : {'\x03', '\x11', '\x18'}) {
        Harness h;
        // A number and an operator are entered first, so that a hint which disturbed the
        // calculation would show up in the state comparison.
        h.Type("12+").Run();
        CALC_STATE before = h.state;
        h.Type(std::string(1, key)).Run();
        EXPECT_EQ(h.Trimmed(25), QUIT_HINT) << int(key);
        EXPECT_TRUE(SameState(before, h.state)) << int(key);
        EXPECT_FALSE(h.Quit());
        EXPECT_EQ(h.backend.sounds, 0);
        // PgDn has no handler, so the message must be cleared by the dispatch itself and not by
        // some command.
        h.Press(Ext(PgDn)).Run();
        EXPECT_EQ(h.Trimmed(25), "") << int(key);
    }
}

TEST(Dispatch, StartUpState) {
    Harness h;
    EXPECT_TRUE(HasFlag(h.state, OP_1, OVERWRITE));
    // Equality is stricter than the HasFlag test before it: no other bit may be set at the start.
    EXPECT_EQ(h.state.flags[OP_1], OVERWRITE);
    EXPECT_EQ(h.state.line, OP_1);
    EXPECT_EQ(h.state.operation, NUL);
    for (int l = OP_1; l <= RES; ++l) {
        EXPECT_EQ(h.state.base[l], 10);
        EXPECT_STREQ(h.state.num[l][INTEG].data(), "0");
        EXPECT_STREQ(h.state.num[l][FRACT].data(), "0");
        EXPECT_EQ(h.state.num_sign[l], POS);
    }
    // CellAt takes the column first, then the row: column 4 is blank in rows 12 and 15 while no
    // operation is chosen.
    EXPECT_EQ(CellAt(4, 12).ch, ' ');
    EXPECT_EQ(CellAt(4, 15).ch, ' ');
}

TEST(Dispatch, FlagsKeepGlobalAndPerLineBitsApart) {
    CALC_STATE state;
    InitState(state);
    SetFlag(state, OP_1, OVERWRITE);
    SetFlag(state, OP_1, MODIFIED_INTEG);
    ClearFlag(state, OP_1, MODIFIED_INTEG);
    // Exact equality shows that ClearFlag took away its own bit and left OVERWRITE alone.
    EXPECT_EQ(state.flags[OP_1], OVERWRITE);
    SetAnchor(state, OP_2);
    // The flags set on OP_1 must not leak to OP_2, which holds the anchor bit and nothing else.
    EXPECT_EQ(state.flags[OP_2], RETURN_TO_ANCHOR);
    // MarkModified picks its bit from the line's current field, so the field has to be set before
    // the call.
    state.field[OP_2] = FRACT;
    MarkModified(state, OP_2);
    EXPECT_TRUE(HasFlag(state, OP_2, MODIFIED_FRACT));
    EXPECT_FALSE(HasFlag(state, OP_2, MODIFIED_INTEG));
}

}  // namespace

namespace {

struct ESC_PREFIX_CASE {
    const char* label;
    std::vector<PC_KEY> keys;
    int16_t base_op1;  // base of the first line afterwards
    bool quit;
};

// Esc typed at human speed (a lone Esc) gives the next key its Alt or Ctrl
// form, or turns a digit into a function key.
TEST(Dispatch, EscPrefixReachesAltAndCtrlFunctionKeys) {
    // All bases start at 10. The "Esc 0" case goes to 16 first, so that coming back to 10 proves
    // something. In the last two cases a prefix still in force would make F8 into Alt-F8 or
    // Ctrl-F8, which have no handler, and the base would not reach 16. Only the first line is
    // checked, so Alt-F7 and Ctrl-F7 both read 11 here; the later tables tell them apart.
    const ESC_PREFIX_CASE cases[] = {
        {"Esc F10 quits", {Key(27), Ext(F10)}, 10, true},
        {"Esc Esc Esc F10 is Ctrl-F10 (nothing)", {Key(27), Key(27), Key(27), Ext(F10)}, 10, false},
        {"Esc F7 steps all lines up", {Key(27), Ext(F7)}, 11, false},
        {"Esc Shift-F7 steps all lines down", {Key(27), Ext(sF7, SHIFT_LEFT)}, 9, false},
        {"Esc Esc F7 steps the current line up", {Key(27), Key(27), Ext(F7)}, 11, false},
        {"Esc 8 is F8", {Key(27), Key('8')}, 16, false},
        {"Esc 0 is F10", {Ext(F8), Key(27), Key('0')}, 10, false},
        {"Esc Right then F8 is plain F8", {Key(27), Ext(RtArr), Ext(F8)}, 16, false},
        {"the prefix is used once", {Key(27), Ext(F7), Ext(F8)}, 16, false},
    };
    for (const ESC_PREFIX_CASE& c : cases) {
        Harness h;
        for (const PC_KEY& key : c.keys) h.Press(key);
        h.Run();
        EXPECT_EQ(h.Quit(), c.quit) << c.label;
        EXPECT_EQ(h.state.base[OP_1], c.base_op1) << c.label;
    }
}

struct ESC_DIGIT_CASE {
    const char* label;
    std::vector<PC_KEY> keys;
    // In the order OP_1, OP_2, RES.
    std::array<int16_t, 3> bases;  // of the three lines afterwards
    bool quit;
};

// Every function-key command through Esc and digits alone: no function key,
// no Alt, no Shift held.
TEST(Dispatch, EscWithDigitsReachesEveryFunctionKeyForm) {
    const PC_KEY esc = Key(27);
    // A digit takes one Esc more than a real function key for the same form: Esc 8 is plain F8,
    // two Escs before 7 give Alt-F7 and three give Ctrl-F7, while a single Esc before F7 itself is
    // already Alt-F7. An s adds Shift without using up the prefix, but only once.
    const ESC_DIGIT_CASE cases[] = {
        {"Esc Esc 0 quits (Alt-F10)", {esc, esc, Key('0')}, {10, 10, 10}, true},
        {"Esc Esc 7 is Alt-F7: all lines up", {esc, esc, Key('7')}, {11, 11, 11}, false},
        {"Esc Esc s 7 is Alt+Shift-F7: all lines down", {esc, esc, Key('s'), Key('7')}, {9, 9, 9}, false},
        {"Esc Esc Esc 7 is Ctrl-F7: the current line up", {esc, esc, esc, Key('7')}, {11, 10, 10}, false},
        {"Esc Esc Esc S 7 is Ctrl+Shift-F7: the current line down", {esc, esc, esc, Key('S'), Key('7')},
         {9, 10, 10}, false},
        {"Esc s 8 is Shift-F8: all lines to 16", {esc, Key('s'), Key('8')}, {16, 16, 16}, false},
        {"Esc 8 then Esc s 0 is Shift-F10: all lines to 10", {esc, Key('8'), esc, Key('s'), Key('0')},
         {10, 10, 10}, false},
        {"Esc s Esc 7: Shift stays, the Escs count on", {esc, Key('s'), esc, Key('7')}, {9, 9, 9}, false},
        {"Esc s F7 is Alt+Shift-F7", {esc, Key('s'), Ext(F7)}, {9, 9, 9}, false},
        {"Esc s then a letter: the letter alone", {esc, Key('s'), Key('a'), Ext(F8)}, {16, 10, 10}, false},
        {"s without Esc is a digit", {Key('s'), Ext(F8)}, {16, 10, 10}, false},
        {"Esc s s: the second s ends the prefix", {esc, Key('s'), Key('s'), Key('8')}, {10, 10, 10}, false},
    };
    for (const ESC_DIGIT_CASE& c : cases) {
        Harness h;
        for (const PC_KEY& key : c.keys) h.Press(key);
        h.Run();
        EXPECT_EQ(h.Quit(), c.quit) << c.label;
        // The line constant indexes the array directly, which relies on OP_1 to RES being 0 to 2.
        for (int l = OP_1; l <= RES; ++l) EXPECT_EQ(h.state.base[l], c.bases[l]) << c.label << ", line " << l;
    }
}

struct TIMED_KEY {
    int64_t wait_ms;  // the clock moves on this much before the key comes
    PC_KEY key;
};

struct ESC_TIMING_CASE {
    const char* label;
    std::vector<TIMED_KEY> keys;
    int16_t base_op1;
    int16_t base_op2;  // tells the All forms from the current-line ones
    bool quit;
};

// The prefix lasts a second after the last Esc; later keys are themselves.
TEST(Dispatch, EscPrefixLastsASecondAfterTheLastEsc) {
    // The limit is inclusive: 1000 ms still counts, 1001 does not. Plain F7 takes 10 to 16, so a
    // 16 means the prefix had lapsed. With waits of 900 and 900 both Escs count, giving Ctrl-F7
    // and 11 on the first line alone; with 1500 the first Esc has lapsed, so the second stands
    // alone and Alt-F7 moves both lines to 11.
    const ESC_TIMING_CASE cases[] = {
        {"Esc F10 within the second quits", {{0, Key(27)}, {1000, Ext(F10)}}, 10, 10, true},
        {"Esc F10 after the second is F10: decimal", {{0, Ext(F8)}, {0, Key(27)}, {1001, Ext(F10)}}, 10, 10, false},
        {"Esc, a minute, then 7 is a digit, not F7", {{0, Key(27)}, {60000, Key('7')}}, 10, 10, false},
        {"Esc F7 after the second is F7", {{0, Key(27)}, {1001, Ext(F7)}}, 16, 10, false},
        {"a late Esc starts a new prefix", {{0, Key(27)}, {5000, Key(27)}, {10, Ext(F10)}}, 10, 10, true},
        {"Esc, late Esc, F7 is Alt-F7", {{0, Key(27)}, {1500, Key(27)}, {900, Ext(F7)}}, 11, 11, false},
        {"the second counts from the last Esc", {{0, Key(27)}, {900, Key(27)}, {900, Ext(F7)}}, 11, 10, false},
        {"a late key after Esc Esc is itself", {{0, Key(27)}, {0, Key(27)}, {1200, Ext(F7)}}, 16, 10, false},
        {"Esc Esc s, a second and more, 7 is a digit", {{0, Key(27)}, {0, Key(27)}, {900, Key('s')}, {1001, Key('7')}},
         10, 10, false},
        {"the second counts from the s", {{0, Key(27)}, {0, Key(27)}, {900, Key('s')}, {900, Key('7')}}, 9, 9, false},
    };
    for (const ESC_TIMING_CASE& c : cases) {
        Harness h;
        // Each key gets a Run of its own below, so an Esc has to stay in force from one Run to the
        // next.
        h.keep_esc_prefix = true;
        for (const TIMED_KEY& k : c.keys) {
            // The clock moves before the key is queued and run, so the key is handled at its later
            // time.
            h.backend.AdvanceClock(k.wait_ms);
            h.Press(k.key).Run();
        }
        EXPECT_EQ(h.Quit(), c.quit) << c.label;
        EXPECT_EQ(h.state.base[OP_1], c.base_op1) << c.label;
        EXPECT_EQ(h.state.base[OP_2], c.base_op2) << c.label;
    }
}

TEST(Dispatch, EscAfterTheSecondLeavesTheDigitTyped) {
    Harness h;
    h.Press(Key(27)).Run();
    h.backend.AdvanceClock(2000);
    h.Press(Key('7')).Run();
    // Value and base together settle it: had the Esc still counted, 7 would have acted as F7 and
    // changed the base to 16.
    EXPECT_EQ(h.state.integ[OP_1], 7);
    EXPECT_EQ(h.state.base[OP_1], 10);
}

TEST(Dispatch, EscBeforeADigitIsNotTyped) {
    Harness h;
    h.Press({Key('5'), Key(27), Key('2')}).Run();  // Esc 2 is F2: base 2
    // The value stays 5, not 52: the digit after Esc is used up as a command, and changing the
    // base rewrites the number without altering its value.
    EXPECT_EQ(h.state.integ[OP_1], 5);
    EXPECT_EQ(h.state.base[OP_1], 2);
}

}  // namespace
