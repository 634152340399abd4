// The refresh: conversion of edited fields with restore on failure, the
// rendered and printed lines, cursor anchoring and clamping, letter case.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "harness.h"
#include "invariants.h"
#include "platform/console.h"
#include "screen/layout.h"
#include "screen/refresh.h"

namespace {

using SETUP = void (*)(CALC_STATE&);

// Columns from..to of row y as UTF-8, blanks kept.
std::string Exact(const Harness& h, int y, int from, int to) {
    // The bounds are one-based and inclusive, so columns 49 to 61 become substr(48, 13). The cut
    // comes before the conversion because the raw row has one byte per column, while a bar takes
    // three bytes in UTF-8 and would shift the columns after it.
    return Cp437ToUtf8(h.RawRow(y).substr(from - 1, to - from + 1));
}

// Only queues the keys; the caller chains Run() on the returned harness to have them handled.
Harness& Script(Harness& h, const char* keys) {
    for (const PC_KEY& key : ScriptKeys(keys)) h.Press(key);
    return h;
}

// One case: a state to start from, the keys to play and the piece of the first operand's line they
// must leave. The expected text has to be exactly to - from + 1 columns wide, blanks included,
// because Exact trims nothing.
struct SHOWN {
    const char* name;
    SETUP setup;  // applied before the first refresh, or null
    const char* keys;
    int from;  // columns of row 10
    int to;
    std::string expected;
};

void Negative5(CALC_STATE& s) {
    s.integ[OP_1] = 5;
    s.num_sign[OP_1] = NEG;
}
void Coords(CALC_STATE& s) { SetFlag(s, OP_1, COORD_DISPLAY); }
void Signs(CALC_STATE& s) { SetFlag(s, OP_1, SIGN_DISPLAY); }
// 2147483647 is 2^31 - 1, which is 31 ones in binary, the widest integer the digit column has to
// hold.
void Base2Full(CALC_STATE& s) {
    s.base[OP_1] = 2;
    s.integ[OP_1] = 2147483647;
}
// 0.6875 is 11/16, the single digit B, so the fraction has a letter of its own to recase. The
// integers used below are 10*256 + 11*16 + 12 = 2748 for ABC and 256 + 10*16 + 11 = 427 for 1AB.
void Hex(CALC_STATE& s, int32_t integ, CASE num_case) {
    s.base[OP_1] = 16;
    s.integ[OP_1] = integ;
    s.fract[OP_1] = 0.6875_ext;  // 0.B
    s.num_case = num_case;
}
void HexLower(CALC_STATE& s) { Hex(s, 2748, LOWER); }  // ABC
void HexMixed(CALC_STATE& s) { Hex(s, 2748, MIXED); }
void HexMixedDigitFirst(CALC_STATE& s) { Hex(s, 427, MIXED); }  // 1AB
// A fraction of a whole 1 has no digits of its own after the point, so the refresh must carry it
// into the integer: 5 and 1.0 are shown as 6.0.
void FractionCarries(CALC_STATE& s) {
    s.integ[OP_1] = 5;
    s.fract[OP_1] = 1.0_ext;
}

// The column ranges follow the line's layout: coordinates in 8 to 12, a bar in 14, the sign in 17,
// integer digits right-aligned to 49, the point in 50 and the fraction from 51. A change of layout
// means changing these ranges together with those in Shown.
const SHOWN CASES[] = {
    {"typed zeros stay", nullptr, ".500", 49, 61, "0.500        "},
    {"a refused digit keeps the typed zeros", nullptr, ".500X", 49, 61, "0.500        "},
    {"emptied integer", nullptr, "5{B}", 49, 51, "0.0"},
    {"emptied fraction", nullptr, ".5{B}", 49, 51, "0.0"},
    {"negative", Negative5, "", 17, 19, "-  "},
    {"negative edited to zero", Negative5, "{X}", 17, 49, std::string(32, ' ') + "0"},
    {"and typed again", Negative5, "{X}7", 17, 17, " "},
    {"coordinates", Coords, "", 8, 14, " 1, 1 ║"},
    {"coordinates of the slot", Coords, "123{H}{L}", 8, 12, " 4, 1"},
    {"coordinates after the fraction", Coords, "12.25", 8, 12, " 1, 3"},
    {"plus sign", Signs, "5", 17, 19, "+  "},
    {"no plus for zero", Signs, "5{X}", 17, 19, "   "},
    {"31 binary digits fill the column", Base2Full, "", 18, 50, " 1111111111111111111111111111111."},
    {"lower case", HexLower, "", 46, 51, " abc.b"},
    {"mixed case", HexMixed, "", 46, 51, " Abc.B"},
    {"mixed case, digit first", HexMixedDigitFirst, "", 46, 51, " 1ab.B"},
    {"mixed case with the slot", HexMixed, "{L}{L}{L}", 45, 49, "  abc"},
    {"the fraction's carry", FractionCarries, "", 48, 52, " 6.0 "},
};

TEST(RefreshLines, ShowsTheLine) {
    for (const SHOWN& c : CASES) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.keys);
        Harness h;
        // The state is altered before the first Run, so the opening refresh has to build the line
        // from the stored values; with an empty key string that is all the case exercises.
        if (c.setup != nullptr) c.setup(h.state);
        WatchInvariants(h);
        Script(h, c.keys).Run();
        EXPECT_EQ(Exact(h, 10, c.from, c.to), c.expected);
    }
}

