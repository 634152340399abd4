// The Esc prefix rule: Escs and an s before a key make it a function key form.
#include "platform/escprefix.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

enum FKEY_FORM : int16_t { FORM_PLAIN, FORM_ALT, FORM_CTRL };

// The scan code of function key n (0 for F1) in a form; Shift without Ctrl
// or Alt has codes of its own, with them it is only in the shift state.
uint8_t FunctionScan(int n, FKEY_FORM form, bool shift) {
    if (form == FORM_ALT) return static_cast<uint8_t>(aF1 + n);
    if (form == FORM_CTRL) return static_cast<uint8_t>(cF1 + n);
    return static_cast<uint8_t>((shift ? sF1 : F1) + n);
}

// The scan code of a function key (alone or with Shift) under count Escs.
uint8_t PrefixedScan(uint8_t scan, int count) {
    int n = 0;
    if (scan >= F1 && scan <= F10) n = scan - F1;
    else if (scan >= sF1 && scan <= sF10) n = scan - sF1;  // the Shift bit stays in the shift state
    else return scan;
    return FunctionScan(n, count == 1 ? FORM_ALT : FORM_CTRL, false);
}

// The extended key under the prefix, or the function key a digit stands
// for; other keys are themselves. With the s, Shift is held.
PC_KEY Prefixed(PC_KEY key, int count, bool shift) {
    if (shift) key.shift |= SHIFT_LEFT;
    if (key.ch == 0) {
        key.scan = PrefixedScan(key.scan, count);
    } else if (key.ch >= '0' && key.ch <= '9') {
        int n = key.ch == '0' ? 9 : key.ch - '1';
        key.scan = FunctionScan(n, static_cast<FKEY_FORM>(count - 1), shift);
        key.ch = 0;
    }
    return key;
}

}  // namespace

PREFIXED ApplyEscPrefix(ESC_PREFIX& prefix, const TYPED_KEY& typed, int64_t now_ms) {
    int count = EscPrefixWaits(prefix, now_ms) ? prefix.count : 0;
    PC_KEY key = typed.key;
    if (count > 0 && typed.after_esc) {  // the terminal's ESC before the key is one more Esc
        count = std::min(count + 1, MAX_ESC_PREFIX);
        key = *typed.after_esc;
    }
    bool shift = count > 0 && prefix.shift;
    prefix = ESC_PREFIX{0, false, prefix.last_ms};
    if (key.ch == ESC_CHAR) {
        prefix = ESC_PREFIX{std::min(count + 1, MAX_ESC_PREFIX), shift, now_ms};
        return PREFIXED{true, key};
    }
    if (count > 0 && !shift && (key.ch == 's' || key.ch == 'S')) {
        prefix = ESC_PREFIX{count, true, now_ms};
        return PREFIXED{true, key};
    }
    if (count == 0) return PREFIXED{false, key};
    return PREFIXED{false, Prefixed(key, count, shift)};
}

bool EscPrefixWaits(const ESC_PREFIX& prefix, int64_t now_ms) {
    return prefix.count > 0 && now_ms < EscPrefixEndMs(prefix);
}

int64_t EscPrefixEndMs(const ESC_PREFIX& prefix) { return prefix.last_ms + ESC_PREFIX_MS + 1; }

std::string EscPrefixMessage(const ESC_PREFIX& prefix) {
    constexpr std::array<std::string_view, MAX_ESC_PREFIX> ESCS = {"Esc", "Esc Esc", "Esc Esc Esc"};
    constexpr std::array<std::string_view, MAX_ESC_PREFIX> FORM = {"", "Alt", "Ctrl"};
    const size_t n = static_cast<size_t>(std::clamp(prefix.count, 1, MAX_ESC_PREFIX) - 1);
    std::string keys(FORM[n]);
    if (prefix.shift) keys += keys.empty() ? "Shift" : "+Shift";
    std::string text = std::string(ESCS[n]) + (prefix.shift ? " s" : "") + ": a digit for ";
    text += keys.empty() ? "F1-F10" : keys + "-F1-F10";
    if (n + 1 < FORM.size()) text += ", Esc again for " + std::string(FORM[n + 1]);
    return text;
}

bool IsQuitKey(const PC_KEY& key) { return key.ch == 0 && key.scan == aF10; }
