// The colour markup printer's colour-list programs, the two help pages cell
// by cell, the pager's keys, and the main screen after leaving the pager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "platform/console.h"
#include "screen/help.h"

namespace {

// Colours as one hex digit per cell ("F" white, "E" yellow, "A" light green,
// "B" light cyan, "7" light grey); "." is the terminal's default colour.
char ColourDigit(int8_t colour) { return colour < 0 ? '.' : "0123456789ABCDEF"[colour]; }

// The foreground of every cell, one row per line, after a leading newline.
std::string ForegroundRows() {
    // The result starts with a newline because the golden strings do: their raw text begins on the
    // line after the opening parenthesis. With the newline put before each row instead of after
    // it, the last row ends without one, as the golden strings also do.
    std::string out;
    for (int y = 1; y <= SCREEN_ROWS; ++y) {
        out += '\n';
        // All columns are taken, blank cells included. A written space carries a colour that the
        // text comparison can't show, so this string catches changes in padding and in clearing
        // that ScreenText misses.
        for (int x = 1; x <= SCREEN_COLS; ++x) out += ColourDigit(CellAt(x, y).fg);
    }
    return out;
}

// True when every cell has this background colour.
bool EveryBackground(int8_t colour) {
    // Stops at the first cell that differs, so a failing test says only that some cell is wrong,
    // not which one. Cells that were never written count too, which makes this a check of how the
    // whole screen was cleared as well as of the printed text.
    for (int y = 1; y <= SCREEN_ROWS; ++y) {
        for (int x = 1; x <= SCREEN_COLS; ++x) {
            if (CellAt(x, y).bg != colour) return false;
        }
    }
    return true;
}

// The foreground twin of EveryBackground. A cell still in the terminal's default colour is
// negative and so fails against any real colour; the main screen test relies on this to demand
// light grey even in blank cells.
bool EveryForeground(int8_t colour) {
    for (int y = 1; y <= SCREEN_ROWS; ++y) {
        for (int x = 1; x <= SCREEN_COLS; ++x) {
            if (CellAt(x, y).fg != colour) return false;
        }
    }
    return true;
}

// The added newline matches the one that opens each raw golden string, so both sides line up row
// for row.
std::string ScreenText(const Harness& h) { return "\n" + h.Dump(); }

// One program for ColourPrint. Each "%@" in the text takes the next step of the colour list: a
// colour from 0 up is used as it is, while -1 and -2 repeat earlier colours and are followed by a
// count. For example {1, 2, 3, -2, 2, 4} gives 1 2 3, then the pair 2 3 twice more, then 4:
// "12323234". With -1 in the same place the whole group 1 2 3 comes twice more: "1231231234".
struct COLOUR_CASE {
    const char* label;
    const char* text;
    std::vector<int> colours;
    // Its length also sets how many cells are read back and where the cursor must end, so it has
    // to be plain single-byte text that fits on row 1.
    const char* shown;  // what row 1 shows afterwards
    // Needs exactly one digit for each character of shown, because both strings are built in the
    // same loop.
    const char* fg;     // the colour of each of those cells
    // Shows a colour taken from the list but not yet used by any cell. With {14, 10, 3} and only
    // two markers this must be 'A' (10); '3' would mean that the unmarked tail had read on.
    char final_fg;      // the text colour in effect afterwards
};

// Each text starts in light grey (7).
const COLOUR_CASE COLOUR_CASES[] = {
    {"plain list, one colour per marker", "%@ab%@cd", {14, 15}, "abcd", "EEFF", 'F'},
    {"text before the first marker keeps the colour", "ab%@cd", {10}, "abcd", "77AA", 'A'},
    {"pair repeat: the last two colours N more times, then the next",
     "%@a%@b%@c%@d%@e%@f%@g%@h", {1, 2, 3, -2, 2, 4}, "abcdefgh", "12323234", '4'},
    {"pair repeat with count 0 goes straight on", "%@a%@b%@c", {1, 2, -2, 0, 3}, "abc", "123", '3'},
    {"group repeat: the whole group N more times, then the next",
     "%@a%@b%@c%@d%@e%@f%@g%@h%@i%@j", {1, 2, 3, -1, 2, 4}, "abcdefghij", "1231231234", '4'},
    {"a pair repeat after a finished pair repeat restarts at its own pair",
     "%@a%@b%@c%@d%@e%@f%@g%@h%@i", {1, 2, -2, 1, 3, 4, -2, 1, 5}, "abcdefghi", "121234345", '5'},
    {"a group repeat after a finished group repeat restarts at its own group",
     "%@a%@b%@c%@d%@e%@f", {1, -1, 1, 2, 3, -1, 1}, "abcdef", "112323", '3'},
    {"last piece without a marker is written and reads no colour", "%@x%@tail", {14, 10, 3}, "xtail",
     "EAAAA", 'A'},
    {"no marker at all", "plain", {}, "plain", "77777", '7'},
    {"lone @", "@", {}, "@", "7", '7'},
    {"@ not after % is written", "a@b%@c@", {14}, "a@bc@", "777EE", 'E'},
    {"@ right after a marker", "%@@", {14}, "@", "E", 'E'},
    {"% is ordinary, also at the very end", "50%d %s 100%", {}, "50%d %s 100%", "777777777777", '7'},
    {"%% before a marker", "%%@x", {14}, "%x", "7E", 'E'},
    {"list used up: the colour stays", "%@a%@b%@c", {14}, "abc", "EEE", 'E'},
    {"pair repeat without its count", "%@a%@b", {14, -2}, "ab", "EE", 'E'},
    {"pair repeat after one colour does not read before the list", "%@a%@b%@c", {5, -2, 2}, "abc",
     "555", '5'},
    {"finished repeat with nothing after it", "%@a%@b%@c%@d", {1, 2, -2, 1}, "abcd", "1212", '2'},
    {"unknown negative code is skipped", "%@a%@b", {-3, 14}, "ab", "7E", 'E'},
};

TEST(ColourPrint, ColourListPrograms) {
    for (const COLOUR_CASE& c : COLOUR_CASES) {
        // Every case starts on a fresh console, since the checks below read from column 1 of row 1
        // and a colour or cursor left by the case before would spoil them.
        ConsoleReset();
        // Light grey is the colour that text before the first marker must keep, shown as '7' in
        // the expected strings.
        TextColor(7);
        TextBackground(0);
        std::string buffer(c.text);
        // The terminator that std::string keeps for itself lies outside size(). Pushing one more
        // puts a zero byte inside the range handed to ColourPrint, so the text ends within its
        // buffer.
        buffer.push_back('\0');
        ColourPrint(buffer, c.colours);
        const std::string shown(c.shown);
        std::string chars;
        std::string fg;
        for (int x = 1; x <= static_cast<int>(shown.size()); ++x) {
            chars += static_cast<char>(CellAt(x, 1).ch);
            fg += ColourDigit(CellAt(x, 1).fg);
        }
        EXPECT_EQ(chars, shown) << c.label;
        EXPECT_EQ(fg, c.fg) << c.label;
        // The cell checks look only at the expected width, so the cursor has to reveal anything
        // written after it. For "abcd" it must stand in column 5.
        EXPECT_EQ(WhereX(), static_cast<int>(shown.size()) + 1) << c.label << ": nothing more written";
        EXPECT_EQ(ColourDigit(Screen().fg), c.final_fg) << c.label;
    }
}

TEST(ColourPrint, LineEndsReturnToColumnOneOfTheNextRow) {
    ConsoleReset();
    // Starting away from column 1 is what gives the test its point: after "ab" in columns 5 and 6,
    // "\r\n" must lead to column 1 of row 4, not to column 7 or back to column 5.
    GotoXY(5, 3);
    std::string buffer = "%@ab\r\ncd";
    buffer.push_back('\0');
    ColourPrint(buffer, std::vector<int>{12});
    EXPECT_EQ(CellAt(5, 3).ch, 'a');
    EXPECT_EQ(CellAt(1, 4).ch, 'c');
    // The 'd' has no marker of its own and follows the line end, so this also proves that the
    // colour set before "ab" lasts into the next row.
    EXPECT_EQ(CellAt(2, 4).fg, 12);
}

// All 25 rows as ScreenText returns them, without trailing blanks. The symbols are written here as
// Unicode characters, while the screen cells hold single bytes; the page tests check one such byte
// directly.
constexpr const char* PAGE_1_TEXT = R"(
                       Tervan Morvex v. 1.00 (19 Jul 96)
                                Help Screen #1

Cursor Movement Keys
====================
Left Arrow - one digit left                Right Arrow - one digit right
Down Arrow - one line down                 Up    Arrow - one line up
Home       - to left edge of field         End         - to right edge of field
Point, Tab - to other field

Editing Keys
============
Ins         - toggle insert/overwrite
Del         - delete digit under cursor    Backspace   - delete digit to left
0-9,a-z,A-Z - digits (dependent on base)

Operator Keys (^Letter = ctrl-Letter)
=====================================
+ or ^A     - Addition       (+)           - or ^S     - Substraction (-)
* or ^M     - Multiplication (*)           / or ^D     - Division     (÷)
^ or ^P     - Power          (▲)           $ or ^R     - Root         (√)
Space or ^N - Copy 2nd number to result    = or Enter  - Calculate
Alt-1       - Inversion (1/x)

