// The syntax of terminfo strings, read without curses: the parameter
// conversions of a string with parameters, and padding.
#include "term/terminfo.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The flags, width and precision of a conversion after its '%', as curses
// reads them: up to the first character that is none of them.
size_t SkipFormatFlags(std::string_view format, size_t i) {
    bool minus_allowed = false;
    while (i < format.size()) {
        const char c = format[i];
        if (c == ':') {
            minus_allowed = true;
        } else if (c == '-' && !minus_allowed) {
            return i;  // the subtraction
        } else if (c != '-' && c != '#' && c != ' ' && c != '.' && !IsDigit(c)) {
            return i;
        }
        ++i;
    }
    return i;
}

// The end of a padding delay that begins at text[i] ("$<"), or 0 when
// there is none there: digits with at most one point, then '*' and '/' in
// any order, then '>'.
size_t PaddingEnd(std::string_view text, size_t i) {
    if (text.substr(i, 2) != "$<") return 0;
    i += 2;
    bool digit = false;
    bool point = false;
    for (; i < text.size() && (IsDigit(text[i]) || (text[i] == '.' && !point)); ++i) {
        point = point || text[i] == '.';
        digit = digit || text[i] != '.';
    }
    while (i < text.size() && (text[i] == '*' || text[i] == '/')) ++i;
    if (!digit || i == text.size() || text[i] != '>') return 0;
    return i + 1;
}

}  // namespace

bool FormatsNumbersOnly(std::string_view format) {
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        i = SkipFormatFlags(format, i + 1);
        if (i == format.size()) return true;
        switch (format[i]) {
        case 's':
        case 'l': return false;
        case 'p':
        case 'P':
        case 'g': ++i; break;      // the parameter or variable named by the next character
        case '\'': i += 2; break;  // %'c': the character and its closing quote
        case '{':                  // %{nn}: the digits and the closing brace
            for (++i; i < format.size() && IsDigit(format[i]);) ++i;
            break;
        default: break;
        }
    }
    return true;
}

std::string WithoutPadding(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t end = PaddingEnd(text, i);
        if (end != 0) {
            i = end;
        } else {
            out += text[i++];
        }
    }
    return out;
}
