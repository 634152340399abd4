// The screen renderer: from the screen model, what the terminal shows and
// the terminal's capabilities to the bytes that bring it up to date. Pure:
// it writes nothing and reads no terminal; the caller sends the bytes.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

// The colours a terminal can set: the eight ANSI ones, and their bright
// forms where it has sixteen.
constexpr int TERMINAL_COLOURS = 16;

// The terminal's strings, expanded and padded beforehand (terminfo's, or a
// test's), and what it can do. An empty string: the terminal has none.
struct RENDER_CAPS {
    // The cursor addresses: ANSI's (ESC [ row ; column H), which the renderer
    // writes itself, or else the terminal's own, for every cell row by row.
    bool ansi_cup = false;
    std::vector<std::string> cup;  // [(row - 1) * SCREEN_COLS + column - 1], where not ansi_cup
    std::array<std::string, TERMINAL_COLOURS> setaf;
    std::array<std::string, TERMINAL_COLOURS> setab;
    std::string sgr0;
    std::string bold;
    std::string op;
    std::string el;
    std::string clear;
    std::string bel;
    bool bce = false;          // erasing fills with the current background
    bool last_cell = true;     // the bottom right cell can be written without scrolling
    bool short_moves = false;  // carriage return and line feed move the cursor plainly
    bool utf8 = false;         // characters go out in UTF-8, else in ASCII
    bool colours = false;
    bool colours16 = false;        // the bright colours have numbers of their own
    bool default_colours = false;  // the terminal's own colours can be set back (-1)
};

// How the terminal draws the next characters: colour numbers of the
// terminal (-1 its default) and bold for bright text on 8 colours.
struct PEN {
    short fg = -1;
    short bg = -1;
    bool bold = false;
    bool operator==(const PEN&) const = default;
};

// What the terminal shows, as far as the bytes sent tell.
struct SHOWN {
    std::array<CELL, SCREEN_COLS * SCREEN_ROWS> cells{};
    PEN pen;                 // the terminal's pen, when pen_known
    bool pen_known = false;
    int cursor_x = 0;        // the terminal's cursor in the window, 1-based; 0 = not known
    int cursor_y = 0;
    int model_x = 1;         // where the last update left the cursor, in the model
    int model_y = 1;
    bool redraw = true;      // clear and draw everything at the next update
};

// Where the update leaves the cursor: where the program put it, or where
// the last update left it (for a bell that sounds before the program has
// put the cursor back).
enum CURSOR_AT : int16_t { CURSOR_AT_MODEL, CURSOR_KEPT };

// The window the screen goes to, and what goes with this update.
struct RENDER_WINDOW {
    int rows;  // the window's size, no more than the screen's
    int cols;
    CURSOR_AT cursor_at;
    std::string_view cursor_shape;  // a cursor style to send at the end, or empty
};

// A window smaller than 80 x 24 shows a notice in place of the screen.
bool WindowTooSmall(int rows, int cols);

// Append to out the bytes that make the window show the model (or, in a
// window too small for it, the notice asking for a larger one), and note
// in shown what it then shows.
void RenderScreen(const TEXT_SCREEN& model, const RENDER_CAPS& caps, const RENDER_WINDOW& window, SHOWN& shown,
                  std::string& out);
