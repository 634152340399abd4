// Key repetition: shift-F6 asks for a count and a key and feeds the key back
// through the 15-key type-ahead buffer, re-issuing itself for long counts.
#include "keys/repeat.h"

#include <array>
#include <cstdio>

#include "platform/bios.h"
#include "platform/console.h"
#include "screen/status.h"
#include "platform/keyboard.h"
#include "number/state.h"

namespace {

constexpr int DEFAULT_COUNT = 8;
constexpr int MAX_COUNT = 99;
// Counts up to this many are written directly; the buffer holds 15 keys.
constexpr int DIRECT_COUNT = 15;
// Keys written per pass ahead of the chained shift-F6 when the count is larger.
constexpr int CHAINED_COUNT = 10;

// The count typed at the prompt, or 8 (with a notice) when it is missing or
// outside 1..99. The count is read as a "%d" scan reads it. 0 when Esc left
// the prompt (its row cleared) or input ended (the caller stops).
int ReadCount(std::array<char, 5>& repeat_str) {
    ShowMessage("How many times to repeat (1-99)? ");
    if (!LineInput(repeat_str)) {
        if (!InputEnded()) ClearMessage();
        return 0;
    }
    int repeat_num = 0;
    if (ScanDecimal(LineInputText(repeat_str), &repeat_num) && repeat_num >= 1 && repeat_num <= MAX_COUNT) {
        return repeat_num;
    }
    ShowMessage("%sUsing default (8). ", repeat_str[1] > 0 ? "Illegal value; " : "");
    return DEFAULT_COUNT;
}

void WriteKey(uint8_t main_byte, uint8_t aux_byte, int times) {
    for (int i = 0; i < times; ++i) CallKbwriteService(main_byte, aux_byte);
}

}  // namespace

void RepeatKey() {
    std::array<char, 5> repeat_str = {3, 0, 0, 0, 0};
    int repeat_num = ReadCount(repeat_str);
    if (repeat_num == 0) return;
    Print("     What key to repeat? ");
    const PC_KEY key = ReadPromptKey().key;
    if (InputEnded()) return;
    const uint8_t main_byte = key.ch;
    const uint8_t aux_byte = key.ch == 0 ? key.scan : 0;
    if (repeat_num <= DIRECT_COUNT) {
        WriteKey(main_byte, aux_byte, repeat_num);
        return;
    }
    // Ten keys, then the keystrokes of shift-F6 with the remaining count,
    // and one key more to answer that command's key prompt: 15 entries.
    WriteKey(main_byte, aux_byte, CHAINED_COUNT);
    CallKbwriteService(0, sF6);
    repeat_str = {};
    std::snprintf(repeat_str.data(), repeat_str.size(), "%d", repeat_num - CHAINED_COUNT);
    CallKbwriteService(static_cast<uint8_t>(repeat_str[0]), 0);
    CallKbwriteService(static_cast<uint8_t>(repeat_str[1]), 0);  // 0 for a single digit: ignored by the line input
    CallKbwriteService(ENTER_CHAR, 0);
    WriteKey(main_byte, aux_byte, 1);
}

void CallKbwriteService(uint8_t cl, uint8_t ch) {
    // A key that does not fit into a full buffer is lost.
    KbWrite(cl, ch);
}
