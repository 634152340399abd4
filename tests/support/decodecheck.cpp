// Test-only check of the input decoder's contract over a byte stream.
#include "decodecheck.h"

#include <cstdio>

namespace {

// A key longer than this has only some of its prefixes checked.
constexpr int PREFIXES_CHECKED = 64;
// The decoder cuts a sequence still open after this many bytes wherever the
// bytes end; only shorter prefixes must wait for the rest.
constexpr int LONGEST_WAIT = 128;

std::string Where(std::span<const uint8_t> bytes, size_t offset) {
    std::string out = "at byte " + std::to_string(offset) + " of";
    char hex[4];
    for (size_t i = 0; i < bytes.size() && i < offset + 16; ++i) {
        std::snprintf(hex, sizeof hex, " %02x", bytes[i]);
        out += hex;
    }
    return out + ": ";
}

bool Same(const DECODED& a, const DECODED& b) {
    return a.status == b.status && a.consumed == b.consumed && (a.status != DECODE_KEY || a.key == b.key);
}

// The decision on the whole stream must already be the decision on the bytes
// it consumed, and no shorter part of them may be decided at all: otherwise
// the key would depend on where a read happened to end.
std::string CheckChunking(std::span<const uint8_t> rest, const DECODED& decided, bool waited,
                          const DECODER_PROFILE& profile) {
    int k = decided.consumed;
    int step = k <= PREFIXES_CHECKED ? 1 : k / PREFIXES_CHECKED;
    for (int j = 1; j < k && j <= LONGEST_WAIT; j += step) {
        if (DecodeKey(rest.first(static_cast<size_t>(j)), false, profile).status != DECODE_PARTIAL) {
            return "the first " + std::to_string(j) + " of " + std::to_string(k) + " bytes already decide\n";
        }
    }
    DECODED alone = DecodeKey(rest.first(static_cast<size_t>(k)), waited, profile);
    if (k <= LONGEST_WAIT && alone.status != DECODE_PARTIAL && !Same(alone, decided)) {
        return "the " + std::to_string(k) + " bytes alone decode otherwise\n";
    }
    return "";
}

std::string CheckStep(std::span<const uint8_t> rest, const DECODER_PROFILE& profile, DECODED& decided) {
    DECODED waiting = DecodeKey(rest, false, profile);
    if (waiting.status == DECODE_NONE) return "NONE for bytes\n";
    if (waiting.status == DECODE_PARTIAL && waiting.consumed != 0) return "PARTIAL consumed bytes\n";
    bool waited = waiting.status == DECODE_PARTIAL;
    decided = waited ? DecodeKey(rest, true, profile) : waiting;
    if (decided.status != DECODE_KEY && decided.status != DECODE_DROPPED) {
        return "status " + std::to_string(decided.status) + (waited ? " after the wait\n" : "\n");
    }
    if (decided.consumed < 1 || static_cast<size_t>(decided.consumed) > rest.size()) {
        return "consumed " + std::to_string(decided.consumed) + " of " + std::to_string(rest.size()) + " bytes\n";
    }
    if (decided.status == DECODE_KEY && !IsValidKey(decided.key)) {
        return "invalid key ch=" + std::to_string(decided.key.ch) + " scan=" + std::to_string(decided.key.scan) +
               " shift=" + std::to_string(decided.key.shift) + " make=" + std::to_string(decided.key.make) + "\n";
    }
    return CheckChunking(rest, decided, waited, profile);
}

}  // namespace

bool IsValidKey(const PC_KEY& key) {
    if ((key.shift & ~(SHIFT_LEFT | SHIFT_CTRL | SHIFT_ALT)) != 0) return false;
    if (key.ch == 0) return key.scan != 0 && key.make == key.scan;
    if (key.scan != 0) return false;
    return key.make == 0 || (key.ch == 13 && (key.make == MAKE_ENTER || key.make == MAKE_M));
}

std::string CheckDecoding(std::span<const uint8_t> bytes, const DECODER_PROFILE& profile,
                          std::vector<PC_KEY>* keys) {
    size_t offset = 0;
    while (offset < bytes.size()) {
        std::span<const uint8_t> rest = bytes.subspan(offset);
        DECODED decided{};
        std::string failure = CheckStep(rest, profile, decided);
        if (!failure.empty()) return Where(bytes, offset) + failure;
        if (keys != nullptr && decided.status == DECODE_KEY) keys->push_back(decided.key);
        offset += static_cast<size_t>(decided.consumed);
    }
    return "";
}
