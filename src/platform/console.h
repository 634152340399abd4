// The 80x25 text console: an in-memory screen of code page 437 bytes with
// colours, the cursor and the current colours, with DOS console semantics.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

constexpr int SCREEN_COLS = 80;
constexpr int SCREEN_ROWS = 25;

// Colour numbers 0..15; DEFAULT_COLOUR is the terminal's own colour, in
// effect until the program sets one.
constexpr int8_t DEFAULT_COLOUR = -1;

struct CELL {
    uint8_t ch;  // code page 437
    int8_t fg;
    int8_t bg;
    bool operator==(const CELL&) const = default;
};

struct TEXT_SCREEN {
    std::array<CELL, SCREEN_COLS * SCREEN_ROWS> cells;
    int x;  // cursor column, 1..80
    int y;  // cursor row, 1..25; 26 once output passed the last cell
    int8_t fg;
    int8_t bg;
};

// One argument of the formatted output: "%d" takes an int, "%c" a char,
// "%s" a string.
class FmtArg {
public:
    enum KIND : int16_t { INT, CHAR, STR };
    FmtArg(int value) : kind_(INT), int_(value) {}
    FmtArg(char value) : kind_(CHAR), int_(static_cast<unsigned char>(value)) {}
    FmtArg(const char* value) : kind_(STR), str_(value) {}
    FmtArg(std::string_view value) : kind_(STR), str_(value) {}
    KIND kind() const { return kind_; }
    int int_value() const { return int_; }
    std::string_view str_value() const { return str_; }

private:
    KIND kind_;
    int int_ = 0;
    std::string_view str_;
};

using FMT_ARGS = std::initializer_list<FmtArg>;

// Reset the screen to blanks in the terminal's default colours, cursor home.
void ConsoleReset();

void ClrScr();                // clear in the current colours, cursor to (1, 1)
void GotoXY(int x, int y);    // column 1..80, row 1..25; out of range is ignored
int WhereX();
int WhereY();
void ClrEol();                // blank from the cursor to the end of the row
void TextColor(int colour);   // 0..15
void TextBackground(int colour);

// Plain output: writes at the cursor and keeps the colours of the cells.
// "\n" goes to column 1 of the next row; column 80 wraps.
void PutFormatted(std::string_view format, FMT_ARGS args);
// Colour output: writes in the current colours. "\r" goes to column 1,
// "\n" one row down, "\b" one column left.
void CPutFormatted(std::string_view format, FMT_ARGS args);

template <class... ARGS>
void Print(std::string_view format, const ARGS&... args) {
    PutFormatted(format, {FmtArg(args)...});
}
template <class... ARGS>
void CPrint(std::string_view format, const ARGS&... args) {
    CPutFormatted(format, {FmtArg(args)...});
}

const TEXT_SCREEN& Screen();
const CELL& CellAt(int x, int y);
