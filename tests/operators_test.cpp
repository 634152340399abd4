// Operator keys, "=", Enter and Ctrl-M, the copy keys, F6 and Alt-1, run
// through the whole main loop.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "harness.h"
#include "number/convert.h"
#include "keys/operators.h"
#include "platform/backend.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "term/keydecode.h"

namespace {

constexpr const char* REFUSED = "Result line may not be edited";
constexpr const char* DIV_BY_ZERO = "Naughty. Trying to divide by zero, aren't we?";

// CellAt takes the column first and then the row, so this is column 4 of row 12.
uint8_t OperatorCell() { return CellAt(4, 12).ch; }
uint8_t EqualCell() { return CellAt(4, 15).ch; }

// Copies the digits as displayed, in the line's own base. Tests of the stored number use Value
// instead.
std::string Digits(const Harness& h, int l, int f) { return std::string(DigitView(h.state.num[l][f])); }

// The magnitude is held as an integer part and a fraction, with the sign kept apart: sign NEG, 2
// and 0.5 give -2.5.
EXTENDED Value(const Harness& h, int l) {
    return static_cast<int16_t>(h.state.num_sign[l]) * (h.state.integ[l] + h.state.fract[l]);
}

// The flag and the character on screen have to agree. The flag is looked up under OP_1 even when
// the calculation was started from another line.
bool EqualShown(const Harness& h) { return HasFlag(h.state, OP_1, EQUAL_SIGN_DISPLAY) && EqualCell() == '='; }

// Two operands and a calculation on screen: the cursor is left on OP_2.
void Calculate(Harness& h, const std::string& keys) { h.Type(keys).Run(); }

// One row of the operator table: the key as typed, which may be a control code, the operation it
// has to select, and the character expected in the operator cell.
struct OPERATOR_CASE {
    const char* label;
    char key;
    OPER operation;
    uint8_t glyph;
};

TEST(OperatorKeys, EachKeySetsItsOperatorAndGlyphAndMovesToTheSecondOperand) {
    // The control codes are the letters' places in the alphabet, so Ctrl-A is 1 and Ctrl-S is 19.
    // Each such key has to act exactly like the symbol paired with it.
    const std::vector<OPERATOR_CASE> cases = {
        {"+", '+', ADD, '+'},      {"Ctrl-A", 1, ADD, '+'},  {"-", '-', SUB, '-'},
        {"Ctrl-S", 19, SUB, '-'},  {"*", '*', MUL, 'x'},     {"/", '/', DIV, 0xF6},
        {"Ctrl-D", 4, DIV, 0xF6},  {"^", '^', POW, 0x1E},    {"Ctrl-P", 16, POW, 0x1E},
        {"$", '$', ROT, 0xFB},     {"Ctrl-R", 18, ROT, 0xFB}, {"Space", ' ', NUL, ' '},
        {"Ctrl-N", 14, NUL, ' '},
    };
    for (const OPERATOR_CASE& c : cases) {
        SCOPED_TRACE(c.label);
        Harness h;
        // Start from another operator so that NUL visibly replaces it.
        h.state.operation = POW;
        // The 5 goes into OP_1, where a fresh harness starts. The operator key then moves to OP_2
        // and leaves the result at 0.
        h.Type("5").Press(Key(c.key)).Run();
        EXPECT_EQ(h.state.operation, c.operation);
        EXPECT_EQ(OperatorCell(), c.glyph);
        EXPECT_EQ(h.state.line, OP_2);
        EXPECT_EQ(h.state.integ[RES], 0) << "an operator key does not calculate";
    }
}

TEST(OperatorKeys, SwitchBetweenOperandsButStayOnTheResultLine) {
    Harness h;
    h.Type("+").Run();
    EXPECT_EQ(h.state.line, OP_2);
    h.Type("-").Run();
    EXPECT_EQ(h.state.line, OP_1);
    // From OP_1 two Down keys pass OP_2 and reach RES. There the operator still changes, but the
    // line does not.
    h.Press({Ext(DnArr), Ext(DnArr)}).Type("*").Run();
    EXPECT_EQ(h.state.line, RES);
    EXPECT_EQ(h.state.operation, MUL);
}

TEST(OperatorKeys, ATypedFieldIsKeptWhenTheLineSwitches) {
    Harness h;
    h.Type("1.5+7.").Run();  // OP_1 left in its fraction field, OP_2 too
    // This moves from OP_2 back to OP_1. The "." in "1.5" had put OP_1 in its fraction field, and
    // coming back has to find it there, not in the integer field.
    h.Type("+").Run();
    EXPECT_EQ(h.state.line, OP_1);
    EXPECT_EQ(h.state.field[OP_1], FRACT);
}

TEST(OperatorKeys, RedrawShowsStarAndSlashWhereTheKeysShowXAndDivide) {
    Harness h;
    h.Type("*").Run();
    EXPECT_EQ(OperatorCell(), 'x');
    // F1 followed by Esc makes the screen be drawn again. The key handler and the redraw use
    // different characters for the same operation, so the cell changes although the operation does
    // not.
    h.Press({Ext(F1), Key('\x1b')}).Run();
    EXPECT_EQ(OperatorCell(), '*');

    h.Type("/").Run();
    EXPECT_EQ(OperatorCell(), 0xF6);
    h.Press({Ext(F1), Key('\x1b')}).Run();
    EXPECT_EQ(OperatorCell(), '/');
}

TEST(OperatorKeys, AfterACalculationEraseTheEqualSignButKeepTheResult) {
    Harness h;
    Calculate(h, "12+3=");
    ASSERT_TRUE(EqualShown(h));
    // The result no longer belongs to the operator shown, so the equal sign goes. The digits 15
    // stay, because the copy keys can still use them.
    h.Type("-").Run();
    EXPECT_EQ(EqualCell(), ' ');
    EXPECT_FALSE(HasFlag(h.state, OP_1, EQUAL_SIGN_DISPLAY));
    EXPECT_EQ(Digits(h, RES, INTEG), "15");
}

TEST(CalculateKey, ShowsTheResultInTheResultLinesBase) {
    Harness h;
    // The base affects only how the result is shown: the stored value stays 15 and the digits read
    // "F".
    h.state.base[RES] = 16;
    Calculate(h, "12+3=");
    EXPECT_EQ(h.state.integ[RES], 15);
    EXPECT_EQ(Digits(h, RES, INTEG), "F");
    EXPECT_TRUE(EqualShown(h));
    EXPECT_EQ(h.state.line, OP_2) << "the current line does not move";
    EXPECT_EQ(h.state.operation, ADD);
}

TEST(CalculateKey, NulCopiesTheSecondOperandWithItsSign) {
    Harness h;
    // The space selects NUL and moves to OP_2, where F6 turns 2.5 into -2.5. The 9 in OP_1 plays
    // no part in the result.
    h.Type("9 ").Type("2.5").Press(Ext(F6)).Type("=").Run();
    EXPECT_EQ(Value(h, RES), -2.5_ext);
}

TEST(CalculateKey, FailureKeepsTheResultAndErasesTheEqualSign) {
    Harness h;
    Calculate(h, "6+0=");
    ASSERT_EQ(h.state.integ[RES], 6);
    // Earlier keys may have made sounds, so the test checks the increase and not the total.
    int sounds = h.backend.sounds;
    // The cursor is on OP_2 after "=". The first slash selects DIV and moves to OP_1, the second
    // moves back to OP_2, so its 0 is left untouched and becomes the divisor.
    h.Type("//=").Run();  // 6 / 0
    EXPECT_EQ(h.Trimmed(25), DIV_BY_ZERO);
    EXPECT_EQ(h.backend.sounds, sounds + 1);
    EXPECT_EQ(EqualCell(), ' ');
    EXPECT_FALSE(HasFlag(h.state, OP_1, EQUAL_SIGN_DISPLAY));
    EXPECT_EQ(Digits(h, RES, INTEG), "6");
    EXPECT_EQ(h.state.integ[OP_2], 0);
}

TEST(CalculateKey, TheErrorNamesTheResultLinesBase) {
    Harness h;
    h.state.base[RES] = 16;
    // The operands are typed in base 10 and the sum is one more than the largest 32-bit signed
    // integer. The limit in the message is written in the result line's base, hence 7FFFFFFF.
    Calculate(h, "2147483647+1=");
    EXPECT_EQ(h.Trimmed(25), "Result is out of bounds; Range for base 16 is \u00B17FFFFFFF");
}

TEST(CalculateKey, PutsTheResultCursorBackOnItsAnchor) {
    Harness h;
    Calculate(h, "100+23=");
    // Down goes from OP_2 to RES. Home then puts the cursor on index 0 of the three digits "123".
    h.Press({Ext(DnArr), Ext(Home)}).Run();  // RES: cursor on the leftmost digit
    ASSERT_EQ(h.state.locate[RES][INTEG], 0);
    // The calculation runs from OP_2, yet it resets the cursor of RES. Index 2 is the last of the
    // three digits.
    h.Press(Ext(UpArr)).Type("=").Run();
    EXPECT_EQ(h.state.locate[RES][INTEG], 2) << "back on the units digit";
}

TEST(EnterKey, CtrlMMultipliesAndEnterCalculates) {
    // Ctrl-M and Enter share character code 13. The shift state and the scan code are what tell
    // this key from Enter.
    const PC_KEY ctrl_m{13, 0, SHIFT_CTRL, MAKE_M};
    Harness h;
    h.Type("6").Press(ctrl_m).Type("7").Run();
    EXPECT_EQ(h.state.operation, MUL);
    EXPECT_EQ(OperatorCell(), 'x');
    EXPECT_EQ(h.state.line, OP_2);
    EXPECT_FALSE(HasFlag(h.state, OP_1, EQUAL_SIGN_DISPLAY));
    h.Press(EnterPress()).Run();
    EXPECT_EQ(h.state.integ[RES], 42);
    EXPECT_TRUE(EqualShown(h));
    EXPECT_EQ(h.state.line, OP_2);
}

// The key a terminal's bytes decode to.
PC_KEY Decoded(std::string_view bytes) {
    std::vector<uint8_t> input(bytes.begin(), bytes.end());
    // A new decoder for each call keeps a partial sequence from one case out of the next.
    KEY_DECODER decoder;
    DECODED d = DecodeKey(decoder, input, ESC_TIMEOUT_MS, DECODER_PROFILE{true, FAMILY_XTERM});
    // A function that returns a value cannot use ASSERT, so a failed decode is reported here and
    // the test still goes on with d.key.
    EXPECT_EQ(d.status, DECODE_KEY);
    return d.key;
}

TEST(EnterKey, TerminalBytesForCtrlMAndEnter) {
    struct CASE {
        const char* label;
        const char* bytes;
        bool multiplies;
    };
    // In the first two sequences 109 is the code of "m" and 5 is the modifier value for Ctrl. The
    // other two carry no Ctrl and have to count as Enter.
    const std::vector<CASE> cases = {
        {"CSI-u Ctrl-M", "\x1b[109;5u", true},
        {"xterm modifyOtherKeys Ctrl-M", "\x1b[27;5;109~", true},
        {"plain CR", "\r", false},
        {"keypad Enter", "\x1bOM", false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.label);
        Harness h;
        // Starting on OP_2 separates the two outcomes: Ctrl-M moves to OP_1 and leaves the result
        // at 0, while Enter keeps ADD and gives 13.
        h.Type("6+7").Run();  // on OP_2
        h.Press(Decoded(c.bytes)).Run();
        if (c.multiplies) {
            EXPECT_EQ(h.state.operation, MUL);
            EXPECT_EQ(h.state.line, OP_1);
            EXPECT_EQ(h.state.integ[RES], 0);
        } else {
            EXPECT_EQ(h.state.operation, ADD);
            EXPECT_EQ(h.state.integ[RES], 13);
            EXPECT_TRUE(EqualShown(h));
        }
    }
}

TEST(CopyKeys, F3CopiesTheMagnitudeAndKeepsTheLinesSign) {
    Harness h;
    // The result is -2.5. Copying it into a positive line gives 2.5, so the sign of the source is
    // dropped.
    Calculate(h, "0-2.5=");
    h.Type("+").Run();  // back on OP_1, still 0 and positive
    h.Press(Ext(F3)).Run();
    EXPECT_EQ(Value(h, OP_1), 2.5_ext);
    EXPECT_EQ(EqualCell(), ' ');

    // F6 makes OP_1 -2.5. The second copy brings in the magnitude 2.5 again and the line's minus
    // sign stays, so the value is unchanged.
    h.Press(Ext(F6)).Press(Ext(F3)).Run();  // now negative
    EXPECT_EQ(Value(h, OP_1), -2.5_ext);
    EXPECT_EQ(Value(h, RES), -2.5_ext);
}

TEST(CopyKeys, ShiftF3CopiesTheOtherOperand) {
    Harness h;
    // F6 makes OP_2 -3 before the copy. The 7 from OP_1 replaces the 3 and the minus sign remains.
    h.Type("7+3").Press(Ext(F6)).Press(Ext(sF3)).Run();  // OP_2 = -7 (sign kept)
    EXPECT_EQ(Value(h, OP_2), -7.0_ext);
    // The 4 makes OP_1 differ from 7 first, so that the copy has something visible to replace.
    h.Type("+").Type("4").Press(Ext(sF3)).Run();  // OP_1 = 7 again from OP_2's magnitude
    EXPECT_EQ(Value(h, OP_1), 7.0_ext);
}

TEST(CopyKeys, CopiesShowTheValueInTheTargetLinesBase) {
    Harness h;
    Calculate(h, "3+2=");
    // F2 comes before the copy, so the result 5 has to be converted to OP_1's new base and appear
    // as "101".
    h.Type("+").Press({Ext(F2), Ext(F3)}).Run();  // OP_1 in base 2
    EXPECT_EQ(Digits(h, OP_1, INTEG), "101");
}

TEST(ResultLine, CopyKeysAndF6AreRefusedThereAndOnlyF6ErasesTheEqualSign) {
    struct CASE {
        const char* label;
        int scan;
        bool equal_sign_kept;
    };
    // F6 is refused like the others, but it erases the equal sign before the refusal. The copy
    // keys leave it alone.
    const std::vector<CASE> cases = {
        {"F3", F3, true}, {"shift-F3", sF3, true}, {"ctrl-F3", cF3, true}, {"F6", F6, false}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.label);
        Harness h;
        Calculate(h, "1+2=");
        // The calculation leaves the cursor on OP_2, so one Down reaches the result line.
        h.Press(Ext(DnArr)).Run();
        int sounds = h.backend.sounds;
        h.Press(Ext(c.scan)).Run();
        EXPECT_EQ(h.Trimmed(25), REFUSED);
        EXPECT_EQ(h.backend.sounds, sounds + 1);
        EXPECT_EQ(EqualShown(h), c.equal_sign_kept);
        EXPECT_EQ(Value(h, RES), 3.0_ext);
        EXPECT_EQ(Value(h, OP_1), 1.0_ext);
        // This matters for ctrl-F3, which normally queues an "=". A refused copy must not start a
        // calculation.
        EXPECT_EQ(TypeAheadCount(), 0) << "nothing is queued";
    }
}

