// Conversions between digit strings in a base and integer/fraction values,
// and the sign character of a line.
#include "number/convert.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <limits>
#include <span>

#include "number/numeric.h"

namespace {

// Makes every fraction divisor slightly smaller, so that a remainder lying
// just below a digit boundary gives the higher digit (0.1 typed in base 10
// must come back as 1, not as 0999...). The double constant, widened.
constexpr EXTENDED kDivisorBias = static_cast<EXTENDED>(1e-19);

// The value of each character code as a digit (letters case-blind), or
// NOT_A_DIGIT. The codes between '9' and 'A' (":;<=>?@") are not digits,
// although stepping every code above '9' down by 7 would make them 3..9;
// codes from 128 up are never digits.
constexpr uint8_t NOT_A_DIGIT = 0xFF;
constexpr std::array<uint8_t, 256> kDigitValues = [] {
    std::array<uint8_t, 256> values{};
    values.fill(NOT_A_DIGIT);
    for (int c = '0'; c <= '9'; ++c) values[static_cast<size_t>(c)] = static_cast<uint8_t>(c - '0');
    for (int c = 'A'; c <= 'Z'; ++c) values[static_cast<size_t>(c)] = static_cast<uint8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'z'; ++c) values[static_cast<size_t>(c)] = static_cast<uint8_t>(c - 'a' + 10);
    return values;
}();

// The value of one digit character in base, or -1 when it is not a digit of it.
int DigitValue(char c, int base) {
    const int value = kDigitValues[static_cast<uint8_t>(c)];
    return value < base ? value : -1;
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

// An extended value v as the sum of two doubles: high = v rounded to 53
// bits and low = v - high, which is exact (a multiple of v's last place
// below half of high's, so at most 11 bits). high + low rounds to v itself;
// on the x87 two loads of 8 bytes and an addition take less time than one
// load of 10 bytes.
struct SPLIT {
    double high;
    double low;
};

// Split where doubles are rounded where they are made (FLT_EVAL_METHOD 0,
// as on x86-64; not with the x87 doubles of i386, which may keep more bits).
#if defined(TERVAN_HARDWARE_EXTENDED) && FLT_EVAL_METHOD == 0
constexpr bool kSplitPlaces = true;
#else
constexpr bool kSplitPlaces = false;
#endif

SPLIT Split(EXTENDED v) {
    const auto high = static_cast<double>(v);
    return {high, static_cast<double>(v - static_cast<EXTENDED>(high))};
}

// The place values of the first FRACT_DIGITS positions after the point in
// one base and the divisors the rendering divides by (each place value made
// slightly smaller), stepped once, with the stepping state of the last of
// them for reading longer strings.
struct BASE_PLACES {
    std::array<EXTENDED, FRACT_DIGITS> value;
    std::array<EXTENDED, FRACT_DIGITS> divisor;
    std::array<EXTENDED, FRACT_DIGITS> reciprocal;  // 1 / divisor, correctly rounded
    PLACE_VALUE last;
    // The place values and reciprocals as two doubles each, where kSplitPlaces.
    std::array<SPLIT, FRACT_DIGITS> value_split;
    std::array<SPLIT, FRACT_DIGITS> reciprocal_split;
};

const BASE_PLACES& PlacesOf(int base) {
    static const std::array<BASE_PLACES, MAX_BASE + 1> table = [] {
        std::array<BASE_PLACES, MAX_BASE + 1> places{};
        for (int b = MIN_BASE; b <= MAX_BASE; ++b) {
            BASE_PLACES& of_base = places[static_cast<size_t>(b)];
            for (size_t k = 0; k < FRACT_DIGITS; ++k) {
                NextPlace(of_base.last, b);
                of_base.value[k] = of_base.last.value;
                of_base.divisor[k] = of_base.last.value - kDivisorBias;
                of_base.reciprocal[k] = 1 / of_base.divisor[k];
                if constexpr (kSplitPlaces) {
                    of_base.value_split[k] = Split(of_base.value[k]);
                    of_base.reciprocal_split[k] = Split(of_base.reciprocal[k]);
                }
            }
        }
        return places;
    }();
    return table[static_cast<size_t>(base)];
}

EXTENDED Joined(const SPLIT& split) { return static_cast<EXTENDED>(split.high) + static_cast<EXTENDED>(split.low); }

// The place value and the reciprocal of the rendering at position k.
EXTENDED PlaceValue(const BASE_PLACES& places, size_t k) {
    if constexpr (kSplitPlaces) return Joined(places.value_split[k]);
    return places.value[k];
}

EXTENDED PlaceReciprocal(const BASE_PLACES& places, size_t k) {
    if constexpr (kSplitPlaces) return Joined(places.reciprocal_split[k]);
    return places.reciprocal[k];
}

// A quotient's digit: the low byte of the quotient truncated toward zero
// (the integer indefinite for a NaN or a value outside 32 bits), as a signed
// 8-bit value, and that value in the extended format.
struct QUOTIENT_DIGIT {
    int8_t digit;
    EXTENDED value;
};

QUOTIENT_DIGIT TruncatedDigit(EXTENDED quotient) {
    const auto digit = static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint32_t>(TruncToInt32(quotient))));
    return {digit, static_cast<EXTENDED>(digit)};
}