TEST(RefreshLines, PrintsTheWholeLayout) {
    Harness h;
    h.Run();
    // The pieces add up to the 69 columns from 8 to 76: 11 up to the integer field, 30 blanks, the
    // three of 0.0, 10 blanks and 15 for the base box. The cursor then rests on the units digit in
    // column 49.
    EXPECT_EQ(Exact(h, 10, 8, 76), "      ║    " + std::string(30, ' ') + "0.0" + std::string(10, ' ') + "  ║ @ base ║ 10");
    EXPECT_EQ(WhereX(), 49);
    EXPECT_EQ(WhereY(), 10);

    // In base 36 the digit for 35 is Z, and 0.5 * 36 = 18 gives I. These values are written
    // straight into the state of the second operand, whose line is row 13; the cursor is expected
    // on its first fraction digit, column 51.
    h.state.base[OP_2] = 36;
    h.state.integ[OP_2] = 35;
    h.state.fract[OP_2] = 0.5_ext;
    h.state.num_sign[OP_2] = NEG;
    SetFlag(h.state, OP_1, COORD_DISPLAY);
    Script(h, "{D}{T}").Run();
    EXPECT_EQ(Exact(h, 13, 8, 76), " 1, 1 ║  - " + std::string(30, ' ') + "Z.I" + std::string(10, ' ') + "  ║ @ base ║ 36");
    EXPECT_EQ(WhereX(), 51);
    EXPECT_EQ(WhereY(), 13);
}

// The same carry as in FractionCarries, but 2147483647 + 1 does not fit an int32_t. The stored
// integer must stay as it is and the columns on both sides of the digits must keep their frame;
// which digits appear is left unchecked.
TEST(RefreshLines, CarryOverTheLargestIntegerStaysInTheFrame) {
    Harness h;
    h.state.integ[OP_1] = 2147483647;
    h.state.fract[OP_1] = 1.0_ext;
    h.Run();
    EXPECT_EQ(h.state.integ[OP_1], 2147483647);
    EXPECT_EQ(Exact(h, 10, 64, 76), "║ @ base ║ 10");
    EXPECT_EQ(Exact(h, 10, 14, 18), "║    ");
}

TEST(RefreshLines, AnchorsAndClampsTheActiveCursor) {
    // Cursor positions count from the left of each part, so in 123 the units digit is 2, and in 25
    // the last digit is 1 with the free slot after it at 2. Only the active field's cursor is
    // corrected: the 9 and the 7 in the other part stay. A fraction cursor may rest on slot 2, but
    // 5 goes back to digit 1, not to the slot. Anchoring sets both parts, to the units digit and
    // the first fraction digit.
    const struct {
        const char* name;
        FIELD field;
        int8_t locate_integ;
        int8_t locate_fract;
        bool anchor;
        int8_t want_integ;
        int8_t want_fract;
    } cases[] = {
        // Integer 123, fraction 25.
        {"anchors", FRACT, 0, 2, true, 2, 0},
        {"integer cursor past the units digit", INTEG, 5, 9, false, 2, 9},
        {"fraction cursor after the last digit", FRACT, 7, 2, false, 7, 2},
        {"fraction cursor past the field", FRACT, 7, 5, false, 7, 1},
    };
    for (const auto& c : cases) {
        Harness h;
        h.Type("123.25").Run();
        h.state.field[OP_1] = c.field;
        h.state.locate[OP_1] = {c.locate_integ, c.locate_fract};
        if (c.anchor) SetFlag(h.state, OP_1, RETURN_TO_ANCHOR);
        // No keys are queued for this second Run, so the corrected positions and the cleared
        // request flag come from the refresh alone.
        h.Run();
        EXPECT_EQ(h.state.locate[OP_1][INTEG], c.want_integ) << c.name;
        EXPECT_EQ(h.state.locate[OP_1][FRACT], c.want_fract) << c.name;
        EXPECT_FALSE(HasFlag(h.state, OP_1, RETURN_TO_ANCHOR)) << c.name;
    }
}

