// Error messages on the message line (row 25), each ending with the beep.
#include "screen/errors.h"

#include "number/convert.h"
#include "platform/console.h"
#include "tervan.h"

namespace {

constexpr int32_t LARGEST_INTEG = 2147483647;

// The highest digit of a base: '1' for 2, '9' for 10, 'A' for 11, 'Z' for 36.
char HighestDigit(int base) {
    return static_cast<char>(base <= 10 ? '0' + (base - 1) : 'A' + (base - 11));
}

// Undo the cursor step of the digit that the refresh just rejected.
void StepBack(int8_t* p_locate) {
    if (p_locate != nullptr) --*p_locate;
}

// "<first text>Range for base %d is ±%s" and the like: the bound is the
// largest integer part written in the base.
void PrintWithBound(const char* first, const char* second, int base) {
    DIGITS upper_bound{};
    FromIntDecimal(LARGEST_INTEG, base, upper_bound, 0);
    Print(first);
    Print(second, base, DigitView(upper_bound));
}

}  // namespace

// The base-2 NUMBER_OUT_OF_RANGE message is 90 characters long. It is
// written like every other one; the console drops what passes column 80 of
// row 25, so the message is cut there and the screen never scrolls.
void HandleError(int16_t error_code, int base, char digit, int8_t* p_locate) {
    GotoXY(1, 25);
    ClrEol();
    switch (error_code) {
    case DIGIT_OUT_OF_RANGE:
        Print("Sorry; digits are not all within ");
        Print("allowed range for base %d (0 to %c)", base, HighestDigit(base));
        break;
    case DIVISION_BY_ZERO:
        Print("Naughty. Trying to divide by zero, aren't we?");
        break;
    case FRACTION_TOO_SMALL:
        Print("You are using a fraction too small to be accurately handled by Tervan; sorry...");
        break;
    case ILLEGAL_DIGITS:
        Print("Illegal digit (%c); ", digit);
        Print("Allowed range for base %d is 0 to %c", base, HighestDigit(base));
        StepBack(p_locate);
        break;
    case NUMBER_OUT_OF_RANGE:
        PrintWithBound("Sorry; resulting number will be out of ", "range for base %d (\xF1%s)", base);
        break;
    case OUT_OF_BOUNDS:
        PrintWithBound("Number is out of bounds; ", "Range for base %d is \xF1%s", base);
        StepBack(p_locate);
        break;
    case RESULT_TOO_BIG:
        PrintWithBound("Result is out of bounds; ", "Range for base %d is \xF1%s", base);
        break;
    case ROOT_OF_NEGATIVE:
        Print("You are attemping to root a number below zero, take care you don't freeze...");
        break;
    default:  // OK, ILLEGAL_BASE and unknown values: a blank message line
        break;
    }
    Beep();
}