#ifdef TERVAN_HARDWARE_EXTENDED
// The same for the x87 without a change of rounding mode (a C++ cast to an
// integer stores the control word, loads a truncating one and loads the old
// one back, twice per digit) and without an integer stored and read back in
// the chain from one digit to the next. For 0 <= q < 128, rint (FRNDINT,
// in the default rounding to nearest) gives the nearest whole number n; the
// digit is n, or one less when n lies above q. Its integer comes off the
// chain: the digit plus 1.5 * 2^52 is exact as a double and holds the digit
// in its low bits. A quotient in (-1, 0) truncates to 0; every other one,
// NaNs among them, goes the general way.
QUOTIENT_DIGIT QuotientDigit(EXTENDED quotient) {
    if (quotient >= 0 && quotient < 128) {
        static constexpr std::array<float, 2> UNITS = {0, 1};
        const EXTENDED nearest = std::rint(quotient);
        const EXTENDED value = nearest - UNITS[nearest > quotient ? 1 : 0];
        const auto bits = std::bit_cast<uint64_t>(static_cast<double>(value + 0x1.8p52_ext));
        return {static_cast<int8_t>(static_cast<uint8_t>(bits)), value};
    }
    if (quotient > -1 && quotient < 0) return {0, 0};
    return TruncatedDigit(quotient);
}
#else
// The software type truncates without a rounding mode.
QUOTIENT_DIGIT QuotientDigit(EXTENDED quotient) { return TruncatedDigit(quotient); }
#endif

// The digit of a remainder f > 0 in a place with divisor d is the truncated
// quotient q = RN(f / d) (RN: rounded to nearest even at 64 bits). The
// rendering takes it from the product p = RN(f * r) with r = RN(1 / d)
// where that is provably the same digit, as a multiplication is several
// times faster than a division.
//
// The error bound. Every divisor is a normal number in (2^-60, 1), so 1 / d
// is normal and r = (1 / d)(1 + e1) with |e1| <= 2^-64. With x = f / d
// exact, f * r = x (1 + e1); while the products are normal, p = x (1 + e1)
// (1 + e2) and q = x (1 + e3), |e2|, |e3| <= 2^-64. Hence |p - q| <=
// x (3 * 2^-64 + 2^-128), and as x <= p / (1 - 2^-63), |p - q| < 4 p 2^-64
// = p 2^-62 = m.
//
// The margin test. With n a whole number and off = p - n: when m < off and
// m < 1 - off, q lies strictly between n and n + 1, so its truncation is n,
// the division's digit. Both comparisons are exact: n is within 1 of p (p
// below 64), so off = p - n is exact (Sterbenz); m is p scaled by a power of
// two; 1 - off is exact for off >= 1/2 and above 1/2 > m otherwise. A
// product that fails the test lies too close to a digit boundary (every
// exact digit, such as those of a digit string read back in its own base,
// and the lean of the divisor bias, are such cases at the first places)
// and takes the division. Below p = 1/2 the digit is 0 whatever the
// rounding (a subnormal product among them): q stays below 1. The test
// also bounds p below 64, where the quotient digit's 8 bits hold it.
#ifdef TERVAN_HARDWARE_EXTENDED
// n = floor(p), on the x87 registers in two additions: from p = 1/4 on,
// p + (2^63 - 1/2) lies where the unit is the last place, so that the sum
// rounds p - 1/2 to the nearest whole number (from an integer p, which the
// test rejects, maybe to p - 1). Below 1/4 the digit is 0. The test is
// taken as RN(|off - 1/2| + m) < 1/2, in one comparison and few registers:
// off - 1/2 is exact (both multiples of p's last place, at most 1/2
// apart), m too, and a rounded sum below 1/2 means an exact one below it,
// which gives m < off and m < 1 - off. Its integer comes off the chain
// from one digit to the next, as in QuotientDigit.
bool ReciprocalDigit(EXTENDED p, QUOTIENT_DIGIT* quotient) {
    if (!(p >= 0.25_ext && p < 64)) {
        if (!(p >= 0 && p < 0.25_ext)) return false;
        *quotient = {0, 0};
        return true;
    }
    const EXTENDED n = (p + 0x1.fffffffffffffffep62_ext) - 0x1p63_ext;
    if (!(std::fabs((p - n) - 0.5_ext) + p * 0x1p-62_ext < 0.5_ext)) return false;
    const auto bits = std::bit_cast<uint64_t>(static_cast<double>(n + 0x1.8p52_ext));
    *quotient = {static_cast<int8_t>(static_cast<uint8_t>(bits)), n};
    return true;
}
#else
// The software type takes n and the test from p's fields: with p in
// [2^e, 2^(e+1)), 0 <= e <= 5, n is the significand's top e + 1 bits and off
// the rest, in units u = 2^(e-63) of its last place; m < 4u, so 4u on each
// side is margin enough. Below 1, off = p > m, and 1 - p > m for p at most
// 1 - 4 * 2^-64.
bool ReciprocalDigit(EXTENDED p, QUOTIENT_DIGIT* quotient) {
    const EXTENDED_BITS bits = BitsOf(p);
    if (bits.negative || bits.exponent >= extended_format::BIAS + 6) return false;
    if (bits.exponent != 0 && (bits.significand & extended_format::INTEGER_BIT) == 0) return false;
    if (bits.exponent < extended_format::BIAS) {
        if (bits.exponent == extended_format::BIAS - 1 && bits.significand > ~uint64_t{0} - 4) return false;
        *quotient = {0, 0};
        return true;
    }
    const int shift = 63 - (bits.exponent - extended_format::BIAS);
    const uint64_t unit = uint64_t{1} << shift;
    const uint64_t off = bits.significand & (unit - 1);
    if (off < 4 || unit - off < 4) return false;
    const auto n = static_cast<int8_t>(bits.significand >> shift);
    *quotient = {n, static_cast<EXTENDED>(n)};
    return true;
}
#endif

