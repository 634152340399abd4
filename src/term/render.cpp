// The screen renderer: the changed parts of the rows that changed, in the
// terminal's own strings, with the pen and cursor moves kept short.
#include "term/render.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/keyboard.h"
#include "term/cp437.h"

namespace {

constexpr std::string_view TOO_SMALL_NOTICE = "Tervan needs a window of at least 80 x 24; please enlarge it.";

// The notice, then how to quit meanwhile.
std::string TooSmallNotice() { return std::string(TOO_SMALL_NOTICE) + " " + std::string(QUIT_HINT) + "."; }

// Row 24 of the screen model stays blank on every screen, so a window of 24
// rows leaves it out and shows row 25 (messages, prompts) on its last row.
constexpr int SHORT_ROWS = SCREEN_ROWS - 1;
constexpr int LEFT_OUT_ROW = SCREEN_ROWS - 1;

// PC colour numbers to the terminal's ANSI colour numbers.
enum ANSI_COLOUR : short { ANSI_BLACK, ANSI_RED, ANSI_GREEN, ANSI_YELLOW, ANSI_BLUE, ANSI_MAGENTA, ANSI_CYAN, ANSI_WHITE };
constexpr std::array<short, 8> PC_TO_ANSI = {ANSI_BLACK, ANSI_BLUE,    ANSI_GREEN,  ANSI_CYAN,
                                             ANSI_RED,   ANSI_MAGENTA, ANSI_YELLOW, ANSI_WHITE};

// One update being built.
struct UPDATE {
    const RENDER_CAPS& caps;
    const RENDER_WINDOW& window;
    SHOWN& shown;
    std::string& out;
};

// The colour of the terminal for a PC colour; bright text on an 8-colour
// terminal is bold.
short ColourOf(const RENDER_CAPS& caps, int8_t colour, bool foreground, bool& bold) {
    if (colour < 0) return caps.default_colours ? -1 : (foreground ? ANSI_WHITE : ANSI_BLACK);
    short ansi = PC_TO_ANSI[colour & 7];
    if (colour < 8) return ansi;
    if (caps.colours16) return static_cast<short>(ansi + 8);
    if (foreground) bold = true;
    return ansi;
}

PEN PenFor(const RENDER_CAPS& caps, const CELL& cell) {
    PEN pen;
    if (!caps.colours) return pen;
    pen.fg = ColourOf(caps, cell.fg, true, pen.bold);
    pen.bg = ColourOf(caps, cell.bg, false, pen.bold);
    return pen;
}

void SetPen(UPDATE& u, const PEN& pen) {
    SHOWN& s = u.shown;
    if (s.pen_known && pen == s.pen) return;
    bool to_default = (pen.fg < 0 && s.pen.fg >= 0) || (pen.bg < 0 && s.pen.bg >= 0);
    if (!s.pen_known || (s.pen.bold && !pen.bold) || (to_default && u.caps.op.empty())) {
        u.out += u.caps.sgr0;
        s.pen = PEN{};
    } else if (to_default) {
        u.out += u.caps.op;
        s.pen.fg = -1;
        s.pen.bg = -1;
    }
    if (pen.bold && !s.pen.bold) u.out += u.caps.bold;
    if (pen.fg != s.pen.fg) u.out += u.caps.setaf[static_cast<size_t>(pen.fg)];
    if (pen.bg != s.pen.bg) u.out += u.caps.setab[static_cast<size_t>(pen.bg)];
    s.pen = pen;
    s.pen_known = true;
}

void AppendDecimal(std::string& out, int value) {
    std::array<char, 12> digits;
    const std::to_chars_result end = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.append(digits.data(), end.ptr);
}

// Move the cursor, by a carriage return (and a line feed) where that will do.
void MoveTo(UPDATE& u, int x, int y) {
    SHOWN& s = u.shown;
    if (s.cursor_x == x && s.cursor_y == y) return;
    if (x == 1 && u.caps.short_moves && s.cursor_y > 0 && (y == s.cursor_y || y == s.cursor_y + 1)) {
        u.out += y == s.cursor_y ? "\r" : "\r\n";
    } else if (u.caps.ansi_cup) {
        u.out += "\x1b[";
        AppendDecimal(u.out, y);
        u.out += ';';
        AppendDecimal(u.out, x);
        u.out += 'H';
    } else {
        u.out += u.caps.cup[static_cast<size_t>((y - 1) * SCREEN_COLS + (x - 1))];
    }
    s.cursor_x = x;
    s.cursor_y = y;
}

// Draw a cell at column x of window row y.
void DrawCell(UPDATE& u, int x, int y, const CELL& cell) {
    if (x == SCREEN_COLS && y == u.window.rows && !u.caps.last_cell) return;  // it would scroll
    SetPen(u, PenFor(u.caps, cell));
    MoveTo(u, x, y);
    if (u.caps.utf8) AppendCp437Utf8(u.out, cell.ch);
    else u.out += Cp437ToAscii(cell.ch);
    if (x < SCREEN_COLS) {
        u.shown.cursor_x = x + 1;
    } else if (u.caps.last_cell) {
        u.shown.cursor_x = 0;  // waiting to wrap: only a carriage return is sure
    } else {
        u.shown.cursor_x = 1;  // wrapped
        u.shown.cursor_y = y + 1;
    }
}

// A blank shows the same in any text colour: the screen is compared, and
// kept as shown, with every blank in the default one.
CELL AsShown(const CELL& cell) { return cell.ch == ' ' ? CELL{' ', DEFAULT_COLOUR, cell.bg} : cell; }

using ROW = std::array<CELL, SCREEN_COLS>;

// Where the row ends in blanks of one background that erasing to the end
// of the row can draw: the column of the first of them, or 0.
int ErasableTail(const RENDER_CAPS& caps, const ROW& row, int last) {
    const CELL& end = row[SCREEN_COLS - 1];
    if (caps.el.empty() || end.ch != ' ') return 0;
    if (PenFor(caps, end).bg >= 0 && !caps.bce) return 0;
    int x = SCREEN_COLS;
    while (x > 1 && row[x - 2] == end) --x;
    if (x > last || SCREEN_COLS - x < static_cast<int>(caps.el.size())) return 0;
    return x;
}

// The window row that shows model row y.
int WindowRow(const RENDER_WINDOW& window, int y) {
    if (window.rows != SHORT_ROWS || y < LEFT_OUT_ROW) return y;
    return SHORT_ROWS;
}

// Bring the window row of model row y up to date. Unchanged stretches are
// skipped when moving the cursor over them is shorter than redrawing them.
void DrawRow(UPDATE& u, const TEXT_SCREEN& screen, int y) {
    constexpr int SKIP_AT_LEAST = 8;  // about the length of a cursor movement
    const CELL* model = &screen.cells[static_cast<size_t>((y - 1) * SCREEN_COLS)];
    ROW want;
    std::transform(model, model + SCREEN_COLS, want.begin(), AsShown);
    CELL* have = &u.shown.cells[static_cast<size_t>((y - 1) * SCREEN_COLS)];
    if (std::equal(want.begin(), want.end(), have)) return;
    int first = 1;
    while (want[first - 1] == have[first - 1]) ++first;
    int last = SCREEN_COLS;
    while (want[last - 1] == have[last - 1]) --last;
    int tail = ErasableTail(u.caps, want, last);
    int end = tail > 0 ? tail - 1 : last;
    int window_y = WindowRow(u.window, y);
    for (int x = first; x <= end; ++x) {
        int same = 0;
        while (x + same <= end && want[x + same - 1] == have[x + same - 1]) ++same;
        if (same >= SKIP_AT_LEAST || x + same > end) {
            x += same - 1;
            continue;
        }
        DrawCell(u, x, window_y, model[x - 1]);
    }
    if (tail > 0) {
        SetPen(u, PenFor(u.caps, model[tail - 1]));
        MoveTo(u, tail, window_y);
        u.out += u.caps.el;
    }
    std::copy(want.begin(), want.end(), have);
}

// Clear the terminal to blanks of the given background and forget what it
// showed; where the terminal cannot clear to that background, the next
// update draws every cell.
void ClearTerminal(UPDATE& u, int8_t bg) {
    CELL blank{' ', DEFAULT_COLOUR, bg};
    SetPen(u, PenFor(u.caps, blank));
    u.out += u.caps.clear;
    u.shown.cursor_x = 1;
    u.shown.cursor_y = 1;
    bool filled = u.shown.pen.bg < 0 || u.caps.bce;
    u.shown.cells.fill(filled ? blank : CELL{0, -2, -2});
}

// Where most of the screen turns into blanks of one background, clear it
// to that background first and draw only the rest.
void ClearIfShorter(UPDATE& u, const TEXT_SCREEN& screen) {
    constexpr int CLEAR_AT_LEAST = SCREEN_COLS * SCREEN_ROWS / 4;
    std::array<int, 17> blanks{};  // changed cells that become blanks, by background + 1
    for (size_t i = 0; i < screen.cells.size(); ++i) {
        CELL want = AsShown(screen.cells[i]);
        if (want.ch == ' ' && !(want == u.shown.cells[i])) ++blanks[static_cast<size_t>(want.bg + 1)];
    }
    auto most = std::max_element(blanks.begin(), blanks.end());
    if (*most < CLEAR_AT_LEAST || u.caps.clear.empty()) return;
    int8_t bg = static_cast<int8_t>(most - blanks.begin() - 1);
    if (PenFor(u.caps, CELL{' ', DEFAULT_COLOUR, bg}).bg >= 0 && !u.caps.bce) return;
    ClearTerminal(u, bg);
}

// The notice, broken between words into lines that stop short of the
// window's last column, as many as it has rows; a word too long for a line
// is broken where the line ends.
void ShowTooSmall(UPDATE& u) {
    u.shown.pen_known = false;
    ClearTerminal(u, DEFAULT_COLOUR);
    const std::string notice = TooSmallNotice();
    std::string_view text = notice;
    const size_t width = static_cast<size_t>(std::max(u.window.cols - 1, 1));
    for (int y = 1; y <= u.window.rows && !text.empty(); ++y) {
        size_t take = text.size() <= width ? text.size() : text.rfind(' ', width);
        if (take == std::string_view::npos || take == 0) take = width;
        MoveTo(u, 1, y);
        u.out += text.substr(0, take);
        u.shown.cursor_x = 0;
        text.remove_prefix(take);
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
}

}  // namespace

bool WindowTooSmall(int rows, int cols) { return rows < SHORT_ROWS || cols < SCREEN_COLS; }

void RenderScreen(const TEXT_SCREEN& model, const RENDER_CAPS& caps, const RENDER_WINDOW& window, SHOWN& shown,
                  std::string& out) {
    UPDATE u{caps, window, shown, out};
    if (WindowTooSmall(window.rows, window.cols)) {
        ShowTooSmall(u);
        shown.redraw = true;
        return;
    }
    if (shown.redraw) {
        shown.pen_known = false;
        ClearTerminal(u, DEFAULT_COLOUR);
    } else {
        ClearIfShorter(u, model);
    }
    shown.redraw = false;
    for (int y = 1; y <= SCREEN_ROWS; ++y) {
        if (window.rows != SHORT_ROWS || y != LEFT_OUT_ROW) DrawRow(u, model, y);
    }
    if (window.cursor_at == CURSOR_AT_MODEL) {
        shown.model_x = model.x;
        shown.model_y = model.y > SCREEN_ROWS ? SCREEN_ROWS : model.y;
    }
    MoveTo(u, shown.model_x, WindowRow(window, shown.model_y));
    out += window.cursor_shape;
}