TEST(ToggleSign, NegatesAnOperandAndLeavesZeroPositive) {
    Harness h;
    Calculate(h, "5+0=");
    h.Type("+").Press(Ext(F6)).Run();
    EXPECT_EQ(h.state.num_sign[OP_1], NEG);
    EXPECT_EQ(EqualCell(), ' ');
    // The plus key moves from OP_1 to OP_2. Its zero keeps the sign POS, so no negative zero
    // arises.
    h.Type("+").Press(Ext(F6)).Run();  // OP_2 holds 0
    EXPECT_EQ(h.state.num_sign[OP_2], POS);
}

TEST(InvertKey, InvertsAndRestoresTheSavedValueExactly) {
    struct CASE {
        const char* keys;
        EXTENDED inverse;
    };
    // The inverses of 3 and 0.2 are rounded, so inverting twice could miss the starting value. The
    // exact comparison below holds because the second Alt-1 brings back the saved parts.
    for (const CASE& c : std::vector<CASE>{{"4", 0.25_ext}, {"3", 1.0_ext / 3.0_ext}, {"0.2", 5.0_ext}}) {
        SCOPED_TRACE(c.keys);
        Harness h;
        h.Type(c.keys).Run();
        int32_t integ = h.state.integ[OP_1];
        EXTENDED fract = h.state.fract[OP_1];
        h.Press(Ext(alt1)).Run();
        EXPECT_NEAR(static_cast<double>(Value(h, OP_1)), static_cast<double>(c.inverse), 1e-15);
        h.Press(Ext(alt1)).Run();
        EXPECT_EQ(h.state.integ[OP_1], integ);
        EXPECT_EQ(h.state.fract[OP_1], fract) << "restored, not inverted twice";
        // Restoring also clears the saved parts, which ends the pending inversion.
        EXPECT_EQ(h.state.inv_integ[OP_1], 0);
        EXPECT_EQ(h.state.inv_fract[OP_1], 0.0_ext);
    }
}