// value / base and value % base for every 32-bit value and base 2..36: one
// multiplication by 2^64 / base rounded up, whose excess over the true
// reciprocal stays below 2^-32 of a unit for 32-bit values.
struct QUOTIENT {
    uint32_t quotient;
    uint32_t remainder;
};

#ifdef TERVAN_INT128
constexpr std::array<uint64_t, MAX_BASE + 1> kReciprocals = [] {
    std::array<uint64_t, MAX_BASE + 1> reciprocals{};
    for (uint64_t b = MIN_BASE; b <= MAX_BASE; ++b) reciprocals[b] = std::numeric_limits<uint64_t>::max() / b + 1;
    return reciprocals;
}();

QUOTIENT DivideByBase(uint32_t value, int base) {
    const auto quotient = static_cast<uint32_t>((soft_extended::NATIVE_U128{value} * kReciprocals[static_cast<size_t>(base)]) >> 64);
    return {quotient, value - quotient * static_cast<uint32_t>(base)};
}
#else
QUOTIENT DivideByBase(uint32_t value, int base) {
    const auto b = static_cast<uint32_t>(base);
    return {value / b, value % b};
}
#endif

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

// Write text at the start of the buffer and NUL in every byte after it.
void WriteDigits(std::string_view text, DIGITS& out) {
    const size_t n = std::min(text.size(), out.size() - 1);
    std::copy_n(text.begin(), n, out.begin());
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), '\0');
}

}  // namespace

bool IsDigitOf(char c, int base) { return DigitValue(c, base) >= 0; }

bool AllDigitsOf(std::string_view digits, int base) {
    return std::all_of(digits.begin(), digits.end(), [base](char c) { return IsDigitOf(c, base); });
}

std::string_view DigitView(const DIGITS& digits) {
    size_t n = 0;
    while (n < digits.size() && digits[n] != '\0') ++n;
    return std::string_view(digits.data(), n);
}

