// The in-memory text console: cursor movement, clearing, the plain and the
// colour formatted output, and the small printf-style formatter behind both.
#include "platform/console.h"

#include <string>

namespace {

// The one screen that all functions here share. Before ConsoleReset, ClrScr or GotoXY places the
// cursor, its row is 0 and output is dropped.
TEXT_SCREEN screen;

constexpr CELL BLANK_DEFAULT{' ', DEFAULT_COLOUR, DEFAULT_COLOUR};

// Maps 1-based positions to row order: (80, 25) gives 24 * 80 + 79 = 1999, the last cell. Nothing
// is checked here, so callers test CursorOnScreen first.
CELL& CellRef(int x, int y) { return screen.cells[(y - 1) * SCREEN_COLS + (x - 1)]; }

bool CursorOnScreen() { return screen.y >= 1 && screen.y <= SCREEN_ROWS; }

void NextRow() {
    screen.x = 1;
    ++screen.y;  // row 26 means "past the last cell": later output is dropped
}

// Write one character at the cursor and advance, wrapping at column 80.
void PutGlyph(uint8_t ch, bool coloured) {
    if (!CursorOnScreen()) return;
    CELL& cell = CellRef(screen.x, screen.y);
    cell.ch = ch;
    if (coloured) {
        cell.fg = screen.fg;
        cell.bg = screen.bg;
    }
    // The wrap comes at once, not with the next character: 80 characters from column 1 and then a
    // plain "\n" move down two rows.
    if (++screen.x > SCREEN_COLS) NextRow();
}

void PutChar(char c, bool coloured) {
    switch (c) {
    case '\n':
        if (CursorOnScreen()) {
            // Colour output keeps the column, so a new line there needs "\r\n". Nothing scrolls:
            // from row 25 the cursor goes to 26 and stays there until it is placed again.
            if (coloured) ++screen.y;
            else NextRow();
        }
        return;
    case '\r':
        if (CursorOnScreen()) screen.x = 1;
        return;
    case '\b':
        // Moves without erasing, which is why LineInput sends "\b \b" to wipe a character.
        if (CursorOnScreen() && screen.x > 1) --screen.x;
        return;
    default:
        PutGlyph(static_cast<uint8_t>(c), coloured);
    }
}

// Append one conversion ("%[-][width]d|c|s") of arg to out.
void FormatOne(std::string& out, char conversion, bool left, int width, const FmtArg& arg) {
    std::string text;
    switch (conversion) {
    case 'd':
        if (arg.kind() == FmtArg::INT) text = std::to_string(arg.int_value());
        break;
    case 'c':
        if (arg.kind() != FmtArg::STR) text.assign(1, static_cast<char>(arg.int_value()));
        break;
    case 's':
        if (arg.kind() == FmtArg::STR) text = std::string(arg.str_value());
        break;
    default:
        return;
    }
    // The width only pads, never cuts: 42 with width 5 gets three spaces. An argument of the wrong
    // kind leaves text empty but is still padded.
    std::string pad(width > static_cast<int>(text.size()) ? width - text.size() : 0, ' ');
    out += left ? text + pad : pad + text;
}

std::string Format(std::string_view format, FMT_ARGS args) {
    std::string out;
    const FmtArg* next = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        ++i;
        if (format[i] == '%') {
            out += '%';
            continue;
        }
        bool left = false;
        if (format[i] == '-') {
            left = true;
            ++i;
        }
        int width = 0;
        // Stopping once width reaches 100 keeps it at 999 or less, so it cannot overflow.
        while (i < format.size() && format[i] >= '0' && format[i] <= '9' && width < 100) {
            width = width * 10 + (format[i] - '0');
            ++i;
        }
        if (i == format.size()) break;
        if (next == args.end()) continue;  // a conversion without an argument writes nothing
        // The argument is used up even when the conversion is unknown and writes nothing.
        FormatOne(out, format[i], left, width, *next++);
    }
    return out;
}

}  // namespace

void ConsoleReset() {
    screen.cells.fill(BLANK_DEFAULT);
    screen.x = 1;
    screen.y = 1;
    screen.fg = DEFAULT_COLOUR;
    screen.bg = DEFAULT_COLOUR;
}

void ClrScr() {
    screen.cells.fill(CELL{' ', screen.fg, screen.bg});
    screen.x = 1;
    screen.y = 1;
}

void GotoXY(int x, int y) {
    if (x < 1 || x > SCREEN_COLS || y < 1 || y > SCREEN_ROWS) return;
    screen.x = x;
    screen.y = y;
}

int WhereX() { return screen.x; }
int WhereY() { return screen.y; }

void ClrEol() {
    if (!CursorOnScreen()) return;
    for (int x = screen.x; x <= SCREEN_COLS; ++x) {
        CellRef(x, screen.y) = CELL{' ', screen.fg, screen.bg};
    }
}

// The mask turns DEFAULT_COLOUR (-1) into 15, so only ConsoleReset brings the default back.
void TextColor(int colour) { screen.fg = static_cast<int8_t>(colour & 0x0F); }
void TextBackground(int colour) { screen.bg = static_cast<int8_t>(colour & 0x0F); }

void PutFormatted(std::string_view format, FMT_ARGS args) {
    // Formatting comes first, so control characters inside string arguments move the cursor too.
    for (char c : Format(format, args)) PutChar(c, false);
}

void CPutFormatted(std::string_view format, FMT_ARGS args) {
    for (char c : Format(format, args)) PutChar(c, true);
}

const TEXT_SCREEN& Screen() { return screen; }

// Needs a position on the screen: WhereY can return 26, and (1, 26) gives index 2000, past the
// end.
const CELL& CellAt(int x, int y) { return screen.cells[(y - 1) * SCREEN_COLS + (x - 1)]; }
