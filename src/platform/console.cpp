// The in-memory text console: cursor movement, clearing, the plain and the
// colour formatted output, and the small printf-style formatter behind both.
#include "platform/console.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

TEXT_SCREEN screen;
// A row of blanks in the colours the last ClrEol used (none yet: no blanks).
std::array<CELL, SCREEN_COLS> blank_row{};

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

bool IsControl(char c) { return c == '\n' || c == '\r' || c == '\b'; }

// Write text at the cursor as PutChar does character by character, a run of
// glyphs at a time: each run up to the next control character or the end of
// the row.
void PutText(std::string_view text, bool coloured) {
    size_t i = 0;
    while (i < text.size() && CursorOnScreen()) {
        if (IsControl(text[i])) {
            PutChar(text[i++], coloured);
            continue;
        }
        CELL* cell = &CellRef(screen.x, screen.y);
        const int room = SCREEN_COLS - screen.x + 1;
        int n = 0;
        for (; n < room && i < text.size() && !IsControl(text[i]); ++n, ++i) {
            cell[n].ch = static_cast<uint8_t>(text[i]);
            if (coloured) {
                cell[n].fg = screen.fg;
                cell[n].bg = screen.bg;
            }
        }
        screen.x += n;
        if (screen.x > SCREEN_COLS) NextRow();
    }
}

// Write text padded with blanks to width, on the left or (left) on the right.
void PutPadded(std::string_view text, bool left, int width, bool coloured) {
    constexpr std::string_view BLANKS = "                                ";
    if (left) PutText(text, coloured);
    for (int pad = width - static_cast<int>(text.size()); pad > 0; pad -= static_cast<int>(BLANKS.size())) {
        PutText(BLANKS.substr(0, static_cast<size_t>(std::min<int>(pad, BLANKS.size()))), coloured);
    }
    if (!left) PutText(text, coloured);
}

// The decimal digits of value, with a minus when negative, at the end of
// buffer; the view of them.
std::string_view DecimalText(int value, std::array<char, 12>& buffer) {
    int64_t rest = value;
    const bool negative = rest < 0;
    if (negative) rest = -rest;
    size_t at = buffer.size();
    do {
        buffer[--at] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (negative) buffer[--at] = '-';
    return std::string_view(buffer.data() + at, buffer.size() - at);
}

// Write one conversion ("%[-][width]d|c|s") of arg; an argument of another
// kind writes only the padding, an unknown conversion nothing.
void PutOne(char conversion, bool left, int width, const FmtArg& arg, bool coloured) {
    std::array<char, 12> buffer;
    std::string_view text;
    switch (conversion) {
    case 'd':
        if (arg.kind() == FmtArg::INT) text = DecimalText(arg.int_value(), buffer);
        break;
    case 'c':
        buffer[0] = static_cast<char>(arg.int_value());
        if (arg.kind() != FmtArg::STR) text = std::string_view(buffer.data(), 1);
        break;
    case 's':
        if (arg.kind() == FmtArg::STR) text = arg.str_value();
        break;
    default:
        return;
    }
    PutPadded(text, left, width, coloured);
}

// The small printf-style formatter: literal characters and conversions go
// straight to the cells, nothing is built in memory first.
void PutFormat(std::string_view format, FMT_ARGS args, bool coloured) {
    const FmtArg* next = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            const size_t end = std::min(format.find('%', i + 1), format.size());
            PutText(format.substr(i, end - i), coloured);
            i = end - 1;
            continue;
        }
        ++i;
        if (format[i] == '%') {
            PutChar('%', coloured);
            continue;
        }
        bool left = false;
        if (format[i] == '-') {
            left = true;
            ++i;
        }
        int width = 0;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9' && width < 100) {
            width = width * 10 + (format[i] - '0');
            ++i;
        }
        if (i == format.size()) break;
        if (next == args.end()) continue;  // a conversion without an argument writes nothing
        PutOne(format[i], left, width, *next++, coloured);
    }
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
    // Cells of three bytes are filled one by one; a row made once for the
    // colours in use is copied in one go (every key clears the message row).
    const CELL blank{' ', screen.fg, screen.bg};
    if (blank_row[0] != blank) blank_row.fill(blank);
    const int from = screen.x - 1;
    std::memcpy(&CellRef(screen.x, screen.y), blank_row.data(), sizeof(CELL) * static_cast<size_t>(SCREEN_COLS - from));
}

// The mask turns DEFAULT_COLOUR (-1) into 15, so only ConsoleReset brings the default back.
void TextColor(int colour) { screen.fg = static_cast<int8_t>(colour & 0x0F); }
void TextBackground(int colour) { screen.bg = static_cast<int8_t>(colour & 0x0F); }

void PutFormatted(std::string_view format, FMT_ARGS args) { PutFormat(format, args, false); }

void CPutFormatted(std::string_view format, FMT_ARGS args) { PutFormat(format, args, true); }

const TEXT_SCREEN& Screen() { return screen; }

// Needs a position on the screen: WhereY can return 26, and (1, 26) gives index 2000, past the
// end.
const CELL& CellAt(int x, int y) { return screen.cells[(y - 1) * SCREEN_COLS + (x - 1)]; }