TEST(InvertKey, KeepsTheSignThroughInversionAndRestore) {
    Harness h;
    h.Type("8").Press(Ext(F6)).Press(Ext(alt1)).Run();
    EXPECT_EQ(Value(h, OP_1), -0.125_ext);

    Harness g;
    // 4 becomes 0.25 and F6 makes it -0.25. The restore brings back the magnitude 4 but takes the
    // sign the line has now, giving -4.
    g.Type("4").Press({Ext(alt1), Ext(F6), Ext(alt1)}).Run();
    EXPECT_EQ(Value(g, OP_1), -4.0_ext);
}

TEST(InvertKey, ZeroIsRefusedAndLeavesNothingToUndo) {
    Harness h;
    h.Press(Ext(alt1)).Run();
    EXPECT_EQ(h.Trimmed(25), DIV_BY_ZERO);
    EXPECT_EQ(h.backend.sounds, 1);
    // If the refused inversion had saved anything, this key would restore it silently. A second
    // message and a second sound show that it did not.
    h.Press(Ext(alt1)).Run();
    EXPECT_EQ(h.Trimmed(25), DIV_BY_ZERO) << "the second Alt-1 tries to invert again";
    EXPECT_EQ(h.backend.sounds, 2);
    EXPECT_EQ(Value(h, OP_1), 0.0_ext);
}

