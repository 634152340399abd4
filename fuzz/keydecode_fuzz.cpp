// libFuzzer target for the input decoder: decodes the input as the terminal
// backend does and aborts when a call breaks the decoder's contract (see
// tests/support/decodecheck.h), a key from inside a sequence, string or
// paste included. Built by fuzz/run.sh.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "decodecheck.h"

namespace {

long total_bytes = 0;
long total_keys = 0;

void ReportKeys() { std::fprintf(stderr, "bytes decoded: %ld, keys decoded: %ld\n", total_bytes, total_keys); }

}  // namespace

// The first byte chooses the profile; the rest is the terminal's input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool report_registered = std::atexit(ReportKeys) == 0;
    (void)report_registered;
    if (size == 0) return 0;
    DECODER_PROFILE profile{(data[0] & 1) != 0, static_cast<TERM_FAMILY>((data[0] >> 1) % FAMILY_COUNT)};
    std::vector<PC_KEY> keys;
    std::string failure = CheckDecoding(std::span<const uint8_t>(data + 1, size - 1), profile, &keys);
    total_bytes += static_cast<long>(size - 1);
    total_keys += static_cast<long>(keys.size());
    if (!failure.empty()) {
        std::fprintf(stderr, "decoder contract broken (utf8 %d, family %d) %s", profile.utf8, profile.family,
                     failure.c_str());
        std::abort();
    }
    return 0;
}
