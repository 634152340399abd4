// The OSC 52 clipboard sequence: the text in base64 inside ESC ] 52 ; c ; ... BEL.
#include "term/clipboard.h"

#include <cstdint>

namespace {

constexpr std::string_view BASE64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes (fewer at the end, padded with '=') as four base64 characters.
void AppendGroup(std::string& out, std::string_view group) {
    uint32_t bits = 0;
    for (size_t i = 0; i < 3; ++i) {
        bits = bits << 8 | (i < group.size() ? static_cast<uint8_t>(group[i]) : 0u);
    }
    for (size_t i = 0; i < 4; ++i) {
        out += i <= group.size() ? BASE64[bits >> (18 - 6 * i) & 0x3F] : '=';
    }
}

}  // namespace

std::string ClipboardSequence(std::string_view text) {
    std::string out = "\x1b]52;c;";
    for (size_t i = 0; i < text.size(); i += 3) AppendGroup(out, text.substr(i, 3));
    out += '\a';
    return out;
}
