// Test-only check of the between-keys invariants of the calculator state and
// of the three printed lines, for use after every refresh of a key script;
// and the key-script notation of the scenario tables.
#include "invariants.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string_view>

#include "number/convert.h"
#include "platform/console.h"

namespace {

// Turns every broken rule into a line of text, so an empty string means that state and screen
// agree. CheckInvariants takes one REPORT through the per-line checks from OP_1 to RES, then runs
// the whole-calculator checks if the current line is in range. The checks read the live screen
// through CellAt, WhereX and WhereY, so the state passed in has to be the one just drawn;
// WatchInvariants arranges that by hooking into the harness's after_refresh. ScriptKeys and Cols
// serve the same tests at either end, making keys from text and reading text back from a row.
constexpr uint16_t GLOBAL_BITS = QUIT | OVERWRITE | SIGN_DISPLAY | COORD_DISPLAY | EQUAL_SIGN_DISPLAY;
constexpr uint16_t REQUEST_BITS = MODIFIED_INTEG | MODIFIED_FRACT | RETURN_TO_ANCHOR | MOVE_BEFORE_LEFTMOST_DIGIT;
// COME_FROM_LEFT is neither a switch nor a request, so it alone may stay set on any line between
// keys.
constexpr uint16_t KNOWN_BITS = GLOBAL_BITS | REQUEST_BITS | COME_FROM_LEFT;
// The same 11 is written out in CheckStrings, ExpectedRow and CheckRow; a change has to reach them
// all.
constexpr int MAX_FRACT_DIGITS = 11;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Upcased(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = Upper(c);
    return out;
}

// The caller sets l before a check, and Fail stamps it on each message.
struct REPORT {
    std::ostringstream out;
    int l = 0;
    void Fail(const std::string& what) { out << "line " << l << ": " << what << '\n'; }
};

// Letters follow num_case: all upper; all lower; lower but for a first letter.
void CheckCase(REPORT& r, std::string_view s, int16_t num_case, const char* name) {
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (!IsLetter(c)) continue;
        // MIXED goes by position in the string, not by the first letter: "1ab" stays lower because
        // index 0 is a digit, and so does " abc" behind a leading slot.
        bool want_upper = num_case == MIXED ? i == 0 : num_case != LOWER;
        if ((c == Upper(c)) != want_upper) {
            r.Fail(std::string(name) + " letter case wrong in \"" + std::string(s) + "\"");
        }
    }
}

void CheckValue(REPORT& r, const CALC_STATE& st) {
    int l = r.l;
    if (st.base[l] < 2 || st.base[l] > 36) r.Fail("base " + std::to_string(st.base[l]) + " outside 2..36");
    if (st.integ[l] < 0) r.Fail("integ " + std::to_string(st.integ[l]) + " negative");
    // The range is tested and then negated so that a NaN, which compares false with everything,
    // fails too. Exactly 1 is allowed.
    if (!(st.fract[l] >= 0 && st.fract[l] <= 1)) r.Fail("fract outside 0..1");
    if (st.num_sign[l] != POS && st.num_sign[l] != NEG) r.Fail("num_sign neither POS nor NEG");
    if (st.integ[l] == 0 && st.fract[l] == 0 && st.num_sign[l] != POS) r.Fail("zero is not POS");
    if (st.trailing_zeroes[l] < 0 || st.trailing_zeroes[l] > MAX_FRACT_DIGITS) {
        r.Fail("trailing_zeroes " + std::to_string(st.trailing_zeroes[l]) + " outside 0..11");
    }
    if (st.inv_integ[l] < 0 || !(st.inv_fract[l] >= 0 && st.inv_fract[l] <= 1)) {
        r.Fail("inversion memory not a magnitude");
    }
}

