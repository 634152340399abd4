// Line rendering and refresh: edited strings to values, values to strings,
// the three printed lines and the hardware cursor.
#include "screen/refresh.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <type_traits>
#include <string_view>

#include "number/convert.h"
#include "platform/console.h"
#include "screen/errors.h"
#include "screen/layout.h"
#include "screen/status.h"

namespace {

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
char ToLower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
char ToUpper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

void LowerDigits(DIGITS& digits) {
    for (char& c : digits) {
        if (c == '\0') return;
        c = ToLower(c);
    }
}

// Number of '0' characters ending the fraction string, never counting its
// first character: 500 and 000 give 2, 050 gives 1, 0 gives 0.
int8_t CountTrailingZeroes(std::string_view fraction) {
    int8_t count = 0;
    for (size_t i = fraction.size(); i > 1 && fraction[i - 1] == '0'; --i) ++count;
    return count;
}

// The outcome of converting field f of line l: a failure is reported (the
// caller puts the old value back); a new value forgets the inverse and the
// "=". True when it failed.
bool ConversionFailed(CALC_STATE& state, int l, FIELD f, ERROR error_code) {
    if (error_code != OK) {
        HandleError(error_code, state.base[l], static_cast<char>(state.main_byte), &state.locate[l][f]);
        return true;
    }
    ForgetInverse(state, l);
    EraseEqualSign(state);
    return false;
}

// Convert an edited integer field; on failure keep the old value.
void ConvertInteg(CALC_STATE& state, int l) {
    state.old_integ[l] = state.integ[l];
    ERROR error_code = ToIntDecimal(DigitView(state.num[l][INTEG]), state.base[l], &state.integ[l]);
    if (ConversionFailed(state, l, INTEG, error_code)) state.integ[l] = state.old_integ[l];
    ClearFlag(state, l, MODIFIED_INTEG);
}

// Convert an edited fraction field, with its trailing-zero count; on failure
// keep the old value and count.
void ConvertFract(CALC_STATE& state, int l) {
    state.old_fract[l] = state.fract[l];
    state.old_trailing_zeroes[l] = state.trailing_zeroes[l];
    std::string_view fraction = DigitView(state.num[l][FRACT]);
    state.trailing_zeroes[l] = CountTrailingZeroes(fraction);
    ERROR error_code = ToFracDecimal(fraction, state.base[l], &state.fract[l]);
    if (ConversionFailed(state, l, FRACT, error_code)) {
        state.fract[l] = state.old_fract[l];
        state.trailing_zeroes[l] = state.old_trailing_zeroes[l];
    }
    ClearFlag(state, l, MODIFIED_FRACT);
}

// Anchor the cursors if asked, then keep the active one inside its field.
void SettleCursor(CALC_STATE& state, int l) {
    std::array<int8_t, 2>& locate = state.locate[l];
    const std::array<int8_t, 2>& numlen = state.numlen[l];
    if (HasFlag(state, l, RETURN_TO_ANCHOR)) {
        locate[INTEG] = static_cast<int8_t>(numlen[INTEG] - 1);
        locate[FRACT] = 0;
        ClearFlag(state, l, RETURN_TO_ANCHOR);
    }
    if (state.field[l] == INTEG) {
        if (locate[INTEG] >= numlen[INTEG]) locate[INTEG] = static_cast<int8_t>(numlen[INTEG] - 1);
    } else if (locate[FRACT] > numlen[FRACT]) {
        locate[FRACT] = static_cast<int8_t>(numlen[FRACT] - 1);
    }
}

// PrintLine's fields against the windows: the coordinates and a blank up to
// the number window's frame; the frame, two blanks, the sign and a blank, 31
// integer places up to the point; 11 fraction places and two blanks up to
// the right frame; a blank, then "@ base " up to the base window's frame.
static_assert(LINE_X + 6 == NUMBER_FRAME_LEFT);
static_assert(NUMBER_FRAME_LEFT + 5 + 31 == POINT_X);
static_assert(POINT_X + 1 + FRACT_DIGITS + 2 == NUMBER_FRAME_RIGHT);
static_assert(NUMBER_FRAME_RIGHT + 2 == BASE_LABEL_X);
static_assert(BASE_LABEL_X + 7 == BASE_FRAME_LEFT);

void PrintLine(CALC_STATE& state, int l) {
    GotoXY(LINE_X, LineRow(l));
    if (HasFlag(state, OP_1, COORD_DISPLAY)) {
        state.coord[l][INTEG] = static_cast<int8_t>(state.numlen[l][INTEG] - state.locate[l][INTEG]);
        state.coord[l][FRACT] = static_cast<int8_t>(state.locate[l][FRACT] + 1);
        Print("%2d,%2d \xBA  ", static_cast<int>(state.coord[l][INTEG]), static_cast<int>(state.coord[l][FRACT]));
    } else {
        Print("      \xBA  ");
    }
    Print("%c %31s.%-11s  \xBA @ base \xBA %2d", state.num_sign_char[l], DigitView(state.num[l][INTEG]),
          DigitView(state.num[l][FRACT]), static_cast<int>(state.base[l]));
}

// Everything that rendering and printing line l read or write: the line's
// own fields, the letter case and the plus-sign and coordinate toggles.
struct LINE_FIELDS {
    NUMBER num;
    EXTENDED fract;
    int32_t integ;
    SIGN num_sign;
    FIELD field;
    CASE num_case;
    uint16_t flags;
    uint16_t toggles;  // SIGN_DISPLAY and COORD_DISPLAY of OP_1
    std::array<int8_t, 2> numlen;
    std::array<int8_t, 2> locate;
    std::array<int8_t, 2> coord;
    int8_t base;
    int8_t trailing_zeroes;
    char num_sign_char;
};

constexpr uint16_t LINE_TOGGLES = SIGN_DISPLAY | COORD_DISPLAY;

LINE_FIELDS FieldsOf(const CALC_STATE& state, int l) {
    return {state.num[l],     state.fract[l],  state.integ[l],    state.num_sign[l],
            state.field[l],   state.num_case,  state.flags[l],    static_cast<uint16_t>(state.flags[OP_1] & LINE_TOGGLES),
            state.numlen[l],  state.locate[l], state.coord[l],    state.base[l],
            state.trailing_zeroes[l], state.num_sign_char[l]};
}

bool SameFields(const LINE_FIELDS& a, const LINE_FIELDS& b) {
    return SameBits(a.fract, b.fract) && a.num == b.num && a.integ == b.integ && a.num_sign == b.num_sign &&
           a.field == b.field && a.num_case == b.num_case && a.flags == b.flags && a.toggles == b.toggles &&
           a.numlen == b.numlen && a.locate == b.locate && a.coord == b.coord && a.base == b.base &&
           a.trailing_zeroes == b.trailing_zeroes && a.num_sign_char == b.num_sign_char;
}

// What a line's rendering wrote (the rest of the fields are only read).
void PutRendered(CALC_STATE& state, int l, const LINE_FIELDS& fields) {
    state.num[l] = fields.num;
    state.num_sign[l] = fields.num_sign;
    state.flags[l] = fields.flags;
    state.numlen[l] = fields.numlen;
    state.locate[l] = fields.locate;
    state.coord[l] = fields.coord;
    state.num_sign_char[l] = fields.num_sign_char;
}

// The printed cells of a line: from LINE_X to the base's last digit.
constexpr int LINE_CELLS = BASE_FRAME_LEFT + 4 - LINE_X;

// A line as it was last rendered and printed: the fields it was rendered
// from, the fields and the cells that gave. Rendering is a function of those
// fields alone, so the same fields with the same cells still on the screen
// give the same result without rendering again.
struct SHOWN_LINE {
    bool valid = false;
    LINE_FIELDS before;
    LINE_FIELDS after;
    std::array<CELL, LINE_CELLS> cells;
};

constinit std::array<SHOWN_LINE, NUM_LINES> shown{};

std::span<const CELL, LINE_CELLS> LineCells(int l) {
    return std::span<const CELL, LINE_CELLS>(&CellAt(LINE_X, LineRow(l)), LINE_CELLS);
}

// Cells compare as their bytes: they have no padding.
static_assert(std::has_unique_object_representations_v<CELL>);

bool StillShown(const SHOWN_LINE& line, const LINE_FIELDS& fields, int l) {
    if (!line.valid || !SameFields(line.before, fields)) return false;
    return std::memcmp(LineCells(l).data(), line.cells.data(), sizeof line.cells) == 0;
}

void RefreshLine(CALC_STATE& state, int l) {
    if (HasFlag(state, l, MODIFIED_INTEG)) ConvertInteg(state, l);
    if (HasFlag(state, l, MODIFIED_FRACT)) ConvertFract(state, l);
    SHOWN_LINE& line = shown[l];
    const LINE_FIELDS before = FieldsOf(state, l);
    if (StillShown(line, before, l)) {
        PutRendered(state, l, line.after);
        GotoXY(LINE_X + LINE_CELLS, LineRow(l));  // where printing leaves the cursor
        return;
    }
    RenderLine(state, l);
    PrintLine(state, l);
    line.valid = WhereX() == LINE_X + LINE_CELLS && WhereY() == LineRow(l);
    line.before = before;
    line.after = FieldsOf(state, l);
    const std::span<const CELL, LINE_CELLS> cells = LineCells(l);
    std::copy(cells.begin(), cells.end(), line.cells.begin());
}

// The hardware cursor: on the integer character with index locate in the
// right-aligned string, or on the fraction place locate after the point.
void PlaceCursor(const CALC_STATE& state) {
    int l = state.line;
    if (state.field[l] == INTEG) {
        GotoXY(POINT_X + state.locate[l][INTEG] - state.numlen[l][INTEG], LineRow(l));
    } else {
        GotoXY(POINT_X + 1 + state.locate[l][FRACT], LineRow(l));
    }
}

}  // namespace

