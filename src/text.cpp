// Text helpers: escaping outside text for messages, reading printable UTF-8,
// the locale's character set.
#include "text.h"

#include <langinfo.h>

#include <array>
#include <cstdio>
#include <cstring>

namespace {

// Makes outside bytes fit to show in a message, and asks the C library for the locale's codeset.
// EscapeControls eats its input from the front and passes bytes from 0x80 up to
// PrintableUtf8Length, which checks one sequence against the range table. A nonzero length copies
// it whole; 0 escapes one byte and the walk goes on.
struct CODE_RANGE {
    char32_t first;
    char32_t last;
};

// Unicode 14.0.0's format characters (general category Cf): invisible, yet
// they reorder or hide the text around them (U+202E turns it right to left).
constexpr std::array<CODE_RANGE, 21> FORMAT_CHARACTERS = {{
    {0x00AD, 0x00AD}, {0x0600, 0x0605}, {0x061C, 0x061C}, {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891}, {0x08E2, 0x08E2}, {0x180E, 0x180E}, {0x200B, 0x200F},   {0x202A, 0x202E},
    {0x2060, 0x2064}, {0x2066, 0x206F}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x13438}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
}};

bool IsFormatCharacter(char32_t code) {
    for (const CODE_RANGE& range : FORMAT_CHARACTERS) {
        // Stopping here needs the table sorted and free of overlaps: 0x0700 passes 0x06DD and ends
        // at 0x070F.
        if (code < range.first) return false;
        if (code <= range.last) return true;
    }
    return false;
}

}  // namespace

// The text must not be empty, as its first byte is read before any size check.
size_t PrintableUtf8Length(std::string_view text) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    size_t length = byte(0) >= 0xF0 ? 4 : byte(0) >= 0xE0 ? 3 : byte(0) >= 0xC2 ? 2 : 0;
    if (length == 0 || length > text.size() || byte(0) > 0xF4) return 0;
    // The mask keeps the lead byte's payload bits: for E2 80 AE it is 0x0F, giving 0x2, then 0x80,
    // then 0x202E.
    char32_t code = byte(0) & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // Indexed by length. The last two values refuse overlong forms; 0xA0 for two bytes refuses the
    // controls U+0080 to U+009F.
    constexpr std::array<char32_t, 5> SMALLEST = {0, 0, 0xA0, 0x800, 0x10000};
    bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    bool printable = code >= SMALLEST[length] && code <= 0x10FFFF && !surrogate && !IsFormatCharacter(code);
    return printable ? length : 0;
}

std::string EscapeControls(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        unsigned char c = static_cast<unsigned char>(text.front());
        size_t utf8 = c >= 0x80 ? PrintableUtf8Length(text) : 0;
        if (utf8 > 0) {
            out += text.substr(0, utf8);
            text.remove_prefix(utf8);
            continue;
        }
        text.remove_prefix(1);
        switch (c) {
        case '\x1b': out += "\\e"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        // Doubled so that a backslash and an n in the input cannot pass for an escaped line feed.
        case '\\': out += "\\\\"; continue;
        default: break;
        }
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            continue;
        }
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
    }
    return out;
}

bool LocaleIsUtf8() {
    // This describes the C locale until the program has called setlocale.
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}
