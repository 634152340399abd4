// The digit conversions as they were before their fast paths: one place
// value division per digit and a truncation per digit, kept as the reference
// the fast ones must match bit for bit (tools/convcompare, convert_reference).
#include "convertref.h"

#include <algorithm>
#include <limits>
#include <span>

#include "number/numeric.h"

namespace {

// Text at the start of the buffer and NUL in every byte after it.
void WriteDigits(std::string_view text, DIGITS& out) {
    const size_t n = std::min(text.size(), out.size() - 1);
    std::copy_n(text.begin(), n, out.begin());
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), '\0');
}

// Makes every fraction divisor slightly smaller, so that a remainder lying
// just below a digit boundary gives the higher digit (0.1 typed in base 10
// must come back as 1, not as 0999...). The double constant, widened.
constexpr EXTENDED kDivisorBias = static_cast<EXTENDED>(1e-19);

// The value of one digit character in base, or -1 when it is not a digit of
// it. Letters read case-blind. The codes between '9' and 'A' (":;<=>?@") are
// not digits, although stepping every code above '9' down by 7 would make
// them 3..9; codes from 128 up are negative as signed codes and never digits.
int DigitValue(char c, int base) {
    int8_t code = static_cast<int8_t>(c);
    if (code >= 'a' && code <= 'z') code = static_cast<int8_t>(code - ('a' - 'A'));
    if (code > '9') {
        if (code < 'A') return -1;
        code = static_cast<int8_t>(code - 7);
    }
    const int value = code - '0';
    return (value >= 0 && value < base) ? value : -1;
}

// The upper-case character of a digit value.
char DigitChar(int value) {
    return static_cast<char>(value < 10 ? '0' + value : 'A' - 10 + value);
}

// One place value base^-k, stepped from k = 0 by NextPlace.
struct PLACE_VALUE {
    uint64_t power = 1;  // base^k while it fits in 64 bits, else 0
    EXTENDED value = 1;
};

// Step to the next place. While base^k fits in 64 bits (up to the twelfth
// place in every base) the place value is 1 over the exact power, one
// correctly rounded division; beyond that each place divides the previous
// one by the base, which never overflows and fades to zero.
void NextPlace(PLACE_VALUE& place, int base) {
    const auto b = static_cast<uint64_t>(base);
    if (place.power != 0 && place.power <= std::numeric_limits<uint64_t>::max() / b) {
        place.power *= b;
        place.value = 1 / static_cast<EXTENDED>(place.power);
        return;
    }
    place.power = 0;
    place.value /= static_cast<EXTENDED>(base);
}

// The low byte of a truncated quotient, as a signed 8-bit digit.
int8_t LowByte(int32_t quotient) {
    return static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint32_t>(quotient)));
}

// Add one unit to the digits before position end. A digit at the base's
// highest value becomes 0 and passes the unit on to its left; returns 1 when
// the unit passes position 0, into the integer part.
int32_t CarryLeft(std::span<int> digits, int end, int base) {
    for (int i = end - 1; i >= 0; --i) {
        if (digits[i] < base - 1) {
            ++digits[i];
            return 0;
        }
        digits[i] = 0;
    }
    return 1;
}

}  // namespace

ERROR ReferenceToIntDecimal(std::string_view in_integer, int in_base, int32_t* p_integ) {
    *p_integ = 0;
    for (const char c : in_integer) {
        if (c == '\0') break;
        const int digit = DigitValue(c, in_base);
        if (digit < 0) return ILLEGAL_DIGITS;
        // Equal to testing the wrapping multiples old * 1 .. old * base + digit
        // for a drop below old: both fail exactly when the value passes 2^31 - 1.
        const int64_t next = int64_t{*p_integ} * in_base + digit;
        if (next > LARGEST_INTEG) return OUT_OF_BOUNDS;
        *p_integ = static_cast<int32_t>(next);
    }
    return OK;
}

ERROR ReferenceToFracDecimal(std::string_view in_fraction, int in_base, EXTENDED* p_fract) {
    *p_fract = 0;
    PLACE_VALUE place;
    for (const char c : in_fraction) {
        if (c == '\0') break;
        const int digit = DigitValue(c, in_base);
        if (digit < 0) return ILLEGAL_DIGITS;
        NextPlace(place, in_base);
        *p_fract += static_cast<EXTENDED>(digit) * place.value;
    }
    return OK;
}

void ReferenceFromIntDecimal(int32_t integ, int out_base, DIGITS& out_integer, char location_flag_status) {
    const int base = std::clamp(out_base, MIN_BASE, MAX_BASE);
    // Below 0 is outside the integer part's range; it shows as 0.
    auto value = static_cast<uint32_t>(std::max(integ, 0));
    std::array<char, NUM_SIZE> text{};
    size_t start = text.size();
    do {
        text[--start] = DigitChar(static_cast<int>(value % static_cast<uint32_t>(base)));
        value /= static_cast<uint32_t>(base);
    } while (value != 0);
    // The leading blank fits beside every integer but the 31-digit ones of base 2.
    if (location_flag_status != 0 && (integ < 0x40000000 || base > 2)) text[--start] = ' ';
    WriteDigits(std::string_view(text.data() + start, text.size() - start), out_integer);
}

int32_t ReferenceFromFracDecimal(EXTENDED fract, int out_base, DIGITS& out_fraction, int8_t trailing_zeroes) {
    const int base = std::clamp(out_base, MIN_BASE, MAX_BASE);
    std::array<int, FRACT_DIGITS> digits{};
    int32_t int_flow = 0;
    PLACE_VALUE place;
    for (int out = 0; out < FRACT_DIGITS; ++out) {
        NextPlace(place, base);
        const EXTENDED p = place.value;
        const int8_t out_dig = LowByte(TruncToInt32(fract / (p - kDivisorBias)));
        // The remainder takes the digit as it came out of the division.
        fract -= static_cast<EXTENDED>(out_dig) * p;
        int digit = out_dig;
        if (digit < 0) {
            digit = 0;  // the remainder went just below zero: the rest are zeros
        } else if (digit > base - 1) {
            // The remainder reached a whole unit of the previous place.
            digit -= base;
            int_flow += CarryLeft(digits, out, base);
        }
        digits[static_cast<size_t>(out)] = digit;
    }
    // Drop the zeros at the end, keep as many as were typed, at most eleven digits.
    int last = FRACT_DIGITS - 1;
    while (last >= 1 && digits[static_cast<size_t>(last)] == 0) --last;
    const int end = std::min(last + 1 + std::max<int>(trailing_zeroes, 0), FRACT_DIGITS);
    std::array<char, FRACT_DIGITS> text{};
    for (int i = 0; i < end; ++i) text[static_cast<size_t>(i)] = DigitChar(digits[static_cast<size_t>(i)]);
    WriteDigits(std::string_view(text.data(), static_cast<size_t>(end)), out_fraction);
    return int_flow;
}
