// Conversions between digit strings in a base and integer/fraction values,
// and the sign character of a line.
#include "number/convert.h"

std::string_view DigitView(const DIGITS& digits) {
    size_t n = 0;
    while (n < digits.size() && digits[n] != '\0') ++n;
    return std::string_view(digits.data(), n);
}

ERROR ToIntDecimal(std::string_view, int, int32_t* p_integ) {
    *p_integ = 0;
    return OK;
}
ERROR ToFracDecimal(std::string_view, int, long double* p_fract) {
    *p_fract = 0;
    return OK;
}
ERROR CheckAlter(const NUMBER&, int8_t) { return OK; }
void FromIntDecimal(int32_t, int, DIGITS& out_integer, char) {
    out_integer.fill('\0');
    out_integer[0] = '0';
}
int32_t FromFracDecimal(long double, int, DIGITS& out_fraction, int8_t) {
    out_fraction.fill('\0');
    out_fraction[0] = '0';
    return 0;
}
char SignChar(int16_t, int32_t, long double, char) { return ' '; }
void RenderNumber(int32_t integ, long double fract, int base, NUMBER& number, int8_t trailing_zeroes,
                  char location_flag_status) {
    int32_t flow = FromFracDecimal(fract, base, number[FRACT], trailing_zeroes);
    FromIntDecimal(integ + flow, base, number[INTEG], location_flag_status);
}