void RefreshLines(CALC_STATE& state) {
    for (int l = OP_1; l <= RES; ++l) RefreshLine(state, l);
    PlaceCursor(state);
}

void RenderLine(CALC_STATE& state, int l) {
    if (state.integ[l] == 0 && state.fract[l] == 0) state.num_sign[l] = POS;

    char location_flag_status = HasFlag(state, l, MOVE_BEFORE_LEFTMOST_DIGIT) ? 1 : 0;
    RenderNumber(state.integ[l], state.fract[l], state.base[l], state.num[l], state.trailing_zeroes[l],
                 location_flag_status);
    ClearFlag(state, l, MOVE_BEFORE_LEFTMOST_DIGIT);
    state.numlen[l][INTEG] = static_cast<int8_t>(DigitView(state.num[l][INTEG]).size());
    state.numlen[l][FRACT] = static_cast<int8_t>(DigitView(state.num[l][FRACT]).size());

    SettleCursor(state, l);
    if (state.num_case != UPPER) ChangeStrCase(state.num_case, state.num[l]);
    char sign_flag_status = HasFlag(state, OP_1, SIGN_DISPLAY) ? 1 : 0;
    state.num_sign_char[l] = SignChar(state.num_sign[l], state.integ[l], state.fract[l], sign_flag_status);
}