     PgDn to next screen, Esc to exit, Documentation to understand program)";

// Row for row the colours of PAGE_1_TEXT, so a change of wording or spacing usually needs both
// strings changed. Written blanks have a colour, as the white run before the title shows; the dots
// are cells left in the default colour. In row 6 the ten E cells are "Left Arrow" and the white
// starts at the blank after it.
constexpr const char* PAGE_1_FOREGROUND = R"(
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF........................
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF..................................
................................................................................
AAAAAAAAAAAAAAAAAAAA............................................................
AAAAAAAAAAAAAAAAAAAA............................................................
EEEEEEEEEEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEEEEEEEEEEEFFFFFFFFFFFFFFFFFF........
EEEEEEEEEEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEEEEEEEEEEEFFFFFFFFFFFFFF............
EEEEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEEEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF.
EEEEEEEEEEFFFFFFFFFFFFFFFFF.....................................................
................................................................................
AAAAAAAAAAAA....................................................................
AAAAAAAAAAAA....................................................................
EEEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF...........................................
EEEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEEEEEEEEEFFFFFFFFFFFFFFFFFFFFFFFFF...
EEEEEEEEEEEFFFFFFFFFFFFFFFFFFFFFFFFFFFFF........................................
................................................................................
AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA...........................................
AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA...........................................
EEEEEEEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEEEEEEEFFFFFFFFFFFFFFFFFFFFFFF.......
EEEEEEEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEEEEEEEFFFFFFFFFFFFFFFFFFFFFFF.......
EEEEEEEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEEEEEEEFFFFFFFFFFFFFFFFFFFFFFF.......
EEEEEEEEEEEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEEEEEEEEEEFFFFFFFFFFFFF..............
EEEEEFFFFFFFFFFFFFFFFFFFFFFFF...................................................
................................................................................
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF......)";

