// Error messages on the message line (row 25), each ending with the beep.
#include "screen/errors.h"

#include <string>

#include "number/convert.h"
#include "screen/status.h"

namespace {

// The highest digit of a base: '1' for 2, '9' for 10, 'A' for 11, 'Z' for 36.
char HighestDigit(int base) {
    return static_cast<char>(base <= 10 ? '0' + (base - 1) : 'A' + (base - 11));
}

// Undo the cursor step of the digit that the refresh just rejected.
void StepBack(int8_t* p_locate) {
    if (p_locate != nullptr) --*p_locate;
}

// The largest integer part written in the base.
std::string UpperBound(int base) {
    DIGITS upper_bound{};
    FromIntDecimal(LARGEST_INTEG, base, upper_bound, 0);
    return std::string(DigitView(upper_bound));
}

}  // namespace

std::string ErrorMessage(ERROR error_code, int base, char digit) {
    const std::string b = std::to_string(base);
    switch (error_code) {
    case DIGIT_OUT_OF_RANGE:
        return "Sorry; digits are not all within allowed range for base " + b + " (0 to " + HighestDigit(base) + ")";
    case DIVISION_BY_ZERO:
        return "Naughty. Trying to divide by zero, aren't we?";
    case FRACTION_TOO_SMALL:
        return "You are using a fraction too small to be accurately handled by Tervan; sorry...";
    case ILLEGAL_DIGITS:
        return std::string("Illegal digit (") + digit + "); Allowed range for base " + b + " is 0 to " +
               HighestDigit(base);
    case NUMBER_OUT_OF_RANGE:
        return "Sorry; resulting number will be out of range for base " + b + " (\xF1" + UpperBound(base) + ")";
    case OUT_OF_BOUNDS:
        return "Number is out of bounds; Range for base " + b + " is \xF1" + UpperBound(base);
    case RESULT_TOO_BIG:
        return "Result is out of bounds; Range for base " + b + " is \xF1" + UpperBound(base);
    case ROOT_OF_NEGATIVE:
        return "You are attemping to root a number below zero, take care you don't freeze...";
    case OK:
    case ILLEGAL_BASE:
    case CALCULATION_CANCELLED:
        break;
    }
    return "";  // a blank message line, for unknown values too
}

// The base-2 NUMBER_OUT_OF_RANGE message is 90 characters long. It is
// written like every other one; the console drops what passes column 80 of
// row 25, so the message is cut there and the screen never scrolls.
void HandleError(ERROR error_code, int base, char digit, int8_t* p_locate) {
    ShowMessage("%s", ErrorMessage(error_code, base, digit));
    if (error_code == ILLEGAL_DIGITS || error_code == OUT_OF_BOUNDS) StepBack(p_locate);
    Beep();
}
