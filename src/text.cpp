// Text helpers: escaping outside text for messages, reading printable UTF-8,
// the locale's character set.
#include "text.h"

#include <langinfo.h>

#include <array>
#include <cstdio>
#include <cstring>

// Reads the first byte unchecked, so text must not be empty; EscapeControls calls it only inside
// its loop over remaining text.
size_t PrintableUtf8Length(std::string_view text) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    size_t length = byte(0) >= 0xF0 ? 4 : byte(0) >= 0xE0 ? 3 : byte(0) >= 0xC2 ? 2 : 0;
    if (length == 0 || length > text.size() || byte(0) > 0xF4) return 0;
    // Keeps the lead byte's payload: the mask is 0x1F for two bytes, 0x0F for three and 0x07 for
    // four.
    char32_t code = byte(0) & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // Indexed by length. 0x800 and 0x10000 reject characters written longer than needed; 0xA0 also
    // leaves out the control characters U+0080 to U+009F.
    constexpr std::array<char32_t, 5> SMALLEST = {0, 0, 0xA0, 0x800, 0x10000};
    bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code >= SMALLEST[length] && code <= 0x10FFFF && !surrogate ? length : 0;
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
        // A bad sequence loses only its first byte here, so a good character right after it is
        // still found.
        text.remove_prefix(1);
        switch (c) {
        case '\x1b': out += "\\e"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        // Doubled, so that a backslash in the text cannot be mistaken for the start of an escape.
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
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}
