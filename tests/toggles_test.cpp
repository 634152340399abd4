// The display toggles (letter case, coordinates, plus sign), clearing one
// line or all lines, and the hand-over to key repetition, run as key scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "keys/toggles.h"
#include "platform/console.h"

namespace {

// The number shown on a calculator line, blanks removed: "-FF.0".
std::string Shown(const Harness& h, int l) {
    std::string text;
    // Starts at the sign character in column 17 and stops before the frame in column 64, so sign,
    // digits and point are all taken in.
    for (char c : h.RawRow(10 + 3 * l).substr(16, 47)) {
        if (c != ' ') text += c;
    }
    return text;
}

// The coordinates column of a line (columns 8 to 12).
std::string Coordinates(const Harness& h, int l) { return h.RawRow(10 + 3 * l).substr(7, 5); }

// The second operand begins with a digit, which shows that MIXED capitalises only a letter in
// first place.
struct CASE_ROW {
    int presses;  // of F4
    int16_t num_case;
    const char* first;   // OP_1: hex ABC.DE
    const char* second;  // OP_2: hex 1AB.0
};

TEST(CaseDisp, F4RotatesUpperLowerMixedOnEveryLine) {
    // Integer and fraction are separate strings, so MIXED gives each its own capital, as in
    // "Abc.De". The last row closes the cycle of three.
    const CASE_ROW rows[] = {
        {0, UPPER, "ABC.DE", "1AB.0"},
        {1, LOWER, "abc.de", "1ab.0"},
        {2, MIXED, "Abc.De", "1ab.0"},
        {3, UPPER, "ABC.DE", "1AB.0"},
    };
    for (const CASE_ROW& row : rows) {
        // Each row needs a new harness, so that the presses count from the initial upper case.
        Harness h;
        // F8 changes the base of the current line only, so it is pressed again after moving to
        // OP_2.
        h.Press(Ext(F8)).Type("abc\tde").Press({Ext(DnArr), Ext(F8)}).Type("1ab");
        for (int i = 0; i < row.presses; ++i) h.Press(Ext(F4));
        h.Run();
        EXPECT_EQ(h.state.num_case, row.num_case) << row.presses;
        EXPECT_EQ(Shown(h, OP_1), row.first) << row.presses;
        EXPECT_EQ(Shown(h, OP_2), row.second) << row.presses;
        // The case is display only.
        EXPECT_EQ(h.state.integ[OP_1], 0xABC) << row.presses;
        // Two hex digits make 222/256, which binary holds exactly, so the test for equality is
        // sound.
        EXPECT_EQ(h.state.fract[OP_1], 0xDE / 256.0_ext) << row.presses;
    }
}

TEST(CaseDisp, MixedShowsLowerCaseBehindTheLeadingSlot) {
    Harness h;
    // Home goes to the leftmost digit, and Left from there opens the blank slot in front of it.
    h.Press(Ext(F8)).Type("abc").Press({Ext(F4), Ext(F4), Ext(Home), Ext(LtArr)}).Run();
    // Without the slot the next check would not test what it is meant to, so its absence ends the
    // test.
    ASSERT_EQ(h.state.num[OP_1][INTEG][0], ' ');
    // Columns 46 to 49, ending at the units digit. The blank has taken first place, so the a gets
    // no capital.
    EXPECT_EQ(h.RawRow(10).substr(45, 4), " abc");
}

TEST(CaseDisp, ResultAfterF4IsTheSame) {
    Harness h;
    // F4 falls between typing and evaluating, so 255 + 1 = 256 shows that the change of case left
    // the operands' values alone.
    h.Press(Ext(F8)).Type("ff+1").Press({Ext(F4), Ext(F4)}).Type("=").Run();
    EXPECT_EQ(h.state.integ[RES], 256);
}

TEST(DisplayToggles, ShiftF4AndCtrlF4ActOnAllLinesAndTwiceRestore) {
    Harness h;
    // OP_1 = 5, OP_2 = -3, RES = 0.
    h.Type("5+3").Press(Ext(F6)).Run();
    // The harness keeps its state from one Run to the next, so this dump can be compared with the
    // screen after each pair of presses.
    const std::string before = h.Dump();

    h.Press(Ext(sF4)).Run();
    EXPECT_TRUE(HasFlag(h.state, OP_1, COORD_DISPLAY));
    // Each line has one integer digit with the cursor on it, which gives 1 - 0 = 1, and a fraction
    // cursor at 0, which gives 0 + 1 = 1.
    for (int l = OP_1; l <= RES; ++l) EXPECT_EQ(Coordinates(h, l), " 1, 1") << l;
    h.Press(Ext(sF4)).Run();
    EXPECT_FALSE(HasFlag(h.state, OP_1, COORD_DISPLAY));
    EXPECT_EQ(h.Dump(), before);

    h.Press(Ext(cF4)).Run();
    EXPECT_TRUE(HasFlag(h.state, OP_1, SIGN_DISPLAY));
    EXPECT_EQ(Shown(h, OP_1), "+5.0");
    EXPECT_EQ(Shown(h, OP_2), "-3.0");
    // Zero gets no plus sign even with the switch on.
    EXPECT_EQ(Shown(h, RES), "0.0");
    h.Press(Ext(cF4)).Run();
    EXPECT_EQ(h.Dump(), before);
    // The global switches share flags[OP_1] with overwrite mode, untouched.
    EXPECT_TRUE(HasFlag(h.state, OP_1, OVERWRITE));
}

TEST(ClrCur, F9ClearsANegativeOperandAndKeepsEverythingElse) {
    Harness h;
    // OP_1 = -FF in base 16, OP_2 = 3, RES = -252 in base 10.
    h.Press(Ext(F8)).Type("ff").Press(Ext(F6)).Type("+3=").Run();
    // The equal sign has to be there first, or its absence after F9 would prove nothing.
    ASSERT_TRUE(HasFlag(h.state, OP_1, EQUAL_SIGN_DISPLAY));
    // Evaluating leaves OP_2 current, so a single Up reaches OP_1.
    h.Press({Ext(UpArr), Ext(F9)}).Run();
    EXPECT_EQ(h.state.integ[OP_1], 0);
    EXPECT_EQ(h.state.num_sign[OP_1], POS);
    EXPECT_EQ(h.state.base[OP_1], 16);
    EXPECT_EQ(Shown(h, OP_1), "0.0");
    EXPECT_EQ(Shown(h, OP_2), "3.0");
    EXPECT_EQ(Shown(h, RES), "-252.0");
    EXPECT_EQ(h.state.operation, ADD);
    EXPECT_EQ(h.state.line, OP_1);
    EXPECT_EQ(CellAt(4, 12).ch, '+');
    // The cleared operand no longer matches the result.
    EXPECT_FALSE(HasFlag(h.state, OP_1, EQUAL_SIGN_DISPLAY));
    EXPECT_EQ(CellAt(4, 15).ch, ' ');
}

TEST(ClrCur, F9ClearsTheResultLineWithoutRefusal) {
    Harness h;
    h.Type("2+3=").Press({Ext(DnArr), Ext(F9)}).Run();
    ASSERT_EQ(h.state.line, RES);
    EXPECT_EQ(h.state.integ[RES], 0);
    EXPECT_EQ(Shown(h, RES), "0.0");
    // An empty message line and no tone together show that the key was not refused.
    EXPECT_EQ(h.Trimmed(25), "");
    EXPECT_EQ(h.backend.sounds, 0);
}

TEST(ClrCur, F9InTheFractionFieldReturnsToTheUnitsDigit) {
    Harness h;
    h.Type("12\t50").Run();
    // The 0 of "50" does not alter the value and is held only in this count, so F9 has to reset it
    // separately.
    ASSERT_EQ(h.state.trailing_zeroes[OP_1], 1);
    h.Press(Ext(F9)).Run();
    EXPECT_EQ(h.state.field[OP_1], INTEG);
    EXPECT_EQ(h.state.fract[OP_1], 0.0_ext);
    EXPECT_EQ(h.state.trailing_zeroes[OP_1], 0);
    EXPECT_EQ(Shown(h, OP_1), "0.0");
    EXPECT_EQ(h.state.locate[OP_1][INTEG], 0);
    // The string is "0" with the cursor at 0, which puts it in column 50 + 0 - 1 = 49.
    EXPECT_EQ(WhereX(), 49);
    EXPECT_EQ(WhereY(), 10);
}

TEST(ClrCur, HandlerEmptiesTheStringsAndAsksForAReread) {
    // The handler is called directly, with no refresh after it, so the request flags it sets can
    // still be seen.
    CALC_STATE state{};
    InitState(state);
    state.line = OP_2;
    state.field[OP_2] = FRACT;
    state.num[OP_2][INTEG] = DIGITS{'1', '2'};
    state.num[OP_2][FRACT] = DIGITS{'5'};
    // Set beforehand to show that ClrCur adds its requests to the flags and does not overwrite
    // them.
    SetFlag(state, OP_2, COME_FROM_LEFT);
    ClrCur(state);
    // Comparing whole buffers demands zeroes throughout, not just a terminator in first place.
    EXPECT_EQ(state.num[OP_2][INTEG], DIGITS{});
    EXPECT_EQ(state.num[OP_2][FRACT], DIGITS{});
    EXPECT_EQ(state.field[OP_2], INTEG);
    EXPECT_EQ(state.flags[OP_2], MODIFIED_INTEG | MODIFIED_FRACT | RETURN_TO_ANCHOR | COME_FROM_LEFT);
    EXPECT_EQ(state.flags[OP_1], 0);
    EXPECT_EQ(state.flags[RES], 0);
}

TEST(ClrAll, ShiftF9ClearsAllLinesAndTheOperatorButKeepsBasesAndSwitches) {
    Harness h;
    // FF times 2 leaves 510 in the result, so all three lines hold something to clear. Shift-F8 is
    // what brings the other lines to base 16 as well.
    h.Press(Ext(F8)).Type("ff*2").Press(Ext(sF8)).Type("=").Press({Ext(cF4), Ext(F4), Ext(sF9)}).Run();
    for (int l = OP_1; l <= RES; ++l) {
        EXPECT_EQ(h.state.integ[l], 0) << l;
        EXPECT_EQ(h.state.num_sign[l], POS) << l;
        EXPECT_EQ(h.state.base[l], 16) << l;
        EXPECT_EQ(Shown(h, l), "0.0") << l;
    }
    EXPECT_EQ(h.state.operation, NUL);
    EXPECT_EQ(h.state.line, OP_1);
    EXPECT_EQ(CellAt(4, 12).ch, ' ');
    EXPECT_EQ(CellAt(4, 15).ch, ' ');
    EXPECT_FALSE(HasFlag(h.state, OP_1, EQUAL_SIGN_DISPLAY));
    EXPECT_TRUE(HasFlag(h.state, OP_1, SIGN_DISPLAY));
    // The single F4 above moved the case from UPPER to LOWER, and clearing must not set it back.
    EXPECT_EQ(h.state.num_case, LOWER);

    // Operator NUL copies the zero second operand.
    h.Type("=").Run();
    EXPECT_EQ(h.state.integ[RES], 0);
    EXPECT_EQ(CellAt(4, 15).ch, '=');
}

TEST(ClrAll, ShiftF9MakesTheFirstOperandCurrentFromAnyLine) {
    const std::vector<std::vector<PC_KEY>> scripts = {
        {},                                     // on OP_1
        {Key('+')},                             // on OP_2
        {Ext(DnArr), Ext(DnArr)},               // on RES
        {Ext(DnArr), Ext(DnArr), Ext(sF9)},     // twice
    };
    for (size_t i = 0; i < scripts.size(); ++i) {
        Harness h;
        // The Tab leaves OP_1 in its fraction field, so the INTEG expected below shows that the
        // field is reset too.
        h.Press({Key('7'), Key('\t'), Key('1')});
        for (const PC_KEY& key : scripts[i]) h.Press(key);
        h.Press(Ext(sF9)).Run();
        EXPECT_EQ(h.state.line, OP_1) << i;
        EXPECT_EQ(h.state.field[OP_1], INTEG) << i;
        EXPECT_EQ(WhereY(), 10) << i;
        EXPECT_EQ(WhereX(), 49) << i;
    }
}

TEST(RepeatCmd, ShiftF6QueuesTheKeyForTheMainLoop) {
    Harness h;
    // The 3 up to Enter is the count and the 7 is the key to repeat, so OP_1 receives 7 three
    // times.
    h.Press({Ext(sF6), Key('3'), EnterPress(), Key('7')}).Run();
    EXPECT_EQ(h.state.integ[OP_1], 777);
}

}  // namespace
