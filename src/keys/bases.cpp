// Base commands: fixed bases, rotations, typed bases and Alter Base. They
// change only bases and flags; the next refresh redraws or rereads the lines.
#include "keys/bases.h"

#include <algorithm>
#include <string_view>

#include "number/convert.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "screen/errors.h"
#include "screen/status.h"

namespace {

// Binary, decimal, hexadecimal and back; any other base goes to decimal.
int8_t RotateBDH(int8_t b) {
    switch (b) {
    case 2: return 10;
    case 10: return 16;
    case 16: return 2;
    default: return 10;
    }
}

// One step through 2..36, down while a Shift key is held with the key itself.
int8_t StepFull(int8_t b, uint8_t key_shift) {
    bool shifted = (key_shift & (SHIFT_RIGHT | SHIFT_LEFT)) != 0;
    return static_cast<int8_t>(shifted ? (b + 32) % 35 + 2 : (b + 34) % 35 + 2);
}

void SetCurrentBase(CALC_STATE& state, int8_t new_base) {
    state.base[state.line] = new_base;
    SetAnchor(state, state.line);
}

void SetAllBases(CALC_STATE& state, int8_t new_base) {
    state.base[state.line] = new_base;
    MatchBases(state.base, state.base[state.line], state.flags);
}

// A line's digit strings without the leading slot: the blank in front of the
// integer after a Left onto its leftmost digit is no digit, so neither the
// alter check nor the refresh's reread may see it.
NUMBER DigitsAlone(const NUMBER& number) {
    NUMBER digits = number;
    DIGITS& integer = digits[INTEG];
    if (integer[0] == ' ') {
        std::copy(integer.begin() + 1, integer.end(), integer.begin());
        integer.back() = '\0';
    }
    return digits;
}

// Let the next refresh read both digit strings again in the line's base.
void MarkAltered(CALC_STATE& state, int l) {
    SetFlag(state, l, MODIFIED_INTEG);
    SetFlag(state, l, MODIFIED_FRACT);
}

}  // namespace

ERROR ChangeBase(int8_t* p_current) {
    // Count limit 3 with the terminator: two characters at most.
    std::array<char, 5> base_str{3, 0, 0, 0, 0};
    ShowMessage("New Base (2-36; Enter=%d): ", static_cast<int>(*p_current));
    const bool entered = LineInput(base_str);
    if (InputEnded()) return ILLEGAL_BASE;  // the prompt stays, nothing changes
    ClearMessage();
    if (!entered) return CALCULATION_CANCELLED;  // Esc: nothing changes

    std::string_view text = LineInputText(base_str);
    int base_num = 0;
    if (ScanDecimal(text, &base_num) && base_num >= MIN_BASE && base_num <= MAX_BASE) {
        *p_current = static_cast<int8_t>(base_num);
        return OK;
    }
    return text.empty() ? OK : ILLEGAL_BASE;
}

void MatchBases(std::array<int8_t, NUM_LINES>& base, int8_t match_base, std::array<uint16_t, NUM_LINES>& flags) {
    for (int l = OP_1; l <= RES; ++l) {
        base[l] = match_base;
        flags[l] = static_cast<uint16_t>((flags[l] | RETURN_TO_ANCHOR) & ~static_cast<uint16_t>(COME_FROM_LEFT));
    }
}

void BinCur(CALC_STATE& state) { SetCurrentBase(state, 2); }
void BinAll(CALC_STATE& state) { MatchBases(state.base, 2, state.flags); }
void DecCur(CALC_STATE& state) { SetCurrentBase(state, 10); }
void DecAll(CALC_STATE& state) { MatchBases(state.base, 10, state.flags); }
void HexCur(CALC_STATE& state) { SetCurrentBase(state, 16); }
void HexAll(CALC_STATE& state) { MatchBases(state.base, 16, state.flags); }

void RotBDHCur(CALC_STATE& state) { SetCurrentBase(state, RotateBDH(state.base[state.line])); }
void RotBDHAll(CALC_STATE& state) { SetAllBases(state, RotateBDH(state.base[state.line])); }
void RotFulCur(CALC_STATE& state) { SetCurrentBase(state, StepFull(state.base[state.line], state.key_shift)); }
void RotFulAll(CALC_STATE& state) { SetAllBases(state, StepFull(state.base[state.line], state.key_shift)); }

void ChngBasCur(CALC_STATE& state) {
    if (ChangeBase(&state.base[state.line]) != OK) return;
    SetAnchor(state, state.line);
}

void ChngBasAll(CALC_STATE& state) {
    if (ChangeBase(&state.base[state.line]) != OK) return;
    MatchBases(state.base, state.base[state.line], state.flags);
}

void AltrBasCur(CALC_STATE& state) {
    int l = state.line;
    int8_t bas = state.base[l];
    if (ChangeBase(&state.base[l]) != OK) return;
    NUMBER digits = DigitsAlone(state.num[l]);
    ERROR error_code = CheckAlter(digits, state.base[l]);
    if (error_code != OK) {
        // The message names the refused base, so restore it afterwards.
        HandleError(error_code, state.base[l], static_cast<char>(state.main_byte), nullptr);
        state.base[l] = bas;
        return;
    }
    state.num[l] = digits;
    SetAnchor(state, l);
    MarkAltered(state, l);
}

void AltrBasAll(CALC_STATE& state) {
    int l = state.line;
    int8_t bas = state.base[l];
    if (ChangeBase(&state.base[l]) != OK) return;
    std::array<NUMBER, NUM_LINES> digits{};
    ERROR error_code = OK;
    for (int lin = OP_1; lin <= RES && error_code == OK; ++lin) {
        digits[lin] = DigitsAlone(state.num[lin]);
        error_code = CheckAlter(digits[lin], state.base[l]);
    }
    if (error_code != OK) {
        HandleError(error_code, state.base[l], static_cast<char>(state.main_byte), nullptr);
        state.base[l] = bas;
        return;
    }
    state.num = digits;
    MatchBases(state.base, state.base[l], state.flags);
    for (int lin = OP_1; lin <= RES; ++lin) MarkAltered(state, lin);
}