// The same form as page 1, again 25 rows with the last one in use.
constexpr const char* PAGE_2_TEXT = R"(
                       Tervan Morvex v. 1.00 (19 Jul 96)
                                Help Screen #2
Function Keys
=============
                                       Current Line         All Lines
                                       ------------         ---------
Binary      Mode                            F2              shift-F2
Decimal     Mode                            F10             shift-F10
Hexadecimal Mode                            F8              shift-F8
Change Base                                 F5              shift-F5
Alter Base                             ctrl-F5                alt-F5
Rotate Base (Bin-Dec-Hex)                   F7              shift-F7
Rotate Base (Entire Range)             ctrl-F7   (±shift)     alt-F7
Clear                                       F9              shift-F9

     F3 Copy result to current line   shift-F3  Copy other line to current line
ctrl-F3 Copy result to current line and execute operation

     F4 Rotate casing of letters      shift-F4  Toggle display of coordinates
                                       ctrl-F4  Toggle display of positive sign

     F6 Toggle sign                   shift-F6  Repeat key
     F1 Help                            alt-F10 Quit

     PgUp to prev screen, Esc to exit, Documentation to understand program)";

// Unlike page 1 this page has no dots: every cell, also right of the text and in the blank rows,
// has a colour of its own. The yellow and cyan areas are blocks of columns that include the blanks
// between the words.
constexpr const char* PAGE_2_FOREGROUND = R"(
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
AAAAAAAAAAAAAFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
AAAAAAAAAAAAAFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBFFFFFFFFFFF
BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEEEEEEEEEEEEEEEEEEEEEEEEFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEEEEEEEEEEEEEEEEEEEEEEEEEFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEEEEEEEEEEEEEEEEEEEEEEEEFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEEEEEEEEEEEEEEEEEEEEEEEEFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEEEEEEEEEEEEEEEEEEEEEEEEEEEEEFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEEEEEEEEEEEEEEEEEEEEEEEEFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEEEEEEEEEEEEEEEEEEEEEEEEEEEEEFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEEEEEEEEEEEEEEEEEEEEEEEEFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
EEEEEEEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEEEEEEEEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
EEEEEEEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
EEEEEEEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEEEEEEEEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEEEEEEEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
EEEEEEEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEEEEEEEEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
EEEEEEEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEEEEEEEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF)";