TEST(InvertKey, AFractionTooSmallIsRefusedAndTheEqualSignStays) {
    Harness h;
    // The inverse of this fraction is 10000000000, which does not fit in a 32-bit integer part.
    // Unlike a failed calculation, the refusal leaves the equal sign in place.
    Calculate(h, "0+0.0000000001=");
    h.Press(Ext(alt1)).Run();  // OP_2
    EXPECT_EQ(h.Trimmed(25),
              "You are using a fraction too small to be accurately handled by Tervan; sorry...");
    EXPECT_TRUE(EqualShown(h));
    EXPECT_EQ(h.state.inv_fract[OP_2], 0.0_ext);
}

TEST(InvertKey, ANewValueInTheLineEndsThePendingInversion) {
    // A calculation replaces the result line's value.
    Harness h;
    Calculate(h, "1+1=");
    h.Press(Ext(DnArr)).Press(Ext(alt1)).Run();
    EXPECT_EQ(Value(h, RES), 0.5_ext);
    // The calculation puts 2 back in RES. Had the earlier inversion still been pending, Alt-1
    // would have restored its saved 2 instead of giving 0.5.
    h.Type("=").Press(Ext(alt1)).Run();
    EXPECT_EQ(Value(h, RES), 0.5_ext) << "the second Alt-1 inverts the new result";

    // Typed digits replace an operand's value.
    Harness g;
    g.Type("4").Press(Ext(alt1)).Run();
    // With F9 and the new digit the line holds 2, so Alt-1 gives 0.5. A pending inversion would
    // bring back the 4.
    g.Press(Ext(F9)).Type("2").Press(Ext(alt1)).Run();
    EXPECT_EQ(Value(g, OP_1), 0.5_ext);

    // So does a copy.
    Harness k;
    Calculate(k, "2+0=");
    // OP_1 goes from 4 to 0.25, and F3 then replaces it with the result 2. The last Alt-1 gives
    // 0.5, not the saved 4.
    k.Type("+").Type("4").Press({Ext(alt1), Ext(F3), Ext(alt1)}).Run();
    EXPECT_EQ(Value(k, OP_1), 0.5_ext);
}

