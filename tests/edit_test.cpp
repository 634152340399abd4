// Digit editing and cursor movement, run as key scripts through the whole
// program: the line shown, the cursor cell and the message after each script.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "harness.h"
#include "invariants.h"
#include "keys/edit.h"
#include "platform/console.h"
#include "screen/refresh.h"
#include "tervan.h"

namespace {

using SETUP = void (*)(CALC_STATE&);

// Runs editing scripts through the whole program and compares what the user would see: the line's
// text, the cursor cell and the message row. Each scenario gets a fresh Harness, may alter the
// state before the first refresh, queues its keys and runs them with the invariant checker
// attached. Further tests cover the cursor shape and call the handlers directly, to show that they
// leave the values and the screen to the refresh. Random scripts then look for key orders the
// table does not have.
struct SCENARIO {
    const char* name;
    SETUP setup;          // applied before the first refresh, or null
    const char* keys;     // see ScriptKeys
    const char* shown;    // the cursor's line, columns 17-61, trimmed
    int cursor_x;
    // Also selects the row whose text is compared: 10 and 13 for the operands, 16 for the result.
    int cursor_y;
    const char* message;  // row 25, trimmed
};

void Base16(CALC_STATE& s) { s.base[OP_1] = 16; }
// 2147483647 is 31 ones in base 2. They fill columns 19 to 49, so Home lands on column 19 and
// there is no leading slot to step into.
void Base2Full(CALC_STATE& s) {
    s.base[OP_1] = 2;
    s.integ[OP_1] = 2147483647;
}

const std::string ONES_31(31, '1');
const char* const RESULT_REFUSED = "Result line may not be edited";
const char* const ILLEGAL_G10 = "Illegal digit (G); Allowed range for base 10 is 0 to 9";

// The units digit is in column 49, the point in 50, the first fraction digit in 51. After 12345
// two Lefts put the cursor on the 3 in column 47: overwriting with 9 gives 12945 and steps to 48,
// while inserting gives 123945 and stays at 47, as the digits before it shift left. Column 49
// stands for two positions: reached with Right it is the units digit, so a 7 turns 123 into 127;
// reached with End it is the entry point, and a 7 gives 1237.
const SCENARIO SCENARIOS[] = {
    // Entry at the right, insert and overwrite.
    {"digits enter at the right", nullptr, "123", "123.0", 49, 10, ""},
    {"insert right of the cursor", nullptr, "{I}12345{L}{L}9", "123945.0", 47, 10, ""},
    {"overwrite and step right", nullptr, "12345{L}{L}9", "12945.0", 48, 10, ""},
    {"zero over the leftmost digit", nullptr, "123{H}0", "23.0", 48, 10, ""},
    {"zero inside the number", nullptr, "123{L}0", "103.0", 49, 10, ""},
    // The units digit reached from the left.
    {"replace the units digit", nullptr, "123{H}{R}{R}7", "127.0", 49, 10, ""},
    {"then append again", nullptr, "123{H}{R}{R}78", "1278.0", 49, 10, ""},
    {"insert mode appends", nullptr, "{I}123{H}{R}{R}7", "1237.0", 49, 10, ""},
    {"End returns to the entry point", nullptr, "123{H}{E}7", "1237.0", 49, 10, ""},
    {"first Right on the units digit", nullptr, "123{H}{R}{R}{R}", "123.0", 49, 10, ""},
    {"second Right crosses the point", nullptr, "123{H}{R}{R}{R}{R}", "123.0", 51, 10, ""},
    // The leading slot.
    {"slot shown left of the digits", nullptr, "123{H}{L}", "123.0", 46, 10, ""},
    {"digit on the slot", nullptr, "123{H}{L}4", "4123.0", 47, 10, ""},
    {"digit on the slot, insert mode", nullptr, "{I}123{H}{L}4", "4123.0", 47, 10, ""},
    {"zero on the slot", nullptr, "123{H}{L}0", "123.0", 47, 10, ""},
    {"Right leaves the slot", nullptr, "123{H}{L}{R}", "123.0", 47, 10, ""},
    {"Del on the slot", nullptr, "123{H}{L}{X}", "123.0", 47, 10, ""},
    {"no slot for zero", nullptr, "{L}", "0.0", 49, 10, ""},
    {"no slot for 31 binary digits", Base2Full, "{H}{L}", "1111111111111111111111111111111.0", 19, 10, ""},
    // Backspace and Del.
    {"Del the only digit", nullptr, "5{X}", "0.0", 49, 10, ""},
    {"Del in the fraction", nullptr, ".25{H}{X}", "0.5", 51, 10, ""},
    {"Backspace keeps the column", nullptr, "12345{L}{L}{B}", "1345.0", 47, 10, ""},
    {"Del keeps the column", nullptr, "12345{L}{L}{X}", "1245.0", 47, 10, ""},
    {"Del on the leftmost digit", nullptr, "123{H}{X}", "23.0", 48, 10, ""},
    {"Backspace on the leftmost digit", nullptr, "123{H}{B}", "23.0", 48, 10, ""},
    {"Backspace after the fraction", nullptr, ".12{B}", "0.1", 52, 10, ""},
    {"Del after the fraction", nullptr, ".5{E}{X}", "0.5", 52, 10, ""},
    // The fraction field.
    {"eleven fraction digits", nullptr, ".12345678901", "0.12345678901", 62, 10, ""},
    {"a twelfth digit is dropped", nullptr, ".123456789012", "0.12345678901", 62, 10, ""},
    {"insert pushes the last digit off", nullptr, ".12345678901{I}{L}9", "0.12345678909", 62, 10, ""},
    {"insert before the fraction's zero", nullptr, "{I}.5", "0.50", 52, 10, ""},
    {"overwrite in the fraction", nullptr, ".25{H}7", "0.75", 52, 10, ""},
    {"Left in the fraction", nullptr, ".25{L}", "0.25", 52, 10, ""},
    {"Right to after the last digit", nullptr, ".25{L}{R}", "0.25", 53, 10, ""},
    {"Right after the last digit", nullptr, ".25{R}", "0.25", 53, 10, ""},
    {"End in the fraction", nullptr, ".25{H}{E}", "0.25", 53, 10, ""},
    // Crossing the point, switching fields and lines.
    {"Left from the first fraction digit", nullptr, ".{L}", "0.0", 49, 10, ""},
    {"Right from the entry point", nullptr, "{R}", "0.0", 51, 10, ""},
    {"back to the anchors", nullptr, "12.5{L}{L}", "12.5", 49, 10, ""},
    {"Tab to the fraction", nullptr, "12{T}", "12.0", 51, 10, ""},
    {"Tab and back", nullptr, "12{L}{T}{T}", "12.0", 48, 10, ""},
    {"Up on the first line", nullptr, "{U}", "0.0", 49, 10, ""},
    {"Down to the second line", nullptr, "12{D}3", "3.0", 49, 13, ""},
    {"a line keeps its cursor", nullptr, "12{L}{D}3{U}", "12.0", 48, 10, ""},
    {"Down stops at the result", nullptr, "{D}{D}{D}", "0.0", 49, 16, ""},
    // The result line.
    {"digit on the result", nullptr, "{D}{D}5", "0.0", 49, 16, RESULT_REFUSED},
    {"Backspace on the result", nullptr, "{D}{D}{B}", "0.0", 49, 16, RESULT_REFUSED},
    {"Del on the result", nullptr, "{D}{D}{X}", "0.0", 49, 16, RESULT_REFUSED},
    {"cursor keys on the result", nullptr, "{D}{D}{L}{H}{T}", "0.0", 51, 16, ""},
    // Digits the refresh refuses.
    {"lower-case letter accepted", Base16, "a", "A.0", 49, 10, ""},
    {"letter beyond the base", Base16, "aG", "A.0", 49, 10, "Illegal digit (G); Allowed range for base 16 is 0 to F"},
    {"lower case shown as typed", Base16, "g", "0.0", 49, 10, "Illegal digit (g); Allowed range for base 16 is 0 to F"},
    {"illegal digit inside", nullptr, "123{L}G", "123.0", 48, 10, ILLEGAL_G10},
    {"illegal digit on the slot", nullptr, "123{H}{L}G", "123.0", 47, 10, ILLEGAL_G10},
    {"illegal fraction digit", nullptr, ".5X", "0.5", 52, 10, "Illegal digit (X); Allowed range for base 10 is 0 to 9"},
    {"largest integer", nullptr, "2147483647", "2147483647.0", 49, 10, ""},
    {"one past the largest", nullptr, "2147483648", "214748364.0", 49, 10,
     "Number is out of bounds; Range for base 10 is ±2147483647"},
    {"inserted digit past the largest", nullptr, "{I}214748364{H}9", "214748364.0", 41, 10,
     "Number is out of bounds; Range for base 10 is ±2147483647"},
};

TEST(DigitEditing, Scenarios) {
    for (const SCENARIO& c : SCENARIOS) {
        // Names the scenario in failures, including those the invariant checker raises during the
        // run.
        SCOPED_TRACE(std::string(c.name) + ": " + c.keys);
        Harness h;
        // Must come before Run, whose first refresh draws the line from these values.
        if (c.setup != nullptr) c.setup(h.state);
        WatchInvariants(h);
        for (const PC_KEY& key : ScriptKeys(c.keys)) h.Press(key);
        h.Run();
        // Columns 17 to 61 hold the number; the cursor itself may stand at 62, just after an
        // eleventh fraction digit.
        EXPECT_EQ(Cols(h, c.cursor_y, 17, 61), c.shown);
        EXPECT_EQ(WhereX(), c.cursor_x);
        EXPECT_EQ(WhereY(), c.cursor_y);
        EXPECT_EQ(h.Trimmed(25), c.message);
        // Beeps add up over the whole script, while the message is the one left after the last
        // key. A scenario that beeps must therefore end with its message still shown.
        EXPECT_EQ(h.backend.sounds > 0, *c.message != '\0');
    }
}

TEST(DigitEditing, InsSetsTheCursorShape) {
    Harness h;
    h.Run();
    EXPECT_EQ(h.backend.cursor_first, -1);  // start-up keeps the display's cursor
    h.Press(Ext(Ins)).Run();
    EXPECT_FALSE(HasFlag(h.state, OP_1, OVERWRITE));
    EXPECT_EQ(h.backend.cursor_first, 0);
    EXPECT_EQ(h.backend.cursor_last, 14);
    h.Press(Ext(Ins)).Run();
    EXPECT_TRUE(HasFlag(h.state, OP_1, OVERWRITE));
    EXPECT_EQ(h.backend.cursor_first, 13);
    EXPECT_EQ(h.backend.cursor_last, 14);
}

TEST(DigitEditing, HandlersNeitherConvertNorPrint) {
    const struct {
        const char* name;
        HANDLER handler;
    } handlers[] = {
        {"digit", DigitEntry}, {"Backspace", BackspaceKey}, {"Tab", SwitchField}, {"Left", LeftKey},
        {"Right", RightKey},   {"Up", UpKey},               {"Down", DownKey},    {"Home", HomeKey},
        {"End", EndKey},       {"Ins", InsKey},             {"Del", DelKey},
    };
    for (const auto& c : handlers) {
        Harness h;
        h.Type("12.5").Run();
        std::string screen = h.Dump();
        // DigitEntry takes its digit from main_byte, which has to be set by hand because no key is
        // read here.
        h.state.main_byte = '7';
        c.handler(h.state);
        // The value must still be the one from the last refresh, even where the handler has edited
        // the digits: 12 and 0.5 in each case.
        EXPECT_EQ(h.state.integ[OP_1], 12) << c.name;
        EXPECT_EQ(h.state.fract[OP_1], 0.5_ext) << c.name;
        EXPECT_EQ(h.Dump(), screen) << c.name;
    }
}

// Random scripts of editing keys in several bases: after every key the
// between-keys invariants hold (the checker reports the refresh that broke).
TEST(DigitEditing, RandomScriptsKeepTheInvariants) {
    // The letters and the 7 and 9 are illegal in the lower bases, so refusals get mixed in; Home
    // with Left goes for the leading slot.
    const char* const keys[] = {"0", "1", "7", "9", "a", "F", "z", "{L}", "{R}", "{U}", "{D}", "{H}",
                                "{E}", "{I}", "{X}", "{B}", "{T}", ".", "00", "{H}{L}"};
    const int8_t bases[] = {2, 3, 10, 16, 36};
    // The fixed seed, and the remainder in place of a library distribution, give the same scripts
    // on each run.
    std::mt19937 random(20240611);
    for (int run = 0; run < 300; ++run) {
        std::string script;
        for (int i = 0; i < 40; ++i) script += keys[random() % std::size(keys)];
        SCOPED_TRACE(script);
        Harness h;
        // Each line draws its own base, so moving up or down can also change which digits are
        // legal.
        for (int l = OP_1; l <= RES; ++l) h.state.base[l] = bases[random() % std::size(bases)];
        WatchInvariants(h);
        for (const PC_KEY& key : ScriptKeys(script)) h.Press(key);
        h.Run();
        // Stops at the first failing script, so the trace shows that one alone.
        if (HasFailure()) break;
    }
}

}  // namespace
