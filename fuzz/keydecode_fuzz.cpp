// libFuzzer target for the input decoder: decodes the input as the terminal backend
// does and aborts when a call breaks the decoder's contract. Build with
// clang++ -std=c++20 -fsanitize=fuzzer,address,undefined -Isrc fuzz/keydecode_fuzz.cpp
//     src/platform/keydecode.cpp src/platform/cp437.cpp
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/keydecode.h"

namespace {

bool IsValidKey(const PC_KEY& key) {
    if (key.shift & ~(SHIFT_LEFT | SHIFT_CTRL | SHIFT_ALT)) return false;
    if (key.ch == 0) return key.scan != 0 && key.make == key.scan;
    if (key.scan != 0) return false;
    return key.make == 0 || (key.ch == 13 && (key.make == MAKE_ENTER || key.make == MAKE_M));
}

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

// The first byte chooses the profile; the rest is the terminal's input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    DECODER_PROFILE profile{(data[0] & 1) != 0, static_cast<int16_t>((data[0] >> 1) % 3)};
    std::span<const uint8_t> rest(data + 1, size - 1);
    while (!rest.empty()) {
        DECODED waiting = DecodeKey(rest, false, profile);
        Check(waiting.status != DECODE_NONE);
        Check(waiting.status == DECODE_PARTIAL ? waiting.consumed == 0 : waiting.consumed > 0);
        DECODED d = waiting.status == DECODE_PARTIAL ? DecodeKey(rest, true, profile) : waiting;
        Check(d.status == DECODE_KEY || d.status == DECODE_DROPPED);
        Check(d.consumed > 0 && static_cast<size_t>(d.consumed) <= rest.size());
        if (d.status == DECODE_KEY) Check(IsValidKey(d.key));
        rest = rest.subspan(d.consumed);
    }
    return 0;
}
