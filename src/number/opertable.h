// The operations as they are typed and shown: each one's key, its Ctrl
// byte, its OPER and its glyphs in the operator cell, in one table.
#pragma once

#include <array>

#include "number/state.h"

struct OPERATOR_ROW {
    char key;
    char ctrl_key;  // the Ctrl letter's byte that chooses the same operation
    OPER operation;
    char glyph;         // code page 437: what the operator key writes
    char redraw_glyph;  // code page 437: what the drawing of the whole screen writes
};

// Indexed by OPER. The space key chooses no operation.
constexpr std::array<OPERATOR_ROW, ROT + 1> OPERATORS = {{
    {' ', 14, NUL, ' ', ' '},
    {'+', 1, ADD, '+', '+'},
    {'-', 19, SUB, '-', '-'},
    {'*', 13, MUL, 'x', '*'},
    {'/', 4, DIV, '\xF6', '/'},
    {'^', 16, POW, '\x1E', '\x1E'},
    {'$', 18, ROT, '\xFB', '\xFB'},
}};

constexpr bool RowsFollowOper() {
    for (size_t i = 0; i < OPERATORS.size(); ++i)
        if (OPERATORS[i].operation != static_cast<OPER>(i)) return false;
    return true;
}
static_assert(RowsFollowOper(), "OPERATORS is indexed by OPER");

// An operation outside the table (a corrupted state) is drawn as none.
constexpr const OPERATOR_ROW& OperatorRow(OPER operation) {
    const auto index = static_cast<size_t>(operation);
    return index < OPERATORS.size() ? OPERATORS[index] : OPERATORS[NUL];
}

// The row whose key is c, or null; Ctrl bytes are not keys here.
constexpr const OPERATOR_ROW* OperatorOfChar(char c) {
    for (const OPERATOR_ROW& row : OPERATORS)
        if (c == row.key) return &row;
    return nullptr;
}

// The row whose key or Ctrl byte is c, or null.
constexpr const OPERATOR_ROW* OperatorOfKey(char c) {
    for (const OPERATOR_ROW& row : OPERATORS)
        if (c == row.key || c == row.ctrl_key) return &row;
    return nullptr;
}