// On a 64-byte boundary, as FromIntDecimal, for the same reason.
[[gnu::aligned(64)]] ERROR ToIntDecimal(std::string_view in_integer, int in_base, int32_t* p_integ) {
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

ERROR ToFracDecimal(std::string_view in_fraction, int in_base, EXTENDED* p_fract) {
    const BASE_PLACES* places = in_base >= MIN_BASE && in_base <= MAX_BASE ? &PlacesOf(in_base) : nullptr;
    PLACE_VALUE place;  // stepped where the table ends, or for a base it has none for
    EXTENDED fract = 0;
    ERROR result = OK;
    for (size_t k = 0; k < in_fraction.size() && in_fraction[k] != '\0'; ++k) {
        const int digit = DigitValue(in_fraction[k], in_base);
        if (digit < 0) {
            result = ILLEGAL_DIGITS;
            break;
        }
        if (places != nullptr && k < FRACT_DIGITS) {
            place.value = places->value[k];
        } else {
            if (places != nullptr && k == FRACT_DIGITS) place = places->last;
            NextPlace(place, in_base);
        }
        fract += static_cast<EXTENDED>(digit) * place.value;
    }
    *p_fract = fract;
    return result;
}

ERROR CheckAlter(const NUMBER& number, int8_t base) {
    int32_t temp_integ = 0;
    const ERROR integ_error = ToIntDecimal(DigitView(number[INTEG]), base, &temp_integ);
    if (integ_error == OUT_OF_BOUNDS) return NUMBER_OUT_OF_RANGE;
    if (integ_error == ILLEGAL_DIGITS) return DIGIT_OUT_OF_RANGE;
    EXTENDED temp_fract = 0;
    if (ToFracDecimal(DigitView(number[FRACT]), base, &temp_fract) == ILLEGAL_DIGITS) return DIGIT_OUT_OF_RANGE;
    return OK;
}

// On a 64-byte boundary: the speed of its loop otherwise depends on where
// the linker puts it (bench/placement.sh: a third slower at some places).
[[gnu::aligned(64)]] void FromIntDecimal(int32_t integ, int out_base, DIGITS& out_integer, char location_flag_status) {
    const int base = std::clamp(out_base, MIN_BASE, MAX_BASE);
    // Below 0 is outside the integer part's range; it shows as 0.
    auto value = static_cast<uint32_t>(std::max(integ, 0));
    std::array<char, NUM_SIZE> text{};
    size_t start = text.size();
    do {
        const QUOTIENT step = DivideByBase(value, base);
        text[--start] = DigitChar(static_cast<int>(step.remainder));
        value = step.quotient;
    } while (value != 0);
    // The leading blank fits beside every integer but the 31-digit ones of base 2.
    if (location_flag_status != 0 && (integ < 0x40000000 || base > 2)) text[--start] = ' ';
    WriteDigits(std::string_view(text.data() + start, text.size() - start), out_integer);
}

namespace {

// Every digit of a zero fraction is a 0: one, and the zeros typed after it.
void WriteZeroFraction(int8_t trailing_zeroes, DIGITS& out_fraction) {
    constexpr std::string_view ZEROS = "00000000000";
    WriteDigits(ZEROS.substr(0, static_cast<size_t>(std::min(1 + std::max<int>(trailing_zeroes, 0), FRACT_DIGITS))),
                out_fraction);
}

// A fraction's digits in one base as they come out of the remainders, and
// the carry into the integer part.
struct FRACTION_RUN {
    int base;
    const BASE_PLACES* places;
    std::array<int, FRACT_DIGITS> digits{};
    int32_t int_flow = 0;
};

FRACTION_RUN StartRun(int out_base) {
    const int base = std::clamp(out_base, MIN_BASE, MAX_BASE);
    return FRACTION_RUN{base, &PlacesOf(base), {}, 0};
}

// The digit at position out of the remainder fract, which steps past it. A
// zero remainder (of either sign) gives a zero quotient, the digit 0 and
// itself again: every digit from there on is a 0.
[[gnu::always_inline]] inline void NextDigit(EXTENDED& fract, int out, FRACTION_RUN& run) {
    const auto k = static_cast<size_t>(out);
    QUOTIENT_DIGIT quotient;
    if (!ReciprocalDigit(fract * PlaceReciprocal(*run.places, k), &quotient))
        quotient = QuotientDigit(fract / run.places->divisor[k]);
    const int8_t out_dig = quotient.digit;
    // The remainder takes the digit as it came out of the division.
    fract -= quotient.value * PlaceValue(*run.places, k);
    int digit = out_dig;
    if (digit < 0) {
        digit = 0;  // the remainder went just below zero: the rest are zeros
    } else if (digit > run.base - 1) {
        // The remainder reached a whole unit of the previous place.
        digit -= run.base;
        run.int_flow += CarryLeft(run.digits, out, run.base);
    }
    run.digits[k] = digit;
}

// Drop the zeros at the end, keep as many as were typed, at most eleven
// digits; returns the carry.
int32_t WriteRun(const FRACTION_RUN& run, int8_t trailing_zeroes, DIGITS& out_fraction) {
    int last = FRACT_DIGITS - 1;
    while (last >= 1 && run.digits[static_cast<size_t>(last)] == 0) --last;
    const int end = std::min(last + 1 + std::max<int>(trailing_zeroes, 0), FRACT_DIGITS);
    out_fraction.fill('\0');
    for (int i = 0; i < end; ++i) out_fraction[static_cast<size_t>(i)] = DigitChar(run.digits[static_cast<size_t>(i)]);
    return run.int_flow;
}

// The digits of one fraction in LANES bases side by side, digit by digit
// (all eleven of each: after a zero remainder they are its zeros). The
// remainders of the bases depend on nothing of each other, so that the
// steps of one overlap those of the others where one alone waits on its
// chain of multiplications and subtractions.
template <size_t LANES>
void RunLanes(EXTENDED fract, std::span<FRACTION_RUN, LANES> runs) {
    std::array<EXTENDED, LANES> rest;
    rest.fill(fract);
    for (int out = 0; out < FRACT_DIGITS; ++out) {
#pragma GCC unroll 4
        for (size_t i = 0; i < LANES; ++i) NextDigit(rest[i], out, runs[i]);
    }
}

// The integer part of a rendering, with the fraction's carry.
void RenderInteger(int32_t integ, int32_t int_flow, int base, NUMBER& number, char location_flag_status) {
    const int64_t shown = int64_t{integ} + int_flow;
    if (shown <= LARGEST_INTEG) {
        FromIntDecimal(static_cast<int32_t>(shown), base, number[INTEG], location_flag_status);
        return;
    }
    // The carry would pass the largest integer part. Show the largest value
    // the two fields can hold, which is still not above the stored value.
    FromIntDecimal(LARGEST_INTEG, base, number[INTEG], location_flag_status);
    std::array<char, FRACT_DIGITS> highest;
    highest.fill(DigitChar(std::clamp(base, MIN_BASE, MAX_BASE) - 1));
    WriteDigits(std::string_view(highest.data(), highest.size()), number[FRACT]);
}

}  // namespace

int32_t FromFracDecimal(EXTENDED fract, int out_base, DIGITS& out_fraction, int8_t trailing_zeroes) {
    // The places first: a call in between would take the fraction off the
    // x87 registers and back.
    FRACTION_RUN run = StartRun(out_base);
    if (fract == 0) {
        WriteZeroFraction(trailing_zeroes, out_fraction);
        return 0;
    }
    for (int out = 0; out < FRACT_DIGITS && fract != 0; ++out) NextDigit(fract, out, run);
    return WriteRun(run, trailing_zeroes, out_fraction);
}

char SignChar(int16_t num_sign, int32_t integ, EXTENDED fract, char sign_flag_status) {
    if (integ == 0 && fract == 0) return ' ';
    if (num_sign == NEG) return '-';
    if (num_sign == POS && sign_flag_status != 0) return '+';
    return ' ';
}

void RenderNumber(int32_t integ, EXTENDED fract, int base, NUMBER& number, int8_t trailing_zeroes,
                  char location_flag_status) {
    if (fract == 0) {
        WriteZeroFraction(trailing_zeroes, number[FRACT]);
        RenderInteger(integ, 0, base, number, location_flag_status);
        return;
    }
    const int32_t int_flow = FromFracDecimal(fract, base, number[FRACT], trailing_zeroes);
    RenderInteger(integ, int_flow, base, number, location_flag_status);
}

void RenderNumbers(int32_t integ, EXTENDED fract, std::span<const int8_t> bases, std::span<NUMBER> numbers,
                   int8_t trailing_zeroes, char location_flag_status) {
    size_t i = 0;
    // Three at a time: their remainders and each step's temporaries fit in
    // the x87 registers.
    for (; fract != 0 && bases.size() - i >= 3; i += 3) {
        std::array<FRACTION_RUN, 3> runs{StartRun(bases[i]), StartRun(bases[i + 1]), StartRun(bases[i + 2])};
        RunLanes(fract, std::span<FRACTION_RUN, 3>(runs));
        for (size_t j = 0; j < runs.size(); ++j) {
            NUMBER& number = numbers[i + j];
            const int32_t int_flow = WriteRun(runs[j], trailing_zeroes, number[FRACT]);
            RenderInteger(integ, int_flow, bases[i + j], number, location_flag_status);
        }
    }
    for (; i < bases.size(); ++i) RenderNumber(integ, fract, bases[i], numbers[i], trailing_zeroes, location_flag_status);
}