TEST(CopyAndCalculate, ChainsARunningCalculation) {
    Harness h;
    Calculate(h, "1+2=");
    // The plus key had moved to OP_1, so the result 3 is copied there and 3 + 2 gives 5. The next
    // ctrl-F3 does the same with 5 and gives 7.
    h.Type("+").Press(Ext(cF3)).Run();
    EXPECT_EQ(Value(h, OP_1), 3.0_ext);
    EXPECT_EQ(Value(h, RES), 5.0_ext);
    EXPECT_TRUE(EqualShown(h));
    h.Press(Ext(cF3)).Run();
    EXPECT_EQ(Value(h, OP_1), 5.0_ext);
    EXPECT_EQ(Value(h, RES), 7.0_ext);
}

TEST(CopyAndCalculate, QueuesTheEqualsKeyForTheNextPass) {
    Harness h;
    Calculate(h, "1+2=");
    h.Type("+").Run();
    std::vector<std::string> seen;
    // Picks out the refresh that follows ctrl-F3 itself. The queued "=" is handled in a later
    // pass, where main_byte is no longer 0.
    h.after_refresh = [&](const CALC_STATE& s) {
        if (s.aux_byte == cF3 && s.main_byte == 0) {
            seen.push_back(std::string(DigitView(s.num[OP_1][INTEG])) + " " +
                           std::string(DigitView(s.num[RES][INTEG])) + " " + std::to_string(TypeAheadCount()));
        }
    };
    // The expected "3 3 1" reads: OP_1 already holds the copy, RES still has the old result, and
    // one key is queued.
    h.Press(Ext(cF3)).Run();
    // Refreshed with the copy shown and the "=" still waiting.
    EXPECT_EQ(seen, std::vector<std::string>{"3 3 1"});
    EXPECT_EQ(h.state.main_byte, '=');
}