// Only F1 is queued, so the screen is examined while the pager is still open. Text, foreground and
// background are compared separately because each can be wrong while the others are right.
TEST(HelpPages, PageOneGolden) {
    Harness h;
    h.Press(Ext(F1)).Run();
    EXPECT_EQ(ScreenText(h), PAGE_1_TEXT);
    EXPECT_EQ(ForegroundRows(), PAGE_1_FOREGROUND);
    EXPECT_TRUE(EveryBackground(1));
    // "Power" shows the operator window's glyph for POW.
    EXPECT_EQ(h.RawRow(21)[30], '\x1E');
    // The last row has no line end: the screen did not scroll.
    EXPECT_EQ(WhereY(), 25);
}

TEST(HelpPages, PageTwoGolden) {
    Harness h;
    h.Press({Ext(F1), Ext(PgDn)}).Run();
    EXPECT_EQ(ScreenText(h), PAGE_2_TEXT);
    EXPECT_EQ(ForegroundRows(), PAGE_2_FOREGROUND);
    EXPECT_TRUE(EveryBackground(1));
    // Index 50 counts from 0, so this is column 51 of the "Entire Range" row, where the plus-minus
    // sign of "(±shift)" must be stored as the byte F1.
    EXPECT_EQ(h.RawRow(13)[50], '\xF1');
    // Row 25 is filled on this page too; a line end after it would have scrolled the title off the
    // top.
    EXPECT_EQ(WhereY(), 25);
}

// The page is compared as whole screen text, so a partly redrawn page fails as well as a wrong
// one.
struct PAGER_CASE {
    const char* label;
    std::vector<PC_KEY> keys;  // after F1
    const char* page;          // the page on screen afterwards
};

TEST(HelpPager, OnlyPgUpAndPgDnTurnThePage) {
    // Keys with a meaning on the main screen are chosen on purpose: a digit, an operator, Enter,
    // clear (F9), quit (alt-F10) and F1 itself. The all-zero entry is a key record that stands for
    // no key at all.
    const std::vector<PC_KEY> ignored = {EnterPress(), Key('a'), Key('5'), Key('+'), Key(' '),
                                         Ext(UpArr),   Ext(DnArr), Ext(F1), Ext(F9), Ext(aF10),
                                         Ext(Home),    PC_KEY{0, 0, 0, 0}};
    // The same ignored keys, sent after turning to page 2. Page 1 alone could not tell an ignored
    // key from one that jumps back to the first page.
    std::vector<PC_KEY> pgdn_then_ignored = {Ext(PgDn)};
    pgdn_then_ignored.insert(pgdn_then_ignored.end(), ignored.begin(), ignored.end());
    const PAGER_CASE cases[] = {
        {"F1 shows page 1", {}, PAGE_1_TEXT},
        {"other keys leave page 1", ignored, PAGE_1_TEXT},
        {"PgUp on page 1 draws page 1", {Ext(PgUp)}, PAGE_1_TEXT},
        {"PgDn shows page 2", {Ext(PgDn)}, PAGE_2_TEXT},
        {"PgDn on page 2 draws page 2", {Ext(PgDn), Ext(PgDn)}, PAGE_2_TEXT},
        {"other keys leave page 2", pgdn_then_ignored, PAGE_2_TEXT},
        {"PgUp on page 2 shows page 1", {Ext(PgDn), Ext(PgUp)}, PAGE_1_TEXT},
    };
    for (const PAGER_CASE& c : cases) {
        Harness h;
        h.Press(Ext(F1));
        // The keys are queued one by one behind F1 and handled in a single Run, so the pager gets
        // them all without the main screen coming back in between.
        for (const PC_KEY& key : c.keys) h.Press(key);
        h.Run();
        EXPECT_EQ(ScreenText(h), c.page) << c.label;
        EXPECT_TRUE(EveryBackground(1)) << c.label;
    }
}

// Esc ends the list, so the calculator is running again when its state is examined. A key passed
// on by the pager would show as a digit in the first operand, a chosen operation, a moved line or
// a request to quit.
TEST(HelpPager, KeysInThePagerNeverReachTheCalculator) {
    Harness h;
    h.Press({Ext(F1), Key('5'), Ext(aF10), Ext(F9), Key('+'), Key(27)}).Run();
    EXPECT_FALSE(h.Quit());
    EXPECT_EQ(h.state.integ[OP_1], 0);
    EXPECT_EQ(h.state.operation, NUL);
    EXPECT_EQ(h.state.line, OP_1);
    // Ignored keys must also be silent: the pager gives no error sound for them.
    EXPECT_EQ(h.backend.sounds, 0);
}

