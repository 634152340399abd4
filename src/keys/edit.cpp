// Digit editing and cursor movement keys. The handlers change only the
// characters of the active digit string, the cursor positions and the
// per-line flags; the next refresh converts, re-renders and prints.
#include "keys/edit.h"

#include "platform/bios.h"
#include "screen/status.h"

namespace {

// The line's active field: its string s, its cursor k, its length n as the
// last refresh measured it.
struct ACTIVE {
    int l;
    int f;
    DIGITS& s;
    int8_t& k;
    int n;
};

ACTIVE Active(CALC_STATE& state) {
    int l = state.line;
    int f = state.field[l];
    return ACTIVE{l, f, state.num[l][f], state.locate[l][f], state.numlen[l][f]};
}

bool Overwrite(const CALC_STATE& state) { return HasFlag(state, OP_1, OVERWRITE); }

// The integer string starts with the blank in front of the leftmost digit.
bool HasLeadingSlot(const ACTIVE& a) { return a.f == INTEG && a.s[0] == ' '; }

// Move s[from..] up one index; the last byte of the buffer falls off.
void OpenGap(DIGITS& s, int from) {
    for (int i = NUM_SIZE - 1; i > from; --i) s[i] = s[i - 1];
}

// Remove s[at]; the rest, terminator included, moves down one index.
void RemoveAt(DIGITS& s, int at) {
    for (int i = at; i < NUM_SIZE - 1; ++i) s[i] = s[i + 1];
    s[NUM_SIZE - 1] = '\0';
}

// Integer field: digits enter at the right; the cursor keeps its column.
void TypeInteg(CALC_STATE& state, ACTIVE& a, char d) {
    bool overwrite = Overwrite(state);
    if (a.k == a.n - 1 && !(HasFlag(state, a.l, COME_FROM_LEFT) && overwrite)) {
        a.k = static_cast<int8_t>(a.n);  // append after the units digit
        a.s[a.k] = d;
        a.s[a.k + 1] = '\0';
    } else if (a.k == a.n - 1) {
        ClearFlag(state, a.l, COME_FROM_LEFT);  // replace the units digit
        a.s[a.k] = d;
        ++a.k;
    } else if (!overwrite && !HasLeadingSlot(a)) {
        OpenGap(a.s, a.k);  // insert right of the cursor's digit
        ++a.k;
        a.s[a.k] = d;
    } else if (a.k == 0 && d == '0') {
        a.s[0] = '0';  // a leading zero: the refresh drops it
    } else {
        a.s[a.k] = d;
        ++a.k;
    }
}

// Fraction field: the cursor moves with the text; at most 11 digits.
void TypeFract(CALC_STATE& state, ACTIVE& a, char d) {
    if (!Overwrite(state)) OpenGap(a.s, a.k);
    if (a.k >= FRACT_DIGITS) return;
    a.s[a.k] = d;
    ++a.k;
    if (a.k > a.n) a.s[a.k] = '\0';
}

}  // namespace

void DigitEntry(CALC_STATE& state) {
    if (RefusedOnResultLine(state)) return;
    MarkModified(state, state.line);
    ACTIVE a = Active(state);
    char d = static_cast<char>(state.main_byte);
    if (a.f == INTEG) TypeInteg(state, a, d);
    else TypeFract(state, a, d);
}

// Remove the character left of the cursor, or the one under it at index 0;
// the cursor stays on the same character.
void BackspaceKey(CALC_STATE& state) {
    if (RefusedOnResultLine(state)) return;
    MarkModified(state, state.line);
    ACTIVE a = Active(state);
    RemoveAt(a.s, a.k > 0 ? a.k - 1 : 0);
    if (a.k > 0) --a.k;
}

// Remove the character under the cursor. In the integer field the cursor
// keeps its column, so it steps onto the digit left of the removed one.
void DelKey(CALC_STATE& state) {
    if (RefusedOnResultLine(state)) return;
    MarkModified(state, state.line);
    ACTIVE a = Active(state);
    if (a.s[a.k] != '\0') RemoveAt(a.s, a.k);
    if (a.f == INTEG && a.k > 0) --a.k;
}

void SwitchField(CALC_STATE& state) {
    int l = state.line;
    state.field[l] = state.field[l] == INTEG ? FRACT : INTEG;
}

void LeftKey(CALC_STATE& state) {
    ACTIVE a = Active(state);
    if (a.f == INTEG) SetFlag(state, a.l, COME_FROM_LEFT);
    if (a.k > 0) {
        --a.k;
    } else if (a.f == FRACT) {
        state.field[a.l] = INTEG;
        SetFlag(state, a.l, RETURN_TO_ANCHOR);
    } else if (state.integ[a.l] != 0) {
        SetFlag(state, a.l, MOVE_BEFORE_LEFTMOST_DIGIT);  // show the leading slot
    }
}

void RightKey(CALC_STATE& state) {
    ACTIVE a = Active(state);
    if (HasLeadingSlot(a)) return;  // the slot vanishes; the cursor is on the leftmost digit
    if (a.k < a.n - 1) {
        ++a.k;
    } else if (a.f == INTEG && HasFlag(state, a.l, COME_FROM_LEFT)) {
        ClearFlag(state, a.l, COME_FROM_LEFT);  // back at the entry point
    } else if (a.f == INTEG) {
        state.field[a.l] = FRACT;
        SetFlag(state, a.l, RETURN_TO_ANCHOR);
    } else if (a.k == a.n - 1) {
        a.k = static_cast<int8_t>(a.n);  // after the last fraction digit
    }
}

void UpKey(CALC_STATE& state) {
    if (state.line > OP_1) state.line = static_cast<LINE>(state.line - 1);
}

void DownKey(CALC_STATE& state) {
    if (state.line < RES) state.line = static_cast<LINE>(state.line + 1);
}

void HomeKey(CALC_STATE& state) {
    ACTIVE a = Active(state);
    a.k = 0;
    if (a.f == INTEG) SetFlag(state, a.l, COME_FROM_LEFT);
}

void EndKey(CALC_STATE& state) {
    ACTIVE a = Active(state);
    if (a.f == INTEG) {
        a.k = static_cast<int8_t>(a.n - 1);
        ClearFlag(state, a.l, COME_FROM_LEFT);
    } else {
        a.k = static_cast<int8_t>(a.n);
    }
}

// Toggle insert/overwrite; the underline cursor (scan lines 13-14) marks
// overwrite mode, the block (0-14) insert mode.
void InsKey(CALC_STATE& state) {
    ToggleFlag(state, OP_1, OVERWRITE);
    SetCursorShape(Overwrite(state) ? 13 : 0, 14);
}
