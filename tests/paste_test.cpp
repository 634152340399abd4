// Pastes through the whole program: a number in the line's base replaces the
// line's value exactly as typing it would; anything else changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/keyboard.h"

namespace {

// The sign and digits of a line as shown, blanks removed: "-FF.8".
std::string Shown(const Harness& h, int row) {
    std::string shown;
    // Takes zero-based columns 16 to 60 of the raw row. Dropping the blanks removes both the
    // padding around the number and any gaps inside it, so a case can spell its expected text
    // without them.
    for (char c : h.RawRow(row).substr(16, 45)) {
        if (c != ' ') shown += c;
    }
    return shown;
}

// What a line holds: its values, sign, trailing zeros and the row shown.
struct LINE_STATE {
    int32_t integ;
    EXTENDED fract;
    int16_t sign;
    int8_t trailing_zeroes;
    std::string row;
    // The defaulted comparison covers each member, fract exactly, so two lines that look alike on
    // screen but differ in a hidden low digit or in the trailing zero count are unequal.
    bool operator==(const LINE_STATE&) const = default;
};

LINE_STATE LineOf(const Harness& h, int l) {
    // The lines stand three screen rows apart from row 10, so the operands are on rows 10 and 13
    // and the result is on row 16.
    return LINE_STATE{h.state.integ[l], h.state.fract[l], h.state.num_sign[l], h.state.trailing_zeroes[l],
                      h.Row(10 + 3 * l)};
}

void SetBase(Harness& h, int base) {
    // Writes the base straight into the state of both operands and the result. Call it before the
    // keys it should affect are run.
    for (int l = OP_1; l <= RES; ++l) h.state.base[l] = static_cast<int8_t>(base);
}

// One number given in two ways: pasted with its blanks and sign, and typed without a sign, which
// F6 then supplies when negative is set.
struct ACCEPTED {
    int base;
    const char* pasted;
    const char* typed;  // the same number typed into the cleared line
    bool negative;      // F6 after typing
    const char* shown;
};

// The edges matter here. 2147483647 is the largest magnitude, which is 31 ones in base 2. A pasted
// "-0" must leave the sign of a plain zero, and "1.50" must keep its trailing zero. The long
// fraction shows only eleven places, but the state comparison checks the rest.
const ACCEPTED ACCEPTED_CASES[] = {
    {10, "1234", "1234", false, "1234.0"},
    {10, "  -42.5\n", "42.5", true, "-42.5"},
    {10, "\t+7.\r\n", "7.", false, "7.0"},
    {10, ".5", ".5", false, "0.5"},
    {10, "000123", "000123", false, "123.0"},
    {10, "-0", "0", false, "0.0"},
    {10, "2147483647", "2147483647", false, "2147483647.0"},
    {10, "0.123456789012345", "0.123456789012345", false, "0.12345678901"},
    {2, "-101.011", "101.011", true, "-101.011"},
    {2, "1111111111111111111111111111111", "1111111111111111111111111111111", false,
     "1111111111111111111111111111111.0"},
    {16, "ff.8", "ff.8", false, "FF.8"},
    {16, "-7fffffff.F", "7fffffff.F", true, "-7FFFFFFF.F"},
    {16, "1.50", "1.50", false, "1.50"},
    {36, "Zz.z", "Zz.z", false, "ZZ.Z"},
    {36, "-tervan", "tervan", true, "-TERVAN.0"},
};

TEST(Paste, ANumberReplacesTheLineAsTypingItIntoTheClearedLineWould) {
    for (const ACCEPTED& c : ACCEPTED_CASES) {
        // Declared outside the block so that the typed result outlives its harness, which must be
        // gone before the pasting one is built.
        LINE_STATE typed_line{};
        {
            Harness typed;  // the screen is shared: one harness at a time
            SetBase(typed, c.base);
            typed.Press(Ext(F9)).Type(c.typed);
            if (c.negative) typed.Press(Ext(F6));
            typed.Run();
            typed_line = LineOf(typed, OP_1);
        }
        Harness pasted;
        SetBase(pasted, c.base);
        // Leaves a sign, an integer and a fraction behind, so a paste that failed to reset one of
        // them would differ from the line typed after clearing.
        pasted.Type("11.01").Press(Ext(F6)).Run();  // a negative value with a fraction first
        pasted.Paste(c.pasted).Run();
        EXPECT_EQ(Shown(pasted, 10), c.shown) << c.pasted;
        EXPECT_EQ(LineOf(pasted, OP_1), typed_line) << c.pasted;
        EXPECT_EQ(pasted.Trimmed(25), "") << c.pasted;
        EXPECT_EQ(pasted.backend.sounds, 0) << c.pasted;
    }
}

TEST(Paste, TheCursorGoesToTheEntryPointOfTheIntegerField) {
    Harness h;
    // Typing "12.34" leaves the entry in the fraction, so the paste has to move it back to the
    // integer field. The 5 typed afterwards then extends 987 to 9875 and leaves .6 alone.
    h.Type("12.34").Paste("987.6").Run();
    EXPECT_EQ(h.state.field[OP_1], INTEG);
    EXPECT_EQ(WhereX(), 49);
    h.Type("5").Run();
    EXPECT_EQ(Shown(h, 10), "9875.6");
}

struct REFUSED {
    int base;
    // A std::string rather than a C string, because one case holds a zero byte that would
    // otherwise end it early.
    std::string pasted;
    const char* message;
};

const char* const NOT_IN_10 = "Pasted text is not a number in base 10";

// Two kinds of refusal. Text that is malformed or longer than 100 characters is not a number, so
// 101 ones get that message and not the range one. A well-formed number past the limit, such as
// 2147483648, gets the range message in the line's own base. The "1\0" "2" literal is split so
// that the 2 does not join the octal escape.
const REFUSED REFUSED_CASES[] = {
    {10, "12a", NOT_IN_10},
    {10, "1+2", NOT_IN_10},
    {10, "1 2", NOT_IN_10},
    {10, "--5", NOT_IN_10},
    {10, "5-", NOT_IN_10},
    {10, "", NOT_IN_10},
    {10, " \n\t ", NOT_IN_10},
    {10, "-", NOT_IN_10},
    {10, "+.", NOT_IN_10},
    {10, "\xEF\xBC\x91", NOT_IN_10},  // a full-width 1
    {10, std::string("1\0" "2", 3), NOT_IN_10},
    {10, "\x1b[A", NOT_IN_10},
    {10, std::string(101, '1'), NOT_IN_10},
    {10, std::string(100 * 1024, '7'), NOT_IN_10},
    {16, "1.2.3", "Pasted text is not a number in base 16"},
    {16, "0x1F", "Pasted text is not a number in base 16"},
    {2, "102", "Pasted text is not a number in base 2"},
    {36, "a_b", "Pasted text is not a number in base 36"},
    {10, "2147483648", "Number is out of bounds; Range for base 10 is \u00B12147483647"},
    {10, "-99999999999.5", "Number is out of bounds; Range for base 10 is \u00B12147483647"},
    {2, std::string(32, '1'), "Number is out of bounds; Range for base 2 is \u00B11111111111111111111111111111111"},
    {16, "100000000", "Number is out of bounds; Range for base 16 is \u00B17FFFFFFF"},
};

TEST(Paste, AnythingElseIsRefusedWithOneMessageAndOneBeepAndChangesNothing) {
    for (const REFUSED& c : REFUSED_CASES) {
        Harness h;
        SetBase(h, c.base);
        h.Type("11.1").Press(Ext(alt1)).Type("=").Run();  // "=" shown, inversion memory held
        LINE_STATE before = LineOf(h, OP_1);
        // Copied before the paste, since h.state is what the paste could alter. The sound count is
        // taken here too, so only the beep of the paste itself is measured.
        CALC_STATE state_before = h.state;
        int sounds = h.backend.sounds;
        h.Paste(c.pasted).Run();
        // One case is 100 KB long, so only its first 20 characters go into a failure message.
        std::string label = c.pasted.substr(0, 20);
        EXPECT_EQ(h.Trimmed(25), c.message) << label;
        EXPECT_EQ(h.backend.sounds, sounds + 1) << label;
        EXPECT_EQ(LineOf(h, OP_1), before) << label;
        EXPECT_EQ(h.state.inv_integ[OP_1], state_before.inv_integ[OP_1]) << label;
        EXPECT_TRUE(HasFlag(h.state, OP_1, EQUAL_SIGN_DISPLAY)) << label;
        EXPECT_EQ(h.state.locate, state_before.locate) << label;
    }
}

TEST(Paste, AnAcceptedPasteErasesTheEqualSignAndTheInversionMemory) {
    Harness h;
    h.Type("4").Press(Ext(alt1)).Type("=").Run();
    // Stops the test if the inversion left no memory, since the zero checks after the paste would
    // then prove nothing.
    ASSERT_NE(h.state.inv_integ[OP_1], 0);
    h.Paste("8").Run();
    EXPECT_FALSE(HasFlag(h.state, OP_1, EQUAL_SIGN_DISPLAY));
    EXPECT_EQ(h.state.inv_integ[OP_1], 0);
    EXPECT_EQ(h.state.inv_fract[OP_1], 0.0_ext);
    h.Press(Ext(alt1)).Run();
    EXPECT_EQ(Shown(h, 10), "0.125") << "Alt-1 inverts the pasted value, it does not undo";
}

TEST(Paste, TheResultLineRefusesItAsEditing) {
    Harness h;
    // The calculation puts 42 on the result line, and two Down keys move from the first operand to
    // it.
    h.Type("6*7=").Press({Ext(DnArr), Ext(DnArr)}).Run();
    LINE_STATE before = LineOf(h, RES);
    h.Paste("5").Run();
    EXPECT_EQ(h.Trimmed(25), "Result line may not be edited");
    EXPECT_EQ(h.backend.sounds, 1);
    EXPECT_EQ(LineOf(h, RES), before);
}

TEST(Paste, TheSecondOperandTakesItInItsOwnBase) {
    Harness h;
    // F8 is pressed after "+" has moved to the second operand, so 1f is read there in base 16. The
    // first operand is still zero, and the result line shows 0 + (-31) in base 10.
    h.Type("+").Press(Ext(F8)).Paste("-1f").Type("=").Run();
    EXPECT_EQ(Shown(h, 13), "-1F.0");
    EXPECT_EQ(Shown(h, 16), "-31.0");
}

TEST(Paste, PastesTypedAheadOfABufferWriteKeepTheirOwnText) {
    Harness h;
    // The key repeater writes its "=" once the typed keys are in the buffer.
    h.Press(Ext(sF6)).Type("1").Press(EnterPress()).Type("=").Paste("5").Type("+").Paste("6");
    // Set once everything is queued, so that the whole script counts as typed before the first
    // read. The repeated "=" therefore lands behind the second paste and gives 5 + 6 = 11. If only
    // the latest text were kept, the first operand would show 6.
    h.backend.typed_ahead = static_cast<int>(h.backend.keys.size());
    h.Run();
    EXPECT_EQ(Shown(h, 10), "5.0");
    EXPECT_EQ(Shown(h, 13), "6.0");
    EXPECT_EQ(Shown(h, 16), "11.0");
}

TEST(Paste, TheKeyRepeaterRepeatsAPaste) {
    Harness h;
    // Three repeats of the same paste still give -12, because each replaces the line instead of
    // adding digits to it.
    h.Press(Ext(sF6)).Type("3").Press(EnterPress()).Paste("-12").Run();
    EXPECT_EQ(Shown(h, 10), "-12.0");
    EXPECT_EQ(h.backend.sounds, 0);
}

// The length rule is the trimmed text's, however many blanks surround it.
TEST(Paste, OnlyTheTrimmedTextCountsForItsLength) {
    const std::string blanks(60, ' ');
    struct CASE {
        std::string pasted;
        const char* shown;  // "" when refused
    };
    // The first case is 121 characters long but trims to one. The third trims to a minus and 99
    // zeros, exactly the 100 allowed, while 101 sevens are one too many.
    const CASE cases[] = {
        {blanks + "3" + blanks, "3.0"},
        {std::string(127, ' ') + "4" + "  ", "4.0"},
        {"\t" + std::string(5000, ' ') + "-" + std::string(99, '0') + "\r\n" + std::string(5000, ' '), "0.0"},
        {blanks + std::string(101, '7') + blanks, ""},
        {"8" + blanks + blanks + "9", ""},  // blanks inside: refused, however many
    };
    for (const CASE& c : cases) {
        Harness h;
        // Gives the line a known value, so a refusal can be told from a paste that cleared it.
        h.Type("11").Run();
        h.Paste(c.pasted).Run();
        bool refused = *c.shown == '\0';
        EXPECT_EQ(Shown(h, 10), refused ? "11.0" : c.shown) << c.pasted.size();
        EXPECT_EQ(h.Trimmed(25), refused ? NOT_IN_10 : "") << c.pasted.size();
    }
}

// A paste key carries its text; one the program feeds back (the key
// repeater) carries the last text read.
TEST(Paste, APasteKeyCarriesItsTextAndAFedOneTheLastText) {
    HeadlessBackend backend;
    SetBackend(&backend);
    KeyboardReset();
    backend.keys = {PC_KEY{0, SCAN_PASTE, 0, 0}, PC_KEY{0, SCAN_PASTE, 0, 0}};
    // The first text is longer than PASTE_KEPT, so it arrives shortened with its cut flag set. The
    // second fits.
    backend.pastes = {std::string(200, 'x'), "short"};
    const TYPED_KEY cut = ReadKey();
    EXPECT_EQ(cut.key, (PC_KEY{0, SCAN_PASTE, 0, 0}));
    EXPECT_EQ(cut.paste.Text(), std::string(PASTE_KEPT, 'x'));
    EXPECT_TRUE(cut.paste.cut);
    EXPECT_EQ(ReadKey().paste.Text(), "short");
    // KbWrite passes only a character and a scan code, so the text has to come from the last paste
    // read, "short", and so does its unset cut flag.
    KbWrite(0, SCAN_PASTE);
    const TYPED_KEY fed = ReadKey();
    EXPECT_EQ(fed.paste.Text(), "short");
    EXPECT_FALSE(fed.paste.cut);
    // A reset also forgets the last paste text, so a fed paste key then reads as empty.
    KeyboardReset();
    KbWrite(0, SCAN_PASTE);
    EXPECT_EQ(ReadKey().paste.Text(), "");
    // The backend is a local object, so it is unhooked before it goes out of scope.
    SetBackend(nullptr);
}

}  // namespace
