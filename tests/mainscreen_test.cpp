// The main screen as the program starts: every row, the cursor, and the
// redraw rules of the operator and equal-sign windows.
#include <gtest/gtest.h>

#include "harness.h"
#include "platform/console.h"
#include "screen/mainscreen.h"

namespace {

// The newline right after the opening delimiter belongs to the string and stands for blank screen
// row 1, so the logo begins on row 2 and the three value lines fall on rows 10, 13 and 16. The
// comparison is exact, so a space or blank line changed here fails the test.
constexpr const char* STARTUP_SCREEN = R"(
    ┌█████  ┌█████  ┌██████   ┌███┌███   ┌█████   ┌███┌███
    └┐███┘  │███─┘  │███┐███  │███│███  ┌███┐███  │████┐██
     │███   │████   │██████┘  │███│███  │███████  │███████
     │███   │███┘   │███┐███  └┐█████┘  │███┐███  │██┐████     Morvex v. 1.00
     │███   │█████  │███│███   └┐███┘   │███│███  │███┐███       19 Jul 96
     └──┘   └────┘  └──┘└──┘    └──┘    └──┘└──┘  └──┘└──┘

             ╔═════════════════════════════════════════════════╗        ╔════╗
             ║                                  0.0            ║ @ base ║ 10 ║
 ╔═══╗       ╚═════════════════════════════════════════════════╝        ╚════╝
 ║   ║       ╔═════════════════════════════════════════════════╗        ╔════╗
 ╚═══╝       ║                                  0.0            ║ @ base ║ 10 ║
 ╔═══╗       ╚═════════════════════════════════════════════════╝        ╚════╝
 ║   ║       ╔═════════════════════════════════════════════════╗        ╔════╗
 ╚═══╝       ║                                  0.0            ║ @ base ║ 10 ║
             ╚═════════════════════════════════════════════════╝        ╚════╝

  F1   F2     F3     F4       F5         F6     F7        F8     F9     F10
- Help BinCur CpyRes CaseDisp ChngBasCur TglSgn RotBDHCur HexCur ClrCur DecCur -
s      BinAll CpyLin CoorDisp ChngBasAll Repeat RotBDHAll HexAll ClrAll DecAll s
c             CpyExc SignDisp AltrBasCur        RotFulCur±                     c
a                             AltrBasAll        RotFulAll±              Quit   a

)";

TEST(MainScreen, StartupGolden) {
    Harness h;
    h.Run();
    EXPECT_EQ(h.Dump(), STARTUP_SCREEN);
    // The cursor stands on the units digit of the first line.
    EXPECT_EQ(WhereX(), 49);
    EXPECT_EQ(WhereY(), 10);
}

TEST(MainScreen, LegendFillsRowsTwentyToTwentyThreeWithoutScrolling) {
    Harness h;
    for (int y = 20; y <= 23; ++y) {
        std::string row = h.RawRow(y);
        EXPECT_EQ(row.size(), 80u);
        // Rows 20 to 23 carry the same mark in columns 1 and 80. Had filling column 80 scrolled
        // the screen up by one, row 23 would be blank and fail here.
        EXPECT_NE(row.back(), ' ') << "row " << y;
        EXPECT_EQ(row.front(), row.back()) << "row " << y;
    }
    EXPECT_EQ(h.Trimmed(24), "");
    EXPECT_EQ(h.Trimmed(25), "");
}

TEST(MainScreen, DrawScreenLeavesCursorOnRowTwentyFour) {
    Harness h;
    // Run is not called here, because after it the cursor stands at column 49 of row 10 instead.
    DrawScreen(NUL, 0);
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 24);
}

TEST(MainScreen, BaseLabelBeforeTheFirstRefresh) {
    Harness h;  // start-up draws the screen; no refresh has run yet
    for (int y : {10, 13, 16}) {
        // Index 65 is screen column 66. The row holds one CP437 byte per cell, so the box edge is
        // the single byte BA, and the space after it ends the hex escape.
        EXPECT_EQ(h.RawRow(y).substr(65, 11), "@ base \xBA 10") << "row " << y;
    }
}

struct OPERATOR_GLYPH {
    OPER operation;
    uint8_t glyph;
};

TEST(MainScreen, RedrawShowsTheOperatorGlyphAndTheEqualSign) {
    // The value 99 matches none of the operations listed before it and must give a blank. It comes
    // last so that the blank has to replace the glyph of ROT on the same screen.
    const OPERATOR_GLYPH table[] = {{NUL, ' '},  {ADD, '+'},  {SUB, '-'},  {MUL, '*'},
                                    {DIV, '/'},  {POW, 0x1E}, {ROT, 0xFB}, {static_cast<OPER>(99), ' '}};
    Harness h;
    for (const OPERATOR_GLYPH& row : table) {
        DrawScreen(row.operation, 1);
        // The column comes first: column 4 is the middle of both small windows, whose inner rows
        // are 12 and 15.
        EXPECT_EQ(CellAt(4, 12).ch, row.glyph) << "operation " << row.operation;
        EXPECT_EQ(CellAt(4, 15).ch, '=');
    }
    // The equal sign is still on screen from the loop, so a zero flag has to erase it, not merely
    // skip drawing it.
    DrawScreen(MUL, 0);
    EXPECT_EQ(CellAt(4, 15).ch, ' ');
}

}  // namespace
