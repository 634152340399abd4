// Pastes: the text of a terminal paste read as a number for the current line,
// all or nothing.
#include "keys/paste.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "number/convert.h"
#include "screen/status.h"
#include "platform/keyboard.h"
#include "screen/errors.h"

static_assert(PASTE == SCAN_PASTE);

namespace {

// A pasted number split into its parts; the digits point into the paste.
struct PASTED_NUMBER {
    bool negative;
    std::string_view integer;   // without leading zeros
    std::string_view fraction;  // the first eleven digits at most
};

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsPasteBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsPasteBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Read text as an optional sign, digits of base, optionally a point and
// fraction digits, with at least one digit. False for anything else.
bool ParseNumber(std::string_view text, int base, PASTED_NUMBER& number) {
    number.negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    size_t point = text.find('.');
    std::string_view integer = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (!AllDigitsOf(integer, base) || !AllDigitsOf(fraction, base)) return false;  // a second point too
    if (integer.empty() && fraction.empty()) return false;
    while (!integer.empty() && integer.front() == '0') integer.remove_prefix(1);
    number.integer = integer;
    number.fraction = fraction.substr(0, FRACT_DIGITS);
    return true;
}

void RefusePaste(int base) {
    ShowMessage("Pasted text is not a number in base %d", base);
    Beep();
}

void StoreDigits(DIGITS& digits, std::string_view text) {
    digits.fill('\0');
    std::copy(text.begin(), text.end(), digits.begin());
}

}  // namespace

// The digits go into the line's strings, and the next refresh converts them
// as it converts typed ones; only the bounds are checked here first, so that
// a refused paste leaves the line as it was.
void PasteKey(CALC_STATE& state, const PASTE_TEXT& paste) {
    if (RefusedOnResultLine(state)) return;
    int l = state.line;
    int base = state.base[l];
    PASTED_NUMBER number{};
    if (paste.cut || !ParseNumber(TrimBlanks(paste.Text()), base, number)) {
        RefusePaste(base);
        return;
    }
    int32_t integ = 0;
    ERROR error_code = ToIntDecimal(number.integer, base, &integ);
    if (error_code != OK) {
        HandleError(error_code, base, 0, nullptr);
        return;
    }
    StoreDigits(state.num[l][INTEG], number.integer);
    StoreDigits(state.num[l][FRACT], number.fraction);
    SetFlag(state, l, MODIFIED_INTEG);
    SetFlag(state, l, MODIFIED_FRACT);
    state.num_sign[l] = number.negative ? NEG : POS;
    state.field[l] = INTEG;
    SetAnchor(state, l);
}