// A successful re-conversion, even one that keeps the value, means the
// result no longer belongs to the operands; a refused one changes nothing.
TEST(RefreshLines, EditsEraseTheEqualSignAndTheInversionUnlessRefused) {
    const struct {
        const char* keys;
        bool erased;
    } cases[] = {
        {"7", true}, {".5", true}, {".{E}{X}", true}, {"G", false}, {".X", false}
    };
    for (const auto& c : cases) {
        Harness h;
        h.Run();
        // The equal sign and the inversion are planted by hand, without a calculation. This
        // follows the first Run so that only the refresh after the keys can remove them. The flag
        // and the character on the screen are separate, hence both are set here and both are
        // checked.
        SetFlag(h.state, OP_1, EQUAL_SIGN_DISPLAY);
        GotoXY(4, 15);
        Print("=");
        h.state.inv_integ[OP_1] = 3;
        h.state.inv_fract[OP_1] = 0.25_ext;
        Script(h, c.keys).Run();
        EXPECT_EQ(HasFlag(h.state, OP_1, EQUAL_SIGN_DISPLAY), !c.erased) << c.keys;
        EXPECT_EQ(CellAt(4, 15).ch, c.erased ? ' ' : '=') << c.keys;
        EXPECT_EQ(h.state.inv_integ[OP_1], c.erased ? 0 : 3) << c.keys;
        EXPECT_EQ(h.state.inv_fract[OP_1], c.erased ? 0.0_ext : 0.25_ext) << c.keys;
    }
}

// Line l as shown: its coordinates, sign, digits (blanks around them left
// out) and base, between bars.
std::string Shown(const Harness& h, int l) {
    // Signs and coordinates are cut at fixed columns, but the digits are trimmed so that the steps
    // can name them without padding. The point is part of columns 19 to 61, so the trimming finds
    // something that is not a blank even for a short number.
    const int y = LineRow(l);
    std::string digits = Exact(h, y, 19, 61);
    digits.erase(0, digits.find_first_not_of(' '));
    digits.erase(digits.find_last_not_of(' ') + 1);
    return Exact(h, y, 8, 12) + "|" + Exact(h, y, 17, 17) + "|" + digits + "|" + Exact(h, y, 75, 76);
}

// Every line is on the screen and unchanged before each step, so that a line
// printed again only where something it shows changed must still follow
// every change: of its value, sign, base, field and cursor, of each display
// toggle, and of the cells under it.
TEST(RefreshLines, LinesLeftAsTheyWereFollowEveryChange) {
    // The steps build on each other: one harness runs through them all, so inserting or reordering
    // one changes what the later ones must show. The numbers can be checked by hand: 1A.8 is 26.5
    // and 2B is 43, their sum is 69.5, and after the sign change the product is -1139.5. Mixed
    // case looks like lower case here because both integers begin with a digit. In the last step
    // only the base column tells the lines apart, 1.0 being the same in bases 2 and 10.
    const struct {
        const char* name;
        std::vector<PC_KEY> keys;
        std::array<std::string, NUM_LINES> shown;  // OP_1, OP_2, RES
    } steps[] = {
        {"lines shown", {}, {"     | |1A.8|16", "     | |2B.0|16", "     | |69.5|10"}},
        {"lower case", {Ext(F4)}, {"     | |1a.8|16", "     | |2b.0|16", "     | |69.5|10"}},
        {"mixed case", {Ext(F4)}, {"     | |1a.8|16", "     | |2b.0|16", "     | |69.5|10"}},
        {"upper case again", {Ext(F4)}, {"     | |1A.8|16", "     | |2B.0|16", "     | |69.5|10"}},
        {"plus signs", {Ext(cF4)}, {"     |+|1A.8|16", "     |+|2B.0|16", "     |+|69.5|10"}},
        {"coordinates", {Ext(sF4)}, {" 1, 2|+|1A.8|16", " 1, 1|+|2B.0|16", " 1, 1|+|69.5|10"}},
        {"cursor moved", {Ext(UpArr), Ext(LtArr)}, {" 1, 1|+|1A.8|16", " 1, 1|+|2B.0|16", " 1, 1|+|69.5|10"}},
        {"sign changed", {Ext(F6)}, {" 1, 1|-|1A.8|16", " 1, 1|+|2B.0|16", " 1, 1|+|69.5|10"}},
        {"field changed", {Key('.')}, {" 1, 1|-|1A.8|16", " 1, 1|+|2B.0|16", " 1, 1|+|69.5|10"}},
        {"operator and equal sign", {Key('*'), Key('=')}, {" 1, 1|-|1A.8|16", " 1, 1|+|2B.0|16", " 1, 1|-|1139.5|10"}},
        {"base changed", {Ext(F10)}, {" 1, 1|-|1A.8|16", " 1, 1|+|43.0|10", " 1, 1|-|1139.5|10"}},
        {"all bases changed", {Ext(sF2)},
         {" 1, 1|-|11010.1| 2", " 1, 1|+|101011.0| 2", " 1, 1|-|10001110011.1| 2"}},
        {"plus signs off", {Ext(cF4)}, {" 1, 1|-|11010.1| 2", " 1, 1| |101011.0| 2", " 1, 1|-|10001110011.1| 2"}},
        {"coordinates off", {Ext(sF4)}, {"     |-|11010.1| 2", "     | |101011.0| 2", "     |-|10001110011.1| 2"}},
        {"help page over the lines and back", {Ext(F1), Key('\x1b')},
         {"     |-|11010.1| 2", "     | |101011.0| 2", "     |-|10001110011.1| 2"}},
        {"line cleared and typed", {Ext(F9), Key('1')}, {"     |-|11010.1| 2", "     | |1.0| 2", "     |-|10001110011.1| 2"}},
        {"base changed, digits the same", {Ext(F10)}, {"     |-|11010.1| 2", "     | |1.0|10", "     |-|10001110011.1| 2"}},
    };
    Harness h;
    WatchInvariants(h);
    h.Press(Ext(F8)).Type("1a.8").Press({Ext(DnArr), Ext(F8)}).Type("2b+=").Run();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        for (const PC_KEY& key : step.keys) h.Press(key);
        h.Run();
        // All three lines are compared after each step, so a line that should have stayed as it
        // was is tested as well as the one that changed.
        for (int l = OP_1; l <= RES; ++l) EXPECT_EQ(Shown(h, l), step.shown[l]) << "line " << l;
    }
}