// LOWER: every letter in lower case. MIXED: the same, then the first
// character of each string in upper case if it is a letter.
void ChangeStrCase(int16_t num_case, NUMBER& number) {
    if (num_case != LOWER && num_case != MIXED) return;
    for (DIGITS& digits : number) {
        LowerDigits(digits);
        if (num_case == MIXED) digits[0] = ToUpper(digits[0]);
    }
}

namespace {

// A rendered number as the one-shot mode writes it.
void AppendRendered(NUMBER& number, bool negative, CASE num_case, std::string& out) {
    if (num_case != UPPER) ChangeStrCase(num_case, number);
    if (negative) out += '-';
    out += DigitView(number[INTEG]);
    const std::string_view fraction = DigitView(number[FRACT]);
    if (fraction != "0") {
        out += '.';
        out += fraction;
    }
}

}  // namespace

void AppendNumberText(int32_t integ, EXTENDED fract, SIGN sign, int base, CASE num_case, std::string& out) {
    NUMBER number;
    RenderNumber(integ, fract, base, number, 0, 0);
    AppendRendered(number, SignChar(sign, integ, fract, 0) == '-', num_case, out);
}

void AppendNumberTexts(int32_t integ, EXTENDED fract, SIGN sign, std::span<const int8_t> bases, CASE num_case,
                       std::string& out) {
    const bool negative = SignChar(sign, integ, fract, 0) == '-';
    std::array<NUMBER, 3> numbers;
    for (size_t i = 0; i < bases.size(); i += numbers.size()) {
        const size_t n = std::min(numbers.size(), bases.size() - i);
        RenderNumbers(integ, fract, bases.subspan(i, n), std::span(numbers).first(n), 0, 0);
        for (size_t j = 0; j < n; ++j) {
            if (i + j > 0) out += ' ';
            AppendRendered(numbers[j], negative, num_case, out);
        }
    }
}