void CheckStrings(REPORT& r, const CALC_STATE& st) {
    int l = r.l;
    const DIGITS& int_buf = st.num[l][INTEG];
    std::string_view integ = DigitView(int_buf);
    std::string_view fract = DigitView(st.num[l][FRACT]);
    // A view as long as the buffer means no terminator was found, so the remaining string checks
    // are skipped.
    if (integ.size() == NUM_SIZE || fract.size() == NUM_SIZE) {
        r.Fail("digit string not terminated");
        return;
    }
    bool slot = !integ.empty() && integ[0] == ' ';
    if (integ.empty() || integ.size() > 31) r.Fail("integer string length " + std::to_string(integ.size()));
    if (fract.empty() || fract.size() > 11) r.Fail("fraction string length " + std::to_string(fract.size()));
    // The whole tail has to be zero, not just the first byte after the digits. Only the integer
    // buffer is held to this.
    for (size_t i = integ.size(); i < NUM_SIZE; ++i) {
        if (int_buf[i] != '\0') r.Fail("integer buffer not zero after its terminator");
    }
    // The leading slot exists only for the key after a Left onto the leftmost
    // digit of a non-zero integer on the current line.
    if (slot && (st.line != l || st.field[l] != INTEG || st.locate[l][INTEG] != 0)) {
        r.Fail("leading slot without the cursor on it");
    }
    if (slot && (st.integ[l] == 0 || !HasFlag(st, l, COME_FROM_LEFT))) r.Fail("leading slot not made by a Left");

    // Canonical: exactly what the values render to in the line's base.
    NUMBER expected{};
    // The count of trailing zeroes is needed because the value alone cannot give them: after
    // typing 12.50 the fraction is one half and the count is 1, which makes the text "50" and not
    // "5". The last argument allows for the leading blank when the slot is there.
    RenderNumber(st.integ[l], st.fract[l], st.base[l], expected, st.trailing_zeroes[l], slot ? 1 : 0);
    // Letter case is levelled here, so that a wrong case is reported once, by CheckCase, and not
    // as a wrong value as well.
    if (Upcased(integ) != DigitView(expected[INTEG])) {
        r.Fail("integer string \"" + std::string(integ) + "\" but the value renders as \"" +
               std::string(DigitView(expected[INTEG])) + "\"");
    }
    if (Upcased(fract) != DigitView(expected[FRACT])) {
        r.Fail("fraction string \"" + std::string(fract) + "\" but the value renders as \"" +
               std::string(DigitView(expected[FRACT])) + "\"");
    }
    CheckCase(r, integ, st.num_case, "integer");
    CheckCase(r, fract, st.num_case, "fraction");

    // The cursor and coordinate checks below calculate with numlen, so it must agree with the
    // strings themselves.
    if (st.numlen[l][INTEG] != static_cast<int>(integ.size())) r.Fail("numlen[INTEG] stale");
    if (st.numlen[l][FRACT] != static_cast<int>(fract.size())) r.Fail("numlen[FRACT] stale");
}

void CheckCursor(REPORT& r, const CALC_STATE& st) {
    int l = r.l;
    // The field is an index into locate and numlen, so a bad one ends the check before it is used.
    if (st.field[l] != INTEG && st.field[l] != FRACT) {
        r.Fail("field neither INTEG nor FRACT");
        return;
    }
    int k = st.locate[l][st.field[l]];
    int n = st.numlen[l][st.field[l]];
    // The integer cursor stands on an existing character, while the fraction cursor may also stand
    // one past the last digit. For 12.50 that allows 0 to 1 in the integer and 0 to 2 in the
    // fraction.
    if (st.field[l] == INTEG && (k < 0 || k > n - 1)) r.Fail("integer cursor " + std::to_string(k) + " off the digits");
    if (st.field[l] == FRACT && (k < 0 || k > n)) r.Fail("fraction cursor " + std::to_string(k) + " outside the field");
}

void CheckFlags(REPORT& r, const CALC_STATE& st) {
    if ((st.flags[r.l] & REQUEST_BITS) != 0) r.Fail("refresh request flags left set");
    // The display switches are kept once for the whole calculator, in the flags of OP_1; a copy on
    // another line is an error.
    if (r.l != OP_1 && (st.flags[r.l] & GLOBAL_BITS) != 0) r.Fail("global switch set outside flags[OP_1]");
    if ((st.flags[r.l] & ~KNOWN_BITS) != 0) r.Fail("unassigned flag bit set");
}

// The settings of the whole calculator, and the operator and equal-sign cells.
void CheckGlobals(REPORT& r, const CALC_STATE& st) {
    // These settings belong to no line, so their failures go under the current one.
    // CheckScreenCursor runs next and relies on this value of r.l.
    r.l = st.line;
    if (st.operation < NUL || st.operation > ROT) r.Fail("operation " + std::to_string(st.operation) + " unknown");
    if (st.num_case < UPPER || st.num_case > MIXED) r.Fail("num_case " + std::to_string(st.num_case) + " unknown");
    // The operator keys write "x" and the division sign; a redraw "*" and "/".
    static constexpr const char* GLYPHS[] = {" ", "+", "-", "x*", "\xF6/", "\x1E", "\xFB"};
    uint8_t op_cell = CellAt(4, 12).ch;
    // The operation number is the index into GLYPHS, so the range is tested again here although a
    // bad number is already reported.
    if (st.operation >= NUL && st.operation <= ROT &&
        std::string_view(GLYPHS[st.operation]).find(static_cast<char>(op_cell)) == std::string_view::npos) {
        r.Fail("operator cell shows byte " + std::to_string(op_cell) + " for operation " +
               std::to_string(st.operation));
    }
    char equal_cell = HasFlag(st, OP_1, EQUAL_SIGN_DISPLAY) ? '=' : ' ';
    if (CellAt(4, 15).ch != equal_cell) r.Fail("equal-sign cell does not match EQUAL_SIGN_DISPLAY");
}