TEST(ChangeStrCase, RecasesOnlyLetters) {
    // Mixed case keeps a capital only where a part begins with a letter, and each part is judged
    // by itself: ABC becomes Abc and the fraction B stays, while 1AB, 0F and a leading blank lead
    // to lower case throughout.
    const struct {
        int16_t num_case;
        const char* integ;
        const char* fract;
        const char* want_integ;
        const char* want_fract;
    } cases[] = {
        {UPPER, "ABC", "B", "ABC", "B"},   {LOWER, "ABC", "F0E", "abc", "f0e"}, {MIXED, "ABC", "B", "Abc", "B"},
        {MIXED, "1AB", "0F", "1ab", "0f"}, {MIXED, " AB", "9", " ab", "9"},     {7, "ABC", "B", "ABC", "B"},
    };
    for (const auto& c : cases) {
        // The zeroed arrays supply the terminating NUL that copy_n leaves out and that the string
        // comparisons need.
        NUMBER number{};
        std::copy_n(c.integ, std::char_traits<char>::length(c.integ), number[INTEG].begin());
        std::copy_n(c.fract, std::char_traits<char>::length(c.fract), number[FRACT].begin());
        ChangeStrCase(c.num_case, number);
        EXPECT_STREQ(number[INTEG].data(), c.want_integ) << c.num_case << " " << c.integ;
        EXPECT_STREQ(number[FRACT].data(), c.want_fract) << c.num_case << " " << c.fract;
    }
}

// The checker must see a broken state, or the scenario tests prove nothing.
TEST(CheckInvariants, SeesBrokenStates) {
    // Each entry breaks one rule on a fresh calculator. One zero digit is all a line holds there,
    // so a cursor at 1 is already off the digits, and a minus on the result makes a negative zero.
    const struct {
        const char* name;
        SETUP corrupt;
    } cases[] = {
        {"stale numlen", [](CALC_STATE& s) { s.numlen[OP_1][INTEG] = 3; }},
        {"string not canonical", [](CALC_STATE& s) { s.num[OP_2][INTEG][0] = '7'; }},
        {"negative zero", [](CALC_STATE& s) { s.num_sign[RES] = NEG; }},
        {"cursor off the digits", [](CALC_STATE& s) { s.locate[OP_1][INTEG] = 1; }},
        {"request flag left", [](CALC_STATE& s) { SetFlag(s, OP_2, RETURN_TO_ANCHOR); }},
        {"line not printed", [](CALC_STATE& s) { s.base[RES] = 16; }},
    };
    for (const auto& c : cases) {
        Harness h;
        h.Run();
        // The state has to pass first, so that the complaint below can only come from the
        // corruption. There is no Run in between because a refresh acts on the state; it clears
        // RETURN_TO_ANCHOR, for one.
        EXPECT_EQ(CheckInvariants(h.state), "") << c.name;
        c.corrupt(h.state);
        EXPECT_NE(CheckInvariants(h.state), "") << c.name;
    }
}

}  // namespace