// The main screen after 12 * 3 = and the help pages: "*" replaces the "x"
// of the operator key, the "=" comes back, the lines are refreshed, and
// everything is light grey on black.
constexpr const char* AFTER_HELP_SCREEN = R"(

    ┌█████  ┌█████  ┌██████   ┌███┌███   ┌█████   ┌███┌███
    └┐███┘  │███─┘  │███┐███  │███│███  ┌███┐███  │████┐██
     │███   │████   │██████┘  │███│███  │███████  │███████
     │███   │███┘   │███┐███  └┐█████┘  │███┐███  │██┐████     Morvex v. 1.00
     │███   │█████  │███│███   └┐███┘   │███│███  │███┐███       19 Jul 96
     └──┘   └────┘  └──┘└──┘    └──┘    └──┘└──┘  └──┘└──┘

             ╔═════════════════════════════════════════════════╗        ╔════╗
             ║                                 12.0            ║ @ base ║ 10 ║
 ╔═══╗       ╚═════════════════════════════════════════════════╝        ╚════╝
 ║ * ║       ╔═════════════════════════════════════════════════╗        ╔════╗
 ╚═══╝       ║                                  3.0            ║ @ base ║ 10 ║
 ╔═══╗       ╚═════════════════════════════════════════════════╝        ╚════╝
 ║ = ║       ╔═════════════════════════════════════════════════╗        ╔════╗
 ╚═══╝       ║                                 36.0            ║ @ base ║ 10 ║
             ╚═════════════════════════════════════════════════╝        ╚════╝

  F1   F2     F3     F4       F5         F6     F7        F8     F9     F10
- Help BinCur CpyRes CaseDisp ChngBasCur TglSgn RotBDHCur HexCur ClrCur DecCur -
s      BinAll CpyLin CoorDisp ChngBasAll Repeat RotBDHAll HexAll ClrAll DecAll s
c             CpyExc SignDisp AltrBasCur        RotFulCur±                     c
a                             AltrBasAll        RotFulAll±              Quit   a

)";

TEST(HelpPager, EscRedrawsTheMainScreenInLightGreyOnBlack) {
    Harness h;
    h.Type("12*3=").Run();
    // Makes sure of the starting point: the operator cell (column 4, row 12) holds the typed "x"
    // form before the help is opened. Otherwise the "*" in the golden screen would not prove that
    // the cell was drawn anew.
    ASSERT_EQ(CellAt(4, 12).ch, 'x');
    // The second Run goes on with the same harness, so the calculation is still there when F1
    // opens the help. Leaving from page 2 shows that Esc works there too.
    h.Press({Ext(F1), Ext(PgDn), Key(27)}).Run();
    EXPECT_EQ(ScreenText(h), AFTER_HELP_SCREEN);
    EXPECT_TRUE(EveryForeground(7));
    EXPECT_TRUE(EveryBackground(0));
    // The cells alone are not enough. The current text colours must be back as well, or the next
    // thing the calculator prints would appear in the colours of the help page.
    EXPECT_EQ(Screen().fg, 7);
    EXPECT_EQ(Screen().bg, 0);
    // The calculator goes on where it was.
    EXPECT_EQ(h.state.integ[RES], 36);
    // Only the picture of the operator changed to "*"; the operation itself, and the flag for the
    // equal sign below, must come through the help unchanged.
    EXPECT_EQ(h.state.operation, MUL);
    EXPECT_TRUE(HasFlag(h.state, OP_1, EQUAL_SIGN_DISPLAY));
}

// The expected cells are raw screen bytes, not the keys typed. For '^' and '$' the two differ: the
// operator window shows 0x1E (the triangle) and 0xFB (the root sign).
struct REDRAW_CASE {
    const char* keys;  // typed before F1, Esc
    uint8_t operator_cell;
    uint8_t equal_cell;
};

TEST(HelpPager, EscShowsTheOperatorAndEqualSignPassedIn) {
    // The cases with and without "=" differ only in the second cell, so a redraw that always or
    // never shows the equal sign fails. The empty one expects two blanks, as no operation has been
    // chosen yet.
    const REDRAW_CASE cases[] = {
        {"", ' ', ' '},
        {"1+2=", '+', '='},
        {"1+2", '+', ' '},
        {"8/2", '/', ' '},
        {"2^3=", 0x1E, '='},
        {"4$2=", 0xFB, '='},
    };
    for (const REDRAW_CASE& c : cases) {
        Harness h;
        h.Type(c.keys).Press({Ext(F1), Key(27)}).Run();
        EXPECT_EQ(CellAt(4, 12).ch, c.operator_cell) << c.keys;
        EXPECT_EQ(CellAt(4, 15).ch, c.equal_cell) << c.keys;
        // Both help pages write their key hints in row 25, which the main screen leaves empty, so
        // text found here would be a remnant of the help page.
        EXPECT_EQ(h.Trimmed(25), "") << c.keys;
    }
}

}  // namespace
