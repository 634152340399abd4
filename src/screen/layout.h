// The main screen's geometry, (column, row) from (1, 1): the calculator
// lines and their windows, the operator and "=" cells and their windows,
// the banner, the key legend and the message row.
#pragma once

// A window's frame: its corner cells.
struct FRAME {
    int left;
    int top;
    int right;
    int bottom;
};

constexpr int BANNER_ROW = 2;
constexpr int LEGEND_ROW = 19;
constexpr int MESSAGE_ROW = 25;  // messages and prompts

constexpr int OPERATOR_X = 4;
constexpr int OPERATOR_Y = 12;
constexpr FRAME OPERATOR_FRAME = {OPERATOR_X - 2, OPERATOR_Y - 1, OPERATOR_X + 2, OPERATOR_Y + 1};
constexpr int EQUAL_X = 4;
constexpr int EQUAL_Y = 15;
constexpr FRAME EQUAL_FRAME = {EQUAL_X - 2, EQUAL_Y - 1, EQUAL_X + 2, EQUAL_Y + 1};

// Line l (OP_1, OP_2, RES) is printed on row LineRow(l), from LINE_X: the
// cursor coordinates, then inside its number window the sign, the integer
// digits right-aligned before the point at POINT_X and the fraction digits
// after it, then inside its base window the base.
constexpr int LineRow(int l) { return 10 + 3 * l; }
constexpr int LINE_X = 8;
constexpr int POINT_X = 50;
constexpr int NUMBER_FRAME_LEFT = 14;
constexpr int NUMBER_FRAME_RIGHT = 64;
constexpr int BASE_LABEL_X = 66;  // "@ base"
constexpr int BASE_FRAME_LEFT = 73;
constexpr int BASE_FRAME_RIGHT = 78;
