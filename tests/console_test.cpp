// The screen model: plain and colour output, wrapping, line feeds, clearing
// and the formatter.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"

namespace {

// Checks the screen model by writing to the shared cell grid and reading back cells and the cursor
// position. The fixture resets the console before each test, so no test depends on another's
// output. Columns and rows count from 1. RowText drops trailing blanks, so a space written at a
// row's end looks like an untouched cell.
std::string RowText(int y) {
    std::string row;
    for (int x = 1; x <= SCREEN_COLS; ++x) row += static_cast<char>(CellAt(x, y).ch);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row;
}

class Console : public ::testing::Test {
protected:
    void SetUp() override { ConsoleReset(); }
};

TEST_F(Console, WrapsAtColumnEightyAndLineFeedReturnsToColumnOne) {
    GotoXY(78, 3);
    // The letters a to c fill columns 78 to 80 and d wraps to row 4. The line feed then goes to
    // column 1 of row 5, and xy leaves the cursor at column 3.
    Print("abcd\nxy");
    EXPECT_EQ(CellAt(78, 3).ch, 'a');
    EXPECT_EQ(CellAt(80, 3).ch, 'c');
    EXPECT_EQ(CellAt(1, 4).ch, 'd');
    EXPECT_EQ(RowText(5), "xy");
    EXPECT_EQ(WhereX(), 3);
    EXPECT_EQ(WhereY(), 5);
}

TEST_F(Console, PlainOutputKeepsCellColoursColourOutputSetsThem) {
    TextColor(14);
    TextBackground(1);
    ClrScr();
    // The current colours now differ from those of the cleared cells, so p must keep 14 on 1 while
    // c brings 7 on 0.
    TextColor(7);
    TextBackground(0);
    GotoXY(1, 1);
    Print("p");
    CPrint("c");
    EXPECT_EQ(CellAt(1, 1), (CELL{'p', 14, 1}));
    EXPECT_EQ(CellAt(2, 1), (CELL{'c', 7, 0}));
}

TEST_F(Console, ColourOutputCarriageReturnAndLineFeedAreSeparate) {
    GotoXY(5, 2);
    // The bare line feed keeps column 7, so cd starts there. Later two backspaces return to column
    // 1, and X replaces e but not f.
    CPrint("ab\ncd\r\nef\b\bX");
    EXPECT_EQ(RowText(2), "    ab");
    EXPECT_EQ(RowText(3), "      cd");
    EXPECT_EQ(RowText(4), "Xf");
}

TEST_F(Console, ClearToEndOfRowUsesCurrentColours) {
    GotoXY(1, 7);
    Print("0123456789");
    TextBackground(4);
    GotoXY(4, 7);
    // Clearing includes the cursor's own column: 4 to 80 change, column 3 and row 8 do not.
    ClrEol();
    EXPECT_EQ(RowText(7), "012");
    EXPECT_EQ(CellAt(4, 7).bg, 4);
    EXPECT_EQ(CellAt(80, 7).bg, 4);
    EXPECT_EQ(CellAt(3, 7).bg, DEFAULT_COLOUR);
    EXPECT_EQ(CellAt(1, 8).bg, DEFAULT_COLOUR);
    TextBackground(2);  // other colours at the next clear
    GotoXY(70, 8);
    ClrEol();
    EXPECT_EQ(CellAt(70, 8), (CELL{' ', DEFAULT_COLOUR, 2}));
    EXPECT_EQ(CellAt(80, 8).bg, 2);
    EXPECT_EQ(CellAt(69, 8).bg, DEFAULT_COLOUR);
}

TEST_F(Console, NothingIsWrittenPastTheLastCell) {
    GotoXY(78, 25);
    Print("abcdef");
    EXPECT_EQ(CellAt(80, 25).ch, 'c');
    EXPECT_EQ(CellAt(1, 1).ch, ' ');  // no scroll, no wrap to the top
    EXPECT_EQ(RowText(24), "");
    // With the last cell filled, the cursor is past the screen: this text and the clear must leave
    // c alone until GotoXY places it again.
    Print("more\n");
    ClrEol();
    EXPECT_EQ(CellAt(80, 25).ch, 'c');
    GotoXY(1, 25);  // the cursor can still be placed again
    Print("z");
    EXPECT_EQ(CellAt(1, 25).ch, 'z');
}

TEST_F(Console, GotoOutsideTheScreenIsIgnored) {
    GotoXY(10, 10);
    GotoXY(0, 5);
    GotoXY(81, 5);
    GotoXY(5, 26);
    EXPECT_EQ(WhereX(), 10);
    EXPECT_EQ(WhereY(), 10);
}

struct FORMAT_CASE {
    const char* label;
    std::string expected;
    std::string (*run)();
};

std::string Printed(void (*print)()) {
    ConsoleReset();
    print();
    return RowText(1);
}

TEST_F(Console, FormatsWidthsAndConversions) {
    // The bar after %-11s keeps RowText from trimming the padding under test. A conversion without
    // an argument must print nothing.
    const FORMAT_CASE cases[] = {
        {"%2d", " 7", [] { return Printed([] { Print("%2d", 7); }); }},
        {"%2d,%2d", "12, 1", [] { return Printed([] { Print("%2d,%2d", 12, 1); }); }},
        {"%d negative", "-5", [] { return Printed([] { Print("%d", -5); }); }},
        {"%c", "x", [] { return Printed([] { Print("%c", 'x'); }); }},
        {"%31s", std::string(29, ' ') + "FF", [] { return Printed([] { Print("%31s", "FF"); }); }},
        {"%-11s|", "5          |", [] { return Printed([] { Print("%-11s|", "5"); }); }},
        {"%%", "100%", [] { return Printed([] { Print("100%%"); }); }},
        {"missing argument", "a=", [] { return Printed([] { Print("a=%d"); }); }},
        {"high byte", "\xF1", [] { return Printed([] { Print("%s", "\xF1"); }); }},
    };
    for (const FORMAT_CASE& c : cases) EXPECT_EQ(c.run(), c.expected) << c.label;
}

}  // namespace