// The "=" is the next key read, ahead of keys typed already, however many.
TEST(CopyAndCalculate, TheEqualsKeyGoesAheadOfKeysAlreadyTyped) {
    Harness h;
    Calculate(h, "1+2=");
    h.Type("+").Run();
    h.Press({Ext(cF3), Ext(F6)});
    // If F6 ran first, OP_1 would be -3 at the calculation and the result would be -1 instead of
    // 5.
    h.backend.typed_ahead = 2;  // F6 is waiting when ctrl-F3 queues "="
    h.Run();
    EXPECT_EQ(Value(h, OP_1), -3.0_ext) << "F6 ran after the calculation";
    EXPECT_EQ(Value(h, RES), 5.0_ext);

    Harness full;
    Calculate(full, "1+2=");
    full.Type("+").Run();
    full.Press(Ext(cF3));
    for (int i = 0; i < TYPEAHEAD_SIZE; ++i) full.Press(Ext(PgDn));  // ignored keys
    // The extra one counts ctrl-F3 itself, so a full buffer's worth of keys is still waiting when
    // it queues its "=".
    full.backend.typed_ahead = 1 + TYPEAHEAD_SIZE;
    full.Run();
    EXPECT_EQ(Value(full, RES), 5.0_ext) << "a burst of typed keys does not crowd the calculation out";
}

// Each ctrl-F3 copies the result of the one before it, typed slowly, in a
// burst, or repeated by Shift-F6: 2 * 2 = (4), then three of them give 8,
// 16, 32.
TEST(CopyAndCalculate, ChainsAtAnySpeed) {
    // Neither lambda captures anything, which lets both convert to the plain function pointer in
    // ROW.
    auto three = [](Harness& h) { h.Press({Ext(cF3), Ext(cF3), Ext(cF3)}); };
    // Shift-F6 takes a count ended by Enter and applies it to the next key, so this single ctrl-F3
    // has to act like three.
    auto repeated = [](Harness& h) { h.Press(Ext(sF6)).Type("3").Press({EnterPress(), Ext(cF3)}); };
    struct ROW {
        const char* label;
        void (*press)(Harness&);
        bool burst;
        std::vector<double> results;
    };
    const ROW rows[] = {
        {"one at a time", three, false, {4, 8, 16, 32}},
        {"in one burst", three, true, {4, 8, 16, 32}},
        {"Shift-F6 3 ctrl-F3", repeated, false, {4, 8, 16, 32}},
        {"Shift-F6 3 ctrl-F3 typed in one burst", repeated, true, {4, 8, 16, 32}},
    };
    for (const ROW& row : rows) {
        Harness h;
        // The cursor stays on OP_2, so each copy replaces the second factor: 2 * 4, then 2 * 8,
        // then 2 * 16.
        h.Type("2*2=").Run();
        std::vector<double> results;
        // The hook is set after the first calculation, yet the lists start with 4: the next Run
        // refreshes once while main_byte is still "=" from before.
        h.after_refresh = [&](const CALC_STATE& s) {
            if (s.main_byte == '=') results.push_back(static_cast<double>(s.integ[RES]));
        };
        row.press(h);
        // Marks every queued key as typed already, so the "=" from each ctrl-F3 has to get in
        // ahead of the copies still waiting.
        if (row.burst) h.backend.typed_ahead = static_cast<int>(h.backend.keys.size());
        h.Run();
        EXPECT_EQ(results, row.results) << row.label;
        EXPECT_EQ(Value(h, RES), 32.0_ext) << row.label;
    }
}

