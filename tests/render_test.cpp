// The screen renderer as byte tables: what an update sends for a change of
// the model, on terminals with and without colours, UTF-8, short moves,
// erasing and a writable last cell, in full, short and too small windows.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "term/render.h"

namespace {

// An xterm-like terminal: cup ESC [ row ; col H, eight colours plus the
// bright ones, erase to end of line, colours kept by erasing.
RENDER_CAPS XtermCaps() {
    RENDER_CAPS caps;
    caps.ansi_cup = true;
    // The first eight colours use the codes 30 to 37 and 40 to 47, the bright ones 90 to 97 and
    // 100 to 107: colour 12 is set by ESC [94m as text and ESC [104m as background.
    for (int c = 0; c < TERMINAL_COLOURS; ++c) {
        caps.setaf[c] = c < 8 ? "\x1b[3" + std::to_string(c) + "m" : "\x1b[9" + std::to_string(c - 8) + "m";
        caps.setab[c] = c < 8 ? "\x1b[4" + std::to_string(c) + "m" : "\x1b[10" + std::to_string(c - 8) + "m";
    }
    caps.sgr0 = "\x1b[m";
    caps.bold = "\x1b[1m";
    caps.op = "\x1b[39;49m";
    caps.el = "\x1b[K";
    caps.clear = "\x1b[H\x1b[2J";
    caps.bel = "\a";
    // This and the flags below describe the most capable terminal; the tests switch single ones
    // off to reach the renderer's other paths.
    caps.bce = true;
    caps.last_cell = true;
    caps.short_moves = true;
    caps.utf8 = true;
    caps.colours = true;
    caps.colours16 = true;
    caps.default_colours = true;
    return caps;
}

// Value initialisation alone would leave NUL characters in the cells, so each is filled with a
// blank in the default colours. Cursor positions are one-based, with home at 1, 1.
TEXT_SCREEN BlankModel() {
    TEXT_SCREEN model{};
    model.cells.fill(CELL{' ', DEFAULT_COLOUR, DEFAULT_COLOUR});
    model.x = 1;
    model.y = 1;
    return model;
}

// Cells are stored row by row: column 80 of row 3 is index 2 * 80 + 79 = 239 and column 1 of row 4
// is 240. Nothing stops at the row's end, so longer text runs on into the next row. The cast keeps
// code page bytes above 127 positive where char is signed.
void Put(TEXT_SCREEN& model, int x, int y, std::string_view text, int8_t fg = DEFAULT_COLOUR, int8_t bg = DEFAULT_COLOUR) {
    for (char c : text) model.cells[(y - 1) * SCREEN_COLS + x++ - 1] = CELL{static_cast<uint8_t>(c), fg, bg};
}

// What the terminal shows once the blank model has been drawn on it, with
// the cursor at home.
SHOWN AfterFirstUpdate(const RENDER_CAPS& caps, int rows = SCREEN_ROWS) {
    SHOWN shown;
    std::string out;
    RenderScreen(BlankModel(), caps, RENDER_WINDOW{rows, SCREEN_COLS, CURSOR_AT_MODEL, {}}, shown, out);
    return shown;
}

// Returns only the bytes of this one update and brings shown up to date, so the order of calls on
// the same record matters.
std::string Update(const TEXT_SCREEN& model, const RENDER_CAPS& caps, SHOWN& shown, int rows = SCREEN_ROWS,
                   int cols = SCREEN_COLS, CURSOR_AT at = CURSOR_AT_MODEL, std::string_view shape = {}) {
    std::string out;
    RenderScreen(model, caps, RENDER_WINDOW{rows, cols, at, shape}, shown, out);
    return out;
}

TEST(Render, FirstUpdateClearsAndDrawsOnlyWhatIsNotBlank) {
    RENDER_CAPS caps = XtermCaps();
    SHOWN shown;
    TEXT_SCREEN model = BlankModel();
    Put(model, 3, 2, "Hi");
    model.x = 5;
    model.y = 2;
    EXPECT_EQ(Update(model, caps, shown), "\x1b[m\x1b[H\x1b[2J\x1b[2;3HHi");
    // After Hi from column 3 the cursor already stands at column 5, where the model wants it, so
    // not even a move is sent.
    EXPECT_EQ(Update(model, caps, shown), "") << "nothing changed, the cursor where it was left";
}

// Both steps are plain function pointers, so the lambdas in the table cannot capture anything.
struct CHANGE_CASE {
    const char* what;
    void (*change)(TEXT_SCREEN&);
    void (*adapt)(RENDER_CAPS&);
    std::string expected;
};

void NoCapsChange(RENDER_CAPS&) {}

// A terminal whose cursor addresses are not ANSI's: VT52's ESC Y row column,
// each offset by 31.
void Vt52Addresses(RENDER_CAPS& caps) {
    caps.ansi_cup = false;
    // The addresses are appended row by row, the same order as the cells. Row 5, column 10 becomes
    // the characters 36 and 41, which are $ and ), and home becomes two blanks, as the expected
    // bytes show.
    for (int y = 1; y <= SCREEN_ROWS; ++y) {
        for (int x = 1; x <= SCREEN_COLS; ++x) caps.cup.push_back({'\x1b', 'Y', static_cast<char>(31 + y), static_cast<char>(31 + x)});
    }
}

TEST(Render, ChangesOnAShownScreenTakeTheShortestBytes) {
    // Model colours are numbered differently from the terminal's: text 4 on 1 is sent as 31 and
    // 44. Ending bold with sgr0 also drops the colours, so both are sent again before the n. A
    // lone carriage return takes the cursor home when it is still on the first row.
    const CHANGE_CASE cases[] = {
        {"one cell, then the cursor back home", [](TEXT_SCREEN& m) { Put(m, 10, 5, "7"); }, NoCapsChange,
         "\x1b[5;10H7\x1b[1;1H"},
        {"the terminal's own addresses where they are not ANSI's", [](TEXT_SCREEN& m) { Put(m, 10, 5, "7"); },
         Vt52Addresses, "\x1bY$)7\x1bY  "},
        {"a code page character in UTF-8", [](TEXT_SCREEN& m) { Put(m, 1, 1, "\xC4\xFB"); }, NoCapsChange,
         "\xE2\x94\x80\xE2\x88\x9A\r"},
        {"and in ASCII", [](TEXT_SCREEN& m) { Put(m, 1, 1, "\xC4\xFB"); }, [](RENDER_CAPS& c) { c.utf8 = false; },
         "-V\r"},
        {"a write in the last column wraps to the next row",
         [](TEXT_SCREEN& m) {
             Put(m, 80, 3, "a");
             Put(m, 1, 4, "b");
             m.x = 2;
             m.y = 4;
         },
         [](RENDER_CAPS& c) { c.last_cell = false; }, "\x1b[3;80Hab"},
        {"without plain moves, by address",
         [](TEXT_SCREEN& m) {
             Put(m, 1, 3, "a");
             Put(m, 1, 4, "b");
             m.x = 2;
             m.y = 4;
         },
         [](RENDER_CAPS& c) { c.short_moves = false; }, "\x1b[3;1Ha\x1b[4;1Hb"},
        {"gaps of eight unchanged cells skipped, shorter ones drawn over",
         [](TEXT_SCREEN& m) { Put(m, 1, 2, "x        y  z"); }, NoCapsChange,
         "\r\nx\x1b[2;10Hy  z\x1b[1;1H"},
        {"colours set, then back to the default by op",
         [](TEXT_SCREEN& m) {
             Put(m, 1, 1, "r", 4, 1);
             Put(m, 2, 1, "d");
         },
         NoCapsChange, "\x1b[31m\x1b[44mr\x1b[39;49md\r"},
        {"bright text on eight colours is bold, and sgr0 ends it",
         [](TEXT_SCREEN& m) {
             Put(m, 1, 1, "B", 15, 0);
             Put(m, 2, 1, "n", 7, 0);
         },
         [](RENDER_CAPS& c) { c.colours16 = false; }, "\x1b[1m\x1b[37m\x1b[40mB\x1b[m\x1b[37m\x1b[40mn\r"},
        {"no colours at all: characters only", [](TEXT_SCREEN& m) { Put(m, 1, 1, "c", 14, 1); },
         [](RENDER_CAPS& c) { c.colours = false; }, "c\r"},
        {"the last cell of the window is left alone where writing it scrolls",
         [](TEXT_SCREEN& m) { Put(m, 79, 25, "ab"); }, [](RENDER_CAPS& c) { c.last_cell = false; },
         "\x1b[25;79Ha\x1b[1;1H"},
    };
    for (const CHANGE_CASE& c : cases) {
        RENDER_CAPS caps = XtermCaps();
        // The capabilities are adapted before the first update, so the blank screen and the change
        // are drawn for the same terminal.
        c.adapt(caps);
        SHOWN shown = AfterFirstUpdate(caps);
        TEXT_SCREEN model = BlankModel();
        c.change(model);
        EXPECT_EQ(Update(model, caps, shown), c.expected) << c.what;
    }
}

TEST(Render, RowEndingInBlanksIsErasedToTheEnd) {
    RENDER_CAPS caps = XtermCaps();
    SHOWN shown = AfterFirstUpdate(caps);
    TEXT_SCREEN model = BlankModel();
    // Sixty dashes are drawn first so that ok leaves 58 cells to blank, which one erase does in
    // three bytes.
    Put(model, 1, 3, std::string(60, '-'));
    Update(model, caps, shown);
    model = BlankModel();
    Put(model, 1, 3, "ok");
    EXPECT_EQ(Update(model, caps, shown), "\x1b[3;1Hok\x1b[K\x1b[1;1H");
    // A coloured tail is erased only where erasing keeps the colour.
    caps.bce = false;
    // The whole row becomes coloured blanks. Only the absence of the erase sequence is checked,
    // not which bytes draw the blanks instead.
    Put(model, 1, 3, std::string(80, ' '), DEFAULT_COLOUR, 1);
    std::string out = Update(model, caps, shown);
    EXPECT_EQ(out.find("\x1b[K"), std::string::npos) << out;
}

TEST(Render, MostOfTheScreenTurningBlankClearsFirst) {
    RENDER_CAPS caps = XtermCaps();
    SHOWN shown = AfterFirstUpdate(caps);
    TEXT_SCREEN model = BlankModel();
    // All 2000 cells are filled, and then all but one turn blank. The clear has to go out before
    // the background colour is set, since on this terminal erasing fills with the current
    // background.
    model.cells.fill(CELL{'#', DEFAULT_COLOUR, DEFAULT_COLOUR});
    Update(model, caps, shown);
    model = BlankModel();
    Put(model, 1, 1, "z", DEFAULT_COLOUR, 1);
    EXPECT_EQ(Update(model, caps, shown), "\x1b[H\x1b[2J\x1b[44mz\r") << "the clear, then the one cell";
}

TEST(Render, ShortWindowShowsTheMessageRowOnItsLastRow) {
    RENDER_CAPS caps = XtermCaps();
    // With 24 rows the model's row 25 appears on the terminal's row 24 and the model's own row 24
    // is dropped. The cursor is mapped the same way: after seven letters it is at column 8 already
    // and needs no move.
    SHOWN shown = AfterFirstUpdate(caps, SCREEN_ROWS - 1);
    TEXT_SCREEN model = BlankModel();
    Put(model, 1, 24, "never shown");
    Put(model, 1, 25, "message");
    model.x = 8;
    model.y = 25;
    EXPECT_EQ(Update(model, caps, shown, SCREEN_ROWS - 1), "\x1b[24;1Hmessage");
}

TEST(Render, CursorShapeGoesLastAndAKeptCursorStays) {
    RENDER_CAPS caps = XtermCaps();
    SHOWN shown = AfterFirstUpdate(caps);
    TEXT_SCREEN model = BlankModel();
    Put(model, 5, 5, "q");
    model.x = 20;
    model.y = 10;
    // A kept cursor returns to where the terminal had it before the update, here home, and the
    // model's 20, 10 is ignored until the next update asks for it.
    EXPECT_EQ(Update(model, caps, shown, SCREEN_ROWS, SCREEN_COLS, CURSOR_KEPT, "\x1b[2 q"),
              "\x1b[5;5Hq\x1b[1;1H\x1b[2 q");
    EXPECT_EQ(Update(model, caps, shown), "\x1b[10;20H");
}

TEST(Render, TooSmallWindowShowsTheNoticeBetweenWordsThenRedrawsAll) {
    RENDER_CAPS caps = XtermCaps();
    SHOWN shown = AfterFirstUpdate(caps);
    TEXT_SCREEN model = BlankModel();
    Put(model, 1, 1, "x");
    EXPECT_TRUE(WindowTooSmall(23, 80));
    EXPECT_TRUE(WindowTooSmall(24, 79));
    EXPECT_FALSE(WindowTooSmall(24, 80));
    // Lines break between words at 29 columns, one less than the window has. The first holds 27
    // characters, and the next word with its blank would make 33.
    EXPECT_EQ(Update(model, caps, shown, 4, 30, CURSOR_AT_MODEL, "\x1b[2 q"),
              "\x1b[m\x1b[H\x1b[2JTervan needs a window of at\r\nleast 80 x 24; please enlarge\r\n"
              "it. Alt-F10 quits (or Esc\r\nF10, Esc Esc 0).")
        << "four rows of 29 columns, how to quit at the end; the cursor shape waits";
    EXPECT_EQ(Update(model, caps, shown, 1, 8), "\x1b[m\x1b[H\x1b[2JTervan") << "what fits one row";
    // The notice has replaced the screen, so the earlier record no longer holds and even the x
    // drawn from an unchanged model is sent again after a full clear.
    EXPECT_EQ(Update(model, caps, shown), "\x1b[m\x1b[H\x1b[2Jx\r") << "large again: drawn whole";
}

}  // namespace
