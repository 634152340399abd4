// The keyboard: key bytes from the type-ahead buffer or the backend, the
// shift state and make code of the last key, and the buffered line input.
#include "platform/keyboard.h"

#include <algorithm>

#include "platform/backend.h"
#include "platform/bios.h"
#include "platform/console.h"

namespace {

PC_KEY last{};
bool scan_owed = false;

PC_KEY NextKey() {
    PC_KEY key{};
    if (TypeAheadPop(key)) return key;
    return CurrentBackend().WaitKey();
}

}  // namespace

uint8_t GetKeyByte() {
    if (scan_owed) {
        scan_owed = false;
        return last.scan;
    }
    last = NextKey();
    scan_owed = last.ch == 0;
    return last.ch;
}

uint8_t ShiftState() { return last.shift; }
uint8_t LastMakeCode() { return last.make; }

void KeyboardReset() {
    last = PC_KEY{};
    scan_owed = false;
}

void LineInput(std::span<char> buffer) {
    if (buffer.size() < 3) return;
    int limit = static_cast<unsigned char>(buffer[0]);
    int capacity = static_cast<int>(buffer.size()) - 3;  // room for the text after the count, before NUL
    int max_chars = limit - 1 < capacity ? limit - 1 : capacity;
    int n = 0;
    for (;;) {
        uint8_t ch = GetKeyByte();
        if (ch == 0) {
            if (GetKeyByte() == 75 && n > 0) {  // Left arrow erases like Backspace
                --n;
                CPrint("\b \b");
            }
            continue;
        }
        if (ch == 13) break;
        if (ch == 8) {
            if (n > 0) {
                --n;
                CPrint("\b \b");
            }
            continue;
        }
        if (n < max_chars) {
            buffer[2 + n] = static_cast<char>(ch);
            ++n;
            CPrint("%c", static_cast<char>(ch));
        }
    }
    buffer[1] = static_cast<char>(n);
    buffer[2 + n] = '\0';
}

std::string_view LineText(std::span<const char> buffer) {
    if (buffer.size() < 3) return {};
    size_t count = std::min<size_t>(static_cast<unsigned char>(buffer[1]), buffer.size() - 3);
    return std::string_view(buffer.data() + 2, count);
}

bool ScanDecimal(std::string_view text, int* p_value) {
    auto is_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0;
    while (i < text.size() && is_space(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size() || !is_digit(text[i])) return false;
    constexpr int SATURATED = 1000000000;
    int magnitude = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) {
        magnitude = std::min(SATURATED, magnitude * 10 + (text[i] - '0'));
    }
    *p_value = negative ? -magnitude : magnitude;
    return true;
}