// Records row 25 whenever the program shows the screen outside a key wait.
class PresentSpy : public Backend {
public:
    // The spy keeps a reference to the backend it wraps, so that backend has to outlive it.
    explicit PresentSpy(HeadlessBackend& inner) : inner_(inner) {}
    std::vector<std::string> shown;

    // Keys, time and sound pass straight through to the wrapped backend, so keys given to the
    // harness still arrive. Present alone is handled here and not passed on.
    bool WaitKey(TYPED_KEY& key, int64_t deadline_ms) override { return inner_.WaitKey(key, deadline_ms); }
    bool PollKey(TYPED_KEY& key) override { return inner_.PollKey(key); }
    bool KeyWaiting() override { return inner_.KeyWaiting(); }
    bool TooSmall() override { return inner_.TooSmall(); }
    void Present() override {
        std::string row;
        // Columns count from 1. Trailing blanks are cut afterwards so that the text can be
        // compared with a plain message.
        for (int x = 1; x <= SCREEN_COLS; ++x) row += static_cast<char>(CellAt(x, 25).ch);
        while (!row.empty() && row.back() == ' ') row.pop_back();
        shown.push_back(row);
    }
    void SetCursorShape(int first_line, int last_line) override { inner_.SetCursorShape(first_line, last_line); }
    void Sound(int hz, bool keys_waiting) override { inner_.Sound(hz, keys_waiting); }
    void Delay(int ms) override { inner_.Delay(ms); }
    void NoSound() override { inner_.NoSound(); }
    int64_t NowMs() override { return inner_.NowMs(); }
    bool InputEnded() override { return inner_.InputEnded(); }

private:
    HeadlessBackend& inner_;
};

class LongCalculation : public ::testing::Test {
protected:
    LongCalculation() : spy(h.backend) {
        SetBackend(&spy);
        // With no delay the notice does not depend on how fast the machine is.
        SetCalculatingNoticeDelay(std::chrono::milliseconds(0));
    }
    // The delay outlives the fixture, so it is set back to 500 ms for the tests that follow.
    ~LongCalculation() override { SetCalculatingNoticeDelay(std::chrono::milliseconds(500)); }
    // The harness has to be declared before the spy: members are built in this order and destroyed
    // in reverse, and the spy refers to the harness's backend.
    Harness h;
    PresentSpy spy;
};

TEST_F(LongCalculation, ShowsANoticeWhileItRunsAndRemovesItForTheResult) {
    // The power comes to about 1.02, so the integer part is 1 despite the huge exponent.
    h.Type("1.00000001^2097152=").Run();  // two million multiplications
    EXPECT_EQ(spy.shown, std::vector<std::string>{"Calculating... (Esc cancels)"}) << "shown once";
    EXPECT_EQ(h.Trimmed(25), "");
    EXPECT_EQ(h.state.integ[RES], 1);
    EXPECT_TRUE(EqualShown(h));
}

TEST_F(LongCalculation, TheErrorMessageReplacesTheNotice) {
    h.Type("1.00001^3000000=").Run();  // overflows after about two million multiplications
    EXPECT_EQ(spy.shown, std::vector<std::string>{"Calculating... (Esc cancels)"});
    EXPECT_EQ(h.Trimmed(25), "Result is out of bounds; Range for base 10 is \u00B12147483647");
}

TEST_F(LongCalculation, AShortOneShowsNothing) {
    // Even with the delay at zero, a power this small finishes without a notice.
    h.Type("3^5=").Run();
    EXPECT_TRUE(spy.shown.empty());
    EXPECT_EQ(h.state.integ[RES], 243);
}

}  // namespace
