// Error messages on row 25: texts, the named base, the beep, the cursor step.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "platform/console.h"
#include "screen/errors.h"

namespace {

// Calls HandleError directly for each code and checks the text on row 25, the beep and whether the
// cursor position steps back. Expected builds the full message and FirstColumns cuts it to the
// screen width, as the row does. Scribble fills the row first, so that remains of an older message
// would show up. The Harness supplies the screen and the beep counter.
struct BASE_CASE {
    int base;
    std::string highest;
    std::string bound;  // 2147483647 in the base
};

// The bounds are one value in five bases: 7FFFFFFF in base 16 is 2147483647. Base 11 is the first
// whose highest digit is a letter.
const BASE_CASE BASES[] = {
    {2, "1", "1111111111111111111111111111111"},
    {10, "9", "2147483647"},
    {11, "A", "A02220281"},
    {16, "F", "7FFFFFFF"},
    {36, "Z", "ZIK0ZJ"},
};

// The message of each code that names a base, as row 25 must read it.
std::string Expected(int16_t code, const BASE_CASE& b) {
    std::string base = std::to_string(b.base);
    switch (code) {
    case DIGIT_OUT_OF_RANGE:
        return "Sorry; digits are not all within allowed range for base " + base + " (0 to " + b.highest + ")";
    case ILLEGAL_DIGITS:
        // The digit appears exactly as passed in, so the lower-case g stays lower case.
        return "Illegal digit (g); Allowed range for base " + base + " is 0 to " + b.highest;
    case NUMBER_OUT_OF_RANGE:
        return "Sorry; resulting number will be out of range for base " + base + " (±" + b.bound + ")";
    case OUT_OF_BOUNDS:
        return "Number is out of bounds; Range for base " + base + " is ±" + b.bound;
    case RESULT_TOO_BIG:
        return "Result is out of bounds; Range for base " + base + " is ±" + b.bound;
    default:
        return "";
    }
}

// The first 80 characters of a UTF-8 text in which only '±' is multi-byte.
std::string FirstColumns(const std::string& text, int columns) {
    std::string out;
    int n = 0;
    for (size_t i = 0; i < text.size() && n < columns; ++n) {
        // A set high bit marks the first byte of '±', which takes two bytes but one column. The
        // index moves by bytes and n by characters, so the cut never splits the sign.
        size_t len = (static_cast<unsigned char>(text[i]) & 0x80) ? 2 : 1;
        out += text.substr(i, len);
        i += len;
    }
    return out;
}

// Fill row 25 so that a message that does not clear it shows.
void Scribble() {
    GotoXY(1, 25);
    Print("%s", std::string(79, 'x'));
}

TEST(HandleError, MessagesNameTheBaseItsHighestDigitAndItsBound) {
    Harness h;
    for (const BASE_CASE& b : BASES) {
        for (ERROR code : {DIGIT_OUT_OF_RANGE, ILLEGAL_DIGITS, NUMBER_OUT_OF_RANGE, OUT_OF_BOUNDS, RESULT_TOO_BIG}) {
            Scribble();
            int8_t locate = 3;
            // One Harness serves all the cases and its counter keeps growing, so the beep is
            // checked as a difference of one.
            int sounds = h.backend.sounds;
            HandleError(code, b.base, 'g', &locate);
            EXPECT_EQ(h.Trimmed(25), FirstColumns(Expected(code, b), SCREEN_COLS))
                << "code " << code << ", base " << b.base;
            EXPECT_EQ(h.backend.sounds, sounds + 1) << "code " << code << ", base " << b.base;
        }
    }
}

TEST(HandleError, FixedTextsAndSilentCodes) {
    const struct {
        ERROR code;
        std::string text;
    } cases[] = {
        {DIVISION_BY_ZERO, "Naughty. Trying to divide by zero, aren't we?"},
        {FRACTION_TOO_SMALL, "You are using a fraction too small to be accurately handled by Tervan; sorry..."},
        {ROOT_OF_NEGATIVE, "You are attemping to root a number below zero, take care you don't freeze..."},
        {OK, ""},
        {ILLEGAL_BASE, ""},
        {static_cast<ERROR>(42), ""},
    };
    Harness h;
    for (const auto& c : cases) {
        Scribble();
        int sounds = h.backend.sounds;
        // No cursor position is needed here, as none of these codes steps it back. Even OK and the
        // unknown code 42 clear the row and beep.
        HandleError(c.code, 16, 'G', nullptr);
        EXPECT_EQ(h.Trimmed(25), c.text) << "code " << c.code;
        EXPECT_EQ(h.backend.sounds, sounds + 1) << "code " << c.code;
    }
    // The longest fixed text ends in column 79.
    HandleError(FRACTION_TOO_SMALL, 10, 0, nullptr);
    EXPECT_EQ(CellAt(79, 25).ch, '.');
    EXPECT_EQ(CellAt(80, 25).ch, ' ');
}

TEST(HandleError, OnlyTheTwoDigitRejectionsStepTheCursorBack) {
    Harness h;
    // Walks the codes by number, so it relies on OK and ROOT_OF_NEGATIVE being the first and last
    // of them.
    for (int16_t code = OK; code <= ROOT_OF_NEGATIVE; ++code) {
        int8_t locate = 4;
        HandleError(static_cast<ERROR>(code), 10, '7', &locate);
        // For these two the position goes from 4 to 3; for the others it stays at 4.
        bool steps = code == ILLEGAL_DIGITS || code == OUT_OF_BOUNDS;
        EXPECT_EQ(locate, steps ? 3 : 4) << "code " << code;
    }
}

TEST(HandleError, OverlongBase2MessageIsCutAtColumn80AndNothingElseMoves) {
    Harness h;
    h.Run();
    std::string before = h.Dump();
    before = before.substr(0, before.rfind('\n'));  // rows 1 to 24
    HandleError(NUMBER_OUT_OF_RANGE, 2, 0, nullptr);
    std::string after = h.Dump();
    EXPECT_EQ(after.substr(0, after.rfind('\n')), before);
    // The text up to and including '±' takes 58 columns, which leaves room for 22 of the bound's
    // 31 ones; the other nine and the bracket are cut.
    EXPECT_EQ(h.Row(25), "Sorry; resulting number will be out of range for base 2 (±1111111111111111111111");
}

}  // namespace