// Columns 8-76 of the line's row, as the state says they must read.
std::string ExpectedRow(const CALC_STATE& st, int l) {
    std::ostringstream out;
    // Pads to two places on the left. The size is compared first because the unsigned subtraction
    // would wrap for a longer number.
    auto two = [&out](int v) {
        std::string s = std::to_string(v);
        out << std::string(s.size() < 2 ? 2 - s.size() : 0, ' ') << s;
    };
    if (HasFlag(st, OP_1, COORD_DISPLAY)) {
        two(st.coord[l][INTEG]);
        out << ',';
        two(st.coord[l][FRACT]);
        out << ' ';
    } else {
        // Six blanks, as wide as the coordinates "nn,nn " they stand in for, so the rest of the
        // row keeps its columns.
        out << "      ";
    }
    std::string_view integ = DigitView(st.num[l][INTEG]);
    std::string_view fract = DigitView(st.num[l][FRACT]);
    // The integer is set right in 31 columns and the fraction left in 11, which fixes the point in
    // column 50. The strings must not be longer than that, or the padding lengths wrap; CheckRow
    // sees to it before calling.
    out << "\xBA  " << st.num_sign_char[l] << ' ' << std::string(31 - integ.size(), ' ') << integ << '.' << fract
        << std::string(11 - fract.size(), ' ') << "  \xBA @ base \xBA ";
    two(st.base[l]);
    return out.str();
}

void CheckRow(REPORT& r, const CALC_STATE& st) {
    int l = r.l;
    char sign_flag_status = HasFlag(st, OP_1, SIGN_DISPLAY) ? 1 : 0;
    if (st.num_sign_char[l] != SignChar(st.num_sign[l], st.integ[l], st.fract[l], sign_flag_status)) {
        r.Fail("sign character does not match the value");
    }
    // Coordinates count outwards from the point, starting at 1: in "123" with the cursor on the 1
    // the integer coordinate is 3 - 0 = 3. They need to be current only while they are displayed.
    if (HasFlag(st, OP_1, COORD_DISPLAY) && (st.coord[l][INTEG] != st.numlen[l][INTEG] - st.locate[l][INTEG] ||
                                            st.coord[l][FRACT] != st.locate[l][FRACT] + 1)) {
        r.Fail("coordinates do not match the cursor positions");
    }
    // CheckStrings has already reported such lengths, and ExpectedRow cannot pad them.
    if (DigitView(st.num[l][INTEG]).size() > 31 || DigitView(st.num[l][FRACT]).size() > 11) return;
    std::string want = ExpectedRow(st, l);
    std::string have;
    int row = 10 + 3 * l;
    for (int x = 8; x <= 76; ++x) have += static_cast<char>(CellAt(x, row).ch);
    if (have != want) r.Fail("row " + std::to_string(row) + " reads \"" + have + "\", expected \"" + want + "\"");
}

void CheckScreenCursor(REPORT& r, const CALC_STATE& st) {
    int l = st.line;
    if (st.field[l] != INTEG && st.field[l] != FRACT) return;
    // Integer digits end in column 49 and fraction digits start in column 51. With "12" and the
    // cursor on the 2 this gives 50 + 1 - 2 = 49.
    int x = st.field[l] == INTEG ? 50 + st.locate[l][INTEG] - st.numlen[l][INTEG] : 51 + st.locate[l][FRACT];
    if (WhereX() != x || WhereY() != 10 + 3 * l) {
        r.Fail("screen cursor at (" + std::to_string(WhereX()) + ", " + std::to_string(WhereY()) + "), expected (" +
               std::to_string(x) + ", " + std::to_string(10 + 3 * l) + ")");
    }
}

}  // namespace

std::string CheckInvariants(const CALC_STATE& state) {
    REPORT r;
    // The report's own line number is the loop variable, so each check picks up its line from r.
    for (r.l = OP_1; r.l <= RES; ++r.l) {
        CheckValue(r, state);
        CheckStrings(r, state);
        CheckCursor(r, state);
        CheckFlags(r, state);
        CheckRow(r, state);
    }
    // The checks in the else branch index arrays with state.line, so they must not run when it is
    // out of range.
    if (state.line < OP_1 || state.line > RES) {
        r.Fail("current line out of range");
    } else {
        CheckGlobals(r, state);
        CheckScreenCursor(r, state);
    }
    return r.out.str();
}

