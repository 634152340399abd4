// The calculator state: the three lines (values and digit strings), the
// global switches, the shared enumerations and the small state operations.
#pragma once

#include <array>
#include <cstdint>

#include "number/extended.h"

enum LINE : int16_t { OP_1 = 0, OP_2 = 1, RES = 2 };
enum FIELD : int16_t { INTEG = 0, FRACT = 1 };
enum SIGN : int16_t { NEG = -1, POS = 1 };
inline SIGN Negated(SIGN sign) { return static_cast<SIGN>(-sign); }
enum OPER : int16_t { NUL = 0, ADD = 1, SUB = 2, MUL = 3, DIV = 4, POW = 5, ROT = 6 };
enum ERROR : int16_t {
    OK = 0,
    DIGIT_OUT_OF_RANGE = 1,
    DIVISION_BY_ZERO = 2,
    FRACTION_TOO_SMALL = 3,
    ILLEGAL_BASE = 4,
    ILLEGAL_DIGITS = 5,
    NUMBER_OUT_OF_RANGE = 6,
    OUT_OF_BOUNDS = 7,
    RESULT_TOO_BIG = 8,
    ROOT_OF_NEGATIVE = 9,
    CALCULATION_CANCELLED = 10  // stopped by the user (Esc at a prompt too); never shown by HandleError
};
enum CASE : int16_t { UPPER = 0, LOWER = 1, MIXED = 2 };

// Flag bits. The first five are global and live in flags[OP_1] only; the
// rest are per-line requests to the next refresh. Bit 0x0020 is unused.
enum MASKS : int16_t {
    QUIT = 0x0001,
    OVERWRITE = 0x0002,
    SIGN_DISPLAY = 0x0004,
    COORD_DISPLAY = 0x0008,
    EQUAL_SIGN_DISPLAY = 0x0010,
    MODIFIED_INTEG = 0x0040,
    MODIFIED_FRACT = 0x0080,
    RETURN_TO_ANCHOR = 0x0100,
    COME_FROM_LEFT = 0x0200,
    MOVE_BEFORE_LEFTMOST_DIGIT = 0x0400
};

// The limits of a line's value: its integer part (in every base), the bases,
// the fraction digits it holds and shows.
constexpr int32_t LARGEST_INTEG = 2147483647;
constexpr int MIN_BASE = 2;
constexpr int MAX_BASE = 36;
constexpr int FRACT_DIGITS = 11;

constexpr int NUM_LINES = 3;
constexpr int NUM_SIZE = 33;  // digit string buffer: 32 characters and NUL

using DIGITS = std::array<char, NUM_SIZE>;
using NUMBER = std::array<DIGITS, 2>;  // [INTEG], [FRACT]

struct CALC_STATE {
    // Per line, indexed by LINE (and FIELD).
    std::array<int8_t, NUM_LINES> base;
    std::array<NUMBER, NUM_LINES> num;
    std::array<std::array<int8_t, 2>, NUM_LINES> numlen;
    std::array<std::array<int8_t, 2>, NUM_LINES> locate;
    std::array<std::array<int8_t, 2>, NUM_LINES> coord;
    std::array<SIGN, NUM_LINES> num_sign;
    std::array<char, NUM_LINES> num_sign_char;
    std::array<FIELD, NUM_LINES> field;
    std::array<int32_t, NUM_LINES> integ;
    std::array<EXTENDED, NUM_LINES> fract;
    std::array<int32_t, NUM_LINES> old_integ;
    std::array<EXTENDED, NUM_LINES> old_fract;
    std::array<int32_t, NUM_LINES> inv_integ;
    std::array<EXTENDED, NUM_LINES> inv_fract;
    std::array<int8_t, NUM_LINES> trailing_zeroes;
    std::array<int8_t, NUM_LINES> old_trailing_zeroes;
    std::array<uint16_t, NUM_LINES> flags;  // MASKS bits

    // Global.
    LINE line;
    OPER operation;
    CASE num_case;
    // The key being handled.
    uint8_t main_byte;
    int16_t aux_byte;   // a scan code: KEYS or any other
    uint8_t key_shift;  // BIOS shift-flag byte
    uint8_t key_make;   // make code of the physical key

    bool operator==(const CALC_STATE&) const = default;  // fractions by value
};

// Fill a state with the initial values (OVERWRITE not yet set).
void InitState(CALC_STATE& state);

inline bool HasFlag(const CALC_STATE& state, int l, MASKS mask) {
    return (state.flags[l] & static_cast<uint16_t>(mask)) != 0;
}
inline void SetFlag(CALC_STATE& state, int l, MASKS mask) {
    state.flags[l] = static_cast<uint16_t>(state.flags[l] | static_cast<uint16_t>(mask));
}
inline void ClearFlag(CALC_STATE& state, int l, MASKS mask) {
    state.flags[l] = static_cast<uint16_t>(state.flags[l] & ~static_cast<uint16_t>(mask));
}
inline void ToggleFlag(CALC_STATE& state, int l, MASKS mask) {
    state.flags[l] = static_cast<uint16_t>(state.flags[l] ^ static_cast<uint16_t>(mask));
}

void SetAnchor(CALC_STATE& state, int l);
void MarkModified(CALC_STATE& state, int l);
void ForgetInverse(CALC_STATE& state, int l);
