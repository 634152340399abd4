// The base commands, run headless through the main loop: fixed bases,
// rotations, the base prompt, Change Base (values kept) and Alter Base
// (digits kept, checked first).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "harness.h"
#include "number/convert.h"
#include "platform/console.h"

namespace {

using BASES = std::array<int, NUM_LINES>;

// Put a value on line l before the first refresh renders it, with the
// integer cursor away from its anchor (leftmost digit, come from the left).
void SetLine(Harness& h, int l, int base, int32_t integ, EXTENDED fract = 0.0_ext, SIGN sign = POS) {
    // Only the value fields are set here. The digits in num and their count in numlen come from
    // the refresh inside Run, so Integer, Fraction and Anchored mean nothing for this line until
    // the script has run.
    h.state.base[l] = static_cast<int8_t>(base);
    h.state.integ[l] = integ;
    h.state.fract[l] = fract;
    h.state.num_sign[l] = sign;
    h.state.locate[l][INTEG] = 0;
    // For a one-digit number index 0 is also the anchor, so there this flag alone keeps Anchored
    // false.
    SetFlag(h.state, l, COME_FROM_LEFT);
}

// Values and cursors stay as they are. SetLine writes the base too, so a test that uses both calls
// this one first.
void SetBases(Harness& h, BASES bases) {
    for (int l = OP_1; l <= RES; ++l) h.state.base[l] = static_cast<int8_t>(bases[l]);
}

// Same order as the BASES literals in the tests, so one comparison also catches a line that should
// not have changed.
BASES Bases(const Harness& h) { return {h.state.base[OP_1], h.state.base[OP_2], h.state.base[RES]}; }

// Reads the rendered text, not integ, so a test can check separately that the digits changed and
// the value did not, or the reverse.
std::string Integer(const Harness& h, int l) { return std::string(DigitView(h.state.num[l][INTEG])); }
std::string Fraction(const Harness& h, int l) { return std::string(DigitView(h.state.num[l][FRACT])); }

// The cursors of line l went back to their anchors.
bool Anchored(const Harness& h, int l) {
    // The integer anchor is the last digit, index 2 when numlen is 3; the fraction anchor is the
    // first digit.
    return h.state.locate[l][INTEG] == h.state.numlen[l][INTEG] - 1 && h.state.locate[l][FRACT] == 0 &&
           !HasFlag(h.state, l, COME_FROM_LEFT);
}

// A shown "=" as a calculation leaves it.
void ShowEqualSign(Harness& h) {
    // The flag and the screen cell are separate records of the sign, and a calculation would set
    // both. With only one set, EqualSignShown would be false from the start.
    SetFlag(h.state, OP_1, EQUAL_SIGN_DISPLAY);
    GotoXY(4, 15);
    Print("=");
}

// False as soon as one of the two is gone. Tests that expect the sign to be erased therefore check
// the flag and the cell one by one.
bool EqualSignShown(const Harness& h) {
    return HasFlag(h.state, OP_1, EQUAL_SIGN_DISPLAY) && CellAt(4, 15).ch == '=';
}

// Answer the base prompt with text, then Enter.
Harness& Answer(Harness& h, std::string_view text) { return h.Type(text).Press(EnterPress()); }

// F7 goes 2, 10, 16 and back to 2, and enters that cycle at 10 from a base outside it (8 and 36
// here). Ctrl-F7 goes up by one and wraps from 36 to 2; with Shift it goes down and wraps from 2
// to 36.
TEST(BaseRotation, F7AndCtrlF7StepTheCurrentLine) {
    struct CASE {
        const char* label;
        PC_KEY key;
        int line;
        int from;
        int to;
    };
    const CASE cases[] = {
        {"F7 2", Ext(F7), OP_1, 2, 10},
        {"F7 8", Ext(F7), OP_1, 8, 10},
        {"F7 10", Ext(F7), OP_1, 10, 16},
        {"F7 16", Ext(F7), OP_2, 16, 2},
        {"F7 36", Ext(F7), RES, 36, 10},
        {"ctrl-F7 2", Ext(cF7), OP_1, 2, 3},
        {"ctrl-F7 10", Ext(cF7), OP_1, 10, 11},
        {"ctrl-F7 36", Ext(cF7), RES, 36, 2},
        {"ctrl-F7 Ctrl bit alone is no Shift", Ext(cF7, SHIFT_CTRL), OP_1, 10, 11},
        {"ctrl-shift-F7 2", Ext(cF7, SHIFT_LEFT), OP_1, 2, 36},
        {"ctrl-shift-F7 10", Ext(cF7, SHIFT_CTRL | SHIFT_LEFT), OP_1, 10, 9},
        {"ctrl-shift-F7 36 right Shift", Ext(cF7, SHIFT_RIGHT), RES, 36, 35},
    };
    for (const CASE& c : cases) {
        Harness h;
        // No case leads to base 7, so a line that was stepped by mistake shows up in the
        // comparison.
        SetBases(h, {7, 7, 7});
        // 1000 has at least two digits even in base 36 (27 * 36 + 28), so index 0 is never the
        // anchor and Anchored proves that the cursor was moved.
        SetLine(h, c.line, c.from, 1000);
        h.state.line = static_cast<LINE>(c.line);
        h.Press(c.key).Run();
        BASES expected = {7, 7, 7};
        expected[c.line] = c.to;
        EXPECT_EQ(Bases(h), expected) << c.label;
        EXPECT_TRUE(Anchored(h, c.line)) << c.label;
    }
}

TEST(BaseRotation, AllLinesTakeTheCurrentLinesSteppedBase) {
    struct CASE {
        const char* label;
        PC_KEY key;
        int to;
    };
    const CASE cases[] = {
        {"shift-F7", Ext(sF7), 2},
        {"alt-F7", Ext(aF7), 17},
        {"alt-F7 with Shift", Ext(aF7, SHIFT_LEFT), 15},
    };
    for (const CASE& c : cases) {
        Harness h;
        // Each line would step to a different base: shift-F7 gives 10 from 2, 2 from 16 and 16
        // from 10. Only the current line's 16 leads to the expected results.
        SetBases(h, {2, 16, 10});
        h.state.line = OP_2;
        h.Press(c.key).Run();
        EXPECT_EQ(Bases(h), (BASES{c.to, c.to, c.to})) << c.label;
    }
}

TEST(FixedBases, CurrentLineOrAllLines) {
    struct CASE {
        const char* label;
        PC_KEY key;
        BASES expected;
    };
    const CASE cases[] = {
        {"F2", Ext(F2), {7, 2, 7}},
        {"F10", Ext(F10), {7, 10, 7}},
        {"F8", Ext(F8), {7, 16, 7}},
        {"shift-F2", Ext(sF2), {2, 2, 2}},
        {"shift-F10", Ext(sF10), {10, 10, 10}},
        {"shift-F8", Ext(sF8), {16, 16, 16}},
    };
    for (const CASE& c : cases) {
        Harness h;
        for (int l = OP_1; l <= RES; ++l) SetLine(h, l, 7, 1000);
        h.state.line = OP_2;
        h.Press(c.key).Run();
        EXPECT_EQ(Bases(h), c.expected) << c.label;
        // No key here sets base 7, so an expected 7 marks a line that was left alone, and its
        // cursors must not move either.
        for (int l = OP_1; l <= RES; ++l) EXPECT_EQ(Anchored(h, l), c.expected[l] != 7) << c.label << " line " << l;
    }
}

TEST(FixedBases, BaseBoxShowsTheNewBase) {
    Harness h;
    h.Press(Ext(F8)).Run();
    EXPECT_EQ(CellAt(75, 10).ch, '1');
    EXPECT_EQ(CellAt(76, 10).ch, '6');
    // This cell belongs to a line still at base 10; a box wrongly changed to 16 would show a 6
    // here.
    EXPECT_EQ(CellAt(76, 13).ch, '0');
}

TEST(BasePrompt, ShowsTheCurrentBaseAndEchoesTheEntry) {
    Harness h;
    // Not the start-up base 10, so the 16 offered in the prompt must come from the line itself.
    SetLine(h, OP_1, 16, 0);
    h.Press(Ext(F5)).Type("1").Run();  // the script ends inside the prompt
    EXPECT_EQ(h.Trimmed(25), "New Base (2-36; Enter=16): 1");
}

TEST(BasePrompt, BackspaceAndLeftEraseAndOtherExtendedKeysAreIgnored) {
    // Two runs of the same keys: this one stops inside the prompt to see the echoed text, the next
    // one presses Enter to see the base that results.
    Harness typing;
    // The 9 is erased by Backspace and the 1 by Left, F2 does nothing, and only the 8 remains. A
    // failed erase would leave 98 or 18.
    typing.Press(Ext(F5)).Type("9").Press(Key(8)).Type("1").Press({Ext(LtArr), Ext(F2)}).Type("8").Run();
    EXPECT_EQ(typing.Trimmed(25), "New Base (2-36; Enter=10): 8");

    Harness h;
    h.Press(Ext(F5)).Type("9").Press(Key(8)).Type("1").Press({Ext(LtArr), Ext(F2)});
    Answer(h, "8").Run();
    EXPECT_EQ(Bases(h), (BASES{8, 10, 10}));
    EXPECT_EQ(h.Trimmed(25), "");
}

TEST(BasePrompt, EntriesAcceptedOrIgnoredSilently) {
    struct CASE {
        const char* entry;
        int base;  // 0: ignored, the base stays 10 and the cursors stay
    };
    // An empty entry and a lone space differ: the first accepts the offered base 10, the second is
    // ignored. An entry with a wrong character is refused whole, so 1x is not read as 1.
    const CASE cases[] = {
        {"", 10},   {"8", 8},   {" 8", 8}, {"+8", 8}, {"08", 8}, {"2", 2},  {"36", 36},
        {"123", 12},  // a third character is not taken
        {"99", 0},  {"37", 0},  {"1", 0},  {"-5", 0}, {"x", 0},  {"1x", 0}, {" ", 0},
    };
    for (const CASE& c : cases) {
        Harness h;
        SetLine(h, OP_1, 10, 123);
        Answer(h.Press(Ext(F5)), c.entry).Run();
        EXPECT_EQ(h.state.base[OP_1], c.base == 0 ? 10 : c.base) << '"' << c.entry << '"';
        // An empty entry and an ignored one both end at base 10; the cursors alone tell them
        // apart, since an accepted base anchors them even when it is the same base.
        EXPECT_EQ(Anchored(h, OP_1), c.base != 0) << '"' << c.entry << '"';
        EXPECT_EQ(h.Trimmed(25), "") << '"' << c.entry << '"';
        // Unlike a base refused by Alter Base, which sounds once, a bad entry makes no sound.
        EXPECT_EQ(h.backend.sounds, 0) << '"' << c.entry << '"';
    }
}

TEST(BasePrompt, ShiftF5GivesEveryLineTheEnteredBase) {
    struct CASE {
        const char* entry;
        BASES expected;
    };
    const CASE cases[] = {
        {"", {16, 16, 16}},  // Enter alone: the current line's base
        {"8", {8, 8, 8}},
        {"99", {2, 16, 10}},
    };
    for (const CASE& c : cases) {
        Harness h;
        // With three different bases, Enter alone shows that it is OP_2's 16 that spreads to the
        // others, and 99 shows that every line keeps its own.
        SetBases(h, {2, 16, 10});
        h.state.line = OP_2;
        Answer(h.Press(Ext(sF5)), c.entry).Run();
        EXPECT_EQ(Bases(h), c.expected) << '"' << c.entry << '"';
    }
}

TEST(ChangeBase, KeepsValueSignEqualSignAndInversion) {
    Harness h;
    SetLine(h, OP_2, 10, 255, 0.0_ext, NEG);
    h.state.line = OP_2;
    // Just a nonzero marker. Change Base must leave it, while Alter Base, which gives the line a
    // new value, resets it to 0.
    h.state.inv_integ[OP_2] = 5;
    ShowEqualSign(h);
    h.Press(Ext(F8)).Run();
    EXPECT_EQ(Integer(h, OP_2), "FF");
    EXPECT_EQ(h.state.num_sign_char[OP_2], '-');
    // The sign is held apart from integ, which stays positive: 255 is 15 * 16 + 15, shown as FF
    // with its minus in num_sign_char.
    EXPECT_EQ(h.state.integ[OP_2], 255);
    EXPECT_TRUE(EqualSignShown(h));
    EXPECT_EQ(h.state.inv_integ[OP_2], 5);

    // Goes on from the state the first run left, so this converts from base 16 to 2, not from 10.
    h.Press(Ext(F2)).Run();
    EXPECT_EQ(Integer(h, OP_2), "11111111");
    EXPECT_TRUE(EqualSignShown(h));
}

TEST(ChangeBase, FractionIsWrittenAnewFromItsValue) {
    struct CASE {
        PC_KEY key;
        const char* entry;  // for F5
        const char* fraction;
    };
    // Exact expansions of 0.1, truncated to 11 digits, trailing zeros dropped.
    const CASE cases[] = {
        {Ext(F2), "", "000110011"},
        {Ext(F5), "3", "00220022002"},
        {Ext(F8), "", "19999999999"},
    };
    for (const CASE& c : cases) {
        Harness h;
        SetLine(h, OP_1, 10, 0, 0.1_ext);
        h.Press(c.key);
        // Only F5 opens the prompt. After F2 or F8 the Enter in Answer would go to the calculator
        // itself.
        if (c.key.scan == F5) Answer(h, c.entry);
        h.Run();
        // In base 2 the first eleven digits of 0.1 are 00011001100, and dropping the last two
        // zeros leaves 000110011. In base 16 rounding would end in A; truncation keeps the 9.
        EXPECT_EQ(Fraction(h, OP_1), c.fraction) << c.fraction;
        // Exact equality is meant: a value read back from the eleven shown digits would fall
        // slightly short of 0.1.
        EXPECT_EQ(h.state.fract[OP_1], 0.1_ext) << c.fraction;

        h.Press(Ext(F10)).Run();  // the value, not the digits, goes back
        EXPECT_EQ(Fraction(h, OP_1), "1") << c.fraction;
    }
}

TEST(ChangeBase, BasesSurviveClearing) {
    Harness h;
    SetLine(h, OP_1, 10, 255);
    h.Press({Ext(F8), Ext(F9)}).Run();
    EXPECT_EQ(Bases(h), (BASES{16, 10, 10}));
    // OP_1 is already at 16 from the first run, so only the other two lines change here.
    h.Press({Ext(sF8), Ext(sF9)}).Run();
    EXPECT_EQ(Bases(h), (BASES{16, 16, 16}));
}

// 0777 is 511, shown in base 8 as 777. Read in base 10 the same digits are worth 777, and the
// fraction digit 4 drops from 4/8 to 0.4.
TEST(AlterBase, RereadsTheDigitsInTheNewBase) {
    for (int line : {OP_1, RES}) {
        Harness h;
        SetLine(h, line, 8, 0777, 0.5_ext);  // shown as 777.4
        h.state.line = static_cast<LINE>(line);
        h.state.inv_integ[line] = 5;
        ShowEqualSign(h);
        Answer(h.Press(Ext(cF5)), "10").Run();
        EXPECT_EQ(h.state.base[line], 10) << line;
        EXPECT_EQ(h.state.integ[line], 777) << line;
        EXPECT_EQ(Fraction(h, line), "4") << line;
        // The flag sits on OP_1 whichever line is altered, so rereading RES must clear it there as
        // well.
        EXPECT_FALSE(HasFlag(h.state, OP_1, EQUAL_SIGN_DISPLAY)) << line;
        EXPECT_EQ(CellAt(4, 15).ch, ' ') << line;
        EXPECT_EQ(h.state.inv_integ[line], 0) << line;
        EXPECT_TRUE(Anchored(h, line)) << line;
        EXPECT_EQ(h.backend.sounds, 0) << line;
    }
}

TEST(AlterBase, EnterAloneRereadsTheShownDigits) {
    Harness h;
    // More fraction digits than the eleven shown. Altering to the same base is therefore not
    // without effect: the value is cut to 0.12345678901.
    SetLine(h, OP_1, 10, 3, 0.123456789012345_ext);
    ShowEqualSign(h);
    Answer(h.Press(Ext(cF5)), "").Run();
    EXTENDED shown = 0;
    // The expected value comes from the same kind of digit conversion, so it can be compared
    // exactly. ASSERT stops the test here, as the comparison would mean nothing if the conversion
    // failed.
    ASSERT_EQ(ToFracDecimal("12345678901", 10, &shown), OK);
    EXPECT_EQ(h.state.fract[OP_1], shown);
    EXPECT_EQ(h.state.integ[OP_1], 3);
    EXPECT_FALSE(HasFlag(h.state, OP_1, EQUAL_SIGN_DISPLAY));
}

TEST(AlterBase, RefusedBaseIsNamedAndNothingChanges) {
    struct CASE {
        int base;
        int32_t integ;
        EXTENDED fract;
        const char* entry;
        const char* integer;
        const char* message;
    };
    // Three ways to fail: A is no decimal digit; the integer 7 fits base 8 but the fraction digit
    // 9 does not; and 2147483647 has only valid hex digits, yet read in base 16 it exceeds
    // 7FFFFFFF.
    const CASE cases[] = {
        {16, 0x1A, 0.0_ext, "10", "1A", "Sorry; digits are not all within allowed range for base 10 (0 to 9)"},
        {10, 7, 0.9_ext, "8", "7", "Sorry; digits are not all within allowed range for base 8 (0 to 7)"},
        {10, 2147483647, 0.0_ext, "16", "2147483647",
         "Sorry; resulting number will be out of range for base 16 (±7FFFFFFF)"},
    };
    for (const CASE& c : cases) {
        Harness h;
        SetLine(h, OP_1, c.base, c.integ, c.fract);
        ShowEqualSign(h);
        Answer(h.Press(Ext(cF5)), c.entry).Run();
        EXPECT_EQ(h.Trimmed(25), c.message);
        EXPECT_EQ(h.backend.sounds, 1) << c.message;
        EXPECT_EQ(h.state.base[OP_1], c.base) << c.message;
        EXPECT_EQ(Integer(h, OP_1), c.integer) << c.message;
        EXPECT_EQ(h.state.integ[OP_1], c.integ) << c.message;
        EXPECT_EQ(h.state.fract[OP_1], c.fract) << c.message;
        EXPECT_TRUE(EqualSignShown(h)) << c.message;
        // A refusal leaves the cursors where SetLine put them, unlike an accepted base.
        EXPECT_FALSE(Anchored(h, OP_1)) << c.message;
    }
}

TEST(AlterBase, AllLinesRereadTheirDigits) {
    struct CASE {
        const char* entry;
        BASES bases;
        std::array<int32_t, NUM_LINES> integs;  // shown 17, 0, 7 in each line's base
        int to;
        std::array<int32_t, NUM_LINES> expected;
    };
    // The digits 17 are worth 1 * 8 + 7 = 15 in base 8. In the second case 17 and 111 start in
    // bases 10 and 2 and are both reread in base 16.
    const CASE cases[] = {
        {"8", {10, 10, 10}, {17, 0, 7}, 8, {15, 0, 7}},
        {"", {10, 16, 2}, {17, 0, 0b111}, 16, {0x17, 0, 0x111}},  // Enter: the current line's base
    };
    for (const CASE& c : cases) {
        Harness h;
        for (int l = OP_1; l <= RES; ++l) SetLine(h, l, c.bases[l], c.integs[l]);
        h.state.line = OP_2;
        ShowEqualSign(h);
        Answer(h.Press(Ext(aF5)), c.entry).Run();
        EXPECT_EQ(Bases(h), (BASES{c.to, c.to, c.to})) << '"' << c.entry << '"';
        for (int l = OP_1; l <= RES; ++l) {
            EXPECT_EQ(h.state.integ[l], c.expected[l]) << '"' << c.entry << "\" line " << l;
            EXPECT_TRUE(Anchored(h, l)) << '"' << c.entry << "\" line " << l;
        }
        EXPECT_FALSE(HasFlag(h.state, OP_1, EQUAL_SIGN_DISPLAY)) << '"' << c.entry << '"';
        EXPECT_EQ(h.backend.sounds, 0) << '"' << c.entry << '"';
    }
}

TEST(AlterBase, AllLinesStopAtTheFirstLineThatFails) {
    struct CASE {
        BASES bases;
        std::array<int32_t, NUM_LINES> integs;
        const char* entry;
        const char* message;
    };
    const CASE cases[] = {
        {{10, 10, 10}, {17, 0, 19}, "8", "Sorry; digits are not all within allowed range for base 8 (0 to 7)"},
        // Both operands fail, for different reasons: the first one is reported.
        {{36, 10, 10}, {35, 2147483647, 0}, "16", "Sorry; digits are not all within allowed range for base 16 (0 to F)"},
        {{10, 36, 10}, {2147483647, 35, 0}, "16", "Sorry; resulting number will be out of range for base 16 (±7FFFFFFF)"},
    };
    for (const CASE& c : cases) {
        Harness h;
        for (int l = OP_1; l <= RES; ++l) SetLine(h, l, c.bases[l], c.integs[l]);
        ShowEqualSign(h);
        Answer(h.Press(Ext(aF5)), c.entry).Run();
        EXPECT_EQ(h.Trimmed(25), c.message);
        EXPECT_EQ(h.backend.sounds, 1) << c.message;
        // In the first case 17 and 0 are valid in base 8 and only the 19 on RES fails, yet the
        // operands keep base 10 too: no line may change until all have passed.
        EXPECT_EQ(Bases(h), c.bases) << c.message;
        for (int l = OP_1; l <= RES; ++l) EXPECT_EQ(h.state.integ[l], c.integs[l]) << c.message << " line " << l;
        EXPECT_TRUE(EqualSignShown(h)) << c.message;
    }
}

TEST(AlterBase, LeadingSlotIsNotADigit) {
    // The one-line and the all-lines command must both skip the blank slot.
    for (PC_KEY key : {Ext(cF5), Ext(aF5)}) {
        Harness h;
        bool slot_shown = false;
        h.after_refresh = [&](const CALC_STATE& state) {
            // Stays true once set, because later refreshes may draw the line without the slot.
            slot_shown = slot_shown || state.num[OP_1][INTEG][0] == ' ';
        };
        // Home and Left move past the first digit, which opens a blank in front of the 12.
        h.Type("12").Press({Ext(Home), Ext(LtArr), key});
        Answer(h, "16").Run();
        // Makes sure the blank was really there; without it the checks below would pass without
        // testing anything.
        EXPECT_TRUE(slot_shown) << key.scan;
        EXPECT_EQ(h.state.base[OP_1], 16) << key.scan;
        // 1 * 16 + 2 = 18: just the two typed digits count, and the blank neither adds a place nor
        // causes a refusal.
        EXPECT_EQ(h.state.integ[OP_1], 0x12) << key.scan;
        EXPECT_EQ(Integer(h, OP_1), "12") << key.scan;
        EXPECT_EQ(h.Trimmed(25), "") << key.scan;
        EXPECT_EQ(h.backend.sounds, 0) << key.scan;
    }
}

}  // namespace