std::string CheckFrame(const TEXT_SCREEN& start) {
    auto where = [](int x, int y) { return "cell (" + std::to_string(x) + ", " + std::to_string(y) + ")"; };
    std::string changed;
    std::string coloured;
    const auto& cells = Screen().cells;
    const CELL& corner = cells[0];
    // The loop stops short of the bottom row, which holds messages.
    for (int y = 1; y < SCREEN_ROWS; ++y) {
        bool line_row = y == 10 || y == 13 || y == 16;
        for (int x = 1; x <= SCREEN_COLS; ++x) {
            size_t i = static_cast<size_t>((y - 1) * SCREEN_COLS + (x - 1));
            const CELL& cell = cells[i];
            // Cells whose text may change are exempt from the comparison with start, but not from
            // the colour test, which takes the top left cell as its standard.
            bool changing = (line_row && x >= 8 && x <= 76) || (x == 4 && (y == 12 || y == 15));
            // Only the first changed cell and the first cell of another colour are kept, so the
            // result has two lines at most.
            if (changed.empty() && !changing && cell.ch != start.cells[i].ch) {
                changed = where(x, y) + " changed to byte " + std::to_string(cell.ch) + "\n";
            }
            if (coloured.empty() && (cell.fg != corner.fg || cell.bg != corner.bg)) {
                coloured = where(x, y) + " not in the colours of the screen\n";
            }
        }
    }
    return changed + coloured;
}

std::string CheckRow24Blank() {
    constexpr int ROW = SCREEN_ROWS - 1;
    for (int x = 1; x <= SCREEN_COLS; ++x) {
        const CELL& cell = CellAt(x, ROW);
        std::string column = " in column " + std::to_string(x) + "\n";
        // A zero byte counts as a blank. The foreground colour is not compared, since a blank does
        // not show it.
        if (cell.ch != ' ' && cell.ch != 0) return "row 24 shows byte " + std::to_string(cell.ch) + column;
        if (cell.bg != CellAt(1, ROW).bg) return "row 24 changes colour" + column;
    }
    return "";
}

void WatchInvariants(Harness& h) {
    // The lambda outlives this function inside h, so the counter lives on the heap and is shared
    // by every copy of the lambda.
    auto refreshes = std::make_shared<int>(0);
    h.after_refresh = [refreshes](const CALC_STATE& state) {
        ++*refreshes;
        std::string failures = CheckInvariants(state);
        // ADD_FAILURE does not stop the test, so later refreshes are checked and reported as well.
        if (!failures.empty()) ADD_FAILURE() << "after refresh " << *refreshes << ":\n" << failures;
    };
}

std::vector<PC_KEY> ScriptKeys(std::string_view script) {
    std::vector<PC_KEY> keys;
    for (size_t i = 0; i < script.size(); ++i) {
        // Only a brace, one character and a closing brace make a named key; any other '{' is typed
        // as itself. The length is tested before script[i + 2] is read.
        if (script[i] != '{' || i + 2 >= script.size() || script[i + 2] != '}') {
            keys.push_back(Key(script[i]));
            continue;
        }
        switch (script[i + 1]) {
        case 'L': keys.push_back(Ext(LtArr)); break;
        case 'R': keys.push_back(Ext(RtArr)); break;
        case 'U': keys.push_back(Ext(UpArr)); break;
        case 'D': keys.push_back(Ext(DnArr)); break;
        case 'H': keys.push_back(Ext(Home)); break;
        case 'E': keys.push_back(Ext(End)); break;
        case 'I': keys.push_back(Ext(Ins)); break;
        case 'X': keys.push_back(Ext(Del)); break;
        case 'B': keys.push_back(Key('\b')); break;
        case 'T': keys.push_back(Key('\t')); break;
        // An unknown name fails the test and adds no key, and its three characters are still
        // skipped.
        default: ADD_FAILURE() << "unknown script key {" << script[i + 1] << "}";
        }
        // Together with the loop's own step this passes all three characters of the group.
        i += 2;
    }
    return keys;
}

std::string Cols(const Harness& h, int y, int from, int to) {
    // Columns count from 1 and both ends are included: 8 to 12 becomes substr(7, 5).
    std::string raw = h.RawRow(y).substr(from - 1, to - from + 1);
    size_t first = raw.find_first_not_of(' ');
    // A blank stretch has to return here, because substr would throw on npos.
    if (first == std::string::npos) return "";
    // Trimming comes before the conversion, while one byte is still one column.
    return Cp437ToUtf8(raw.substr(first, raw.find_last_not_of(' ') - first + 1));
}
