// libFuzzer target for the whole program on the headless backend: the input
// bytes choose the keys (see tests/support/fuzzdriver.h); the run aborts at
// the first failed invariant and prints the keys that led to it, minimised.
// Built by fuzz/run.sh.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "fuzzdriver.h"

namespace {

// Each key takes at least one byte, so an input never chooses more keys.
constexpr long MAX_KEYS = 1 << 16;

long total_keys = 0;

void ReportKeys() { std::fprintf(stderr, "keys run: %ld\n", total_keys); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<PC_KEY> keys(2 * MAX_KEYS);  // room for the typed-ahead marks
    static bool report_registered = std::atexit(ReportKeys) == 0;
    (void)report_registered;
    BYTES_CHOOSER chooser(std::span<const uint8_t>(data, size));
    FUZZ_RESULT r = FuzzRun(chooser, FUZZ_OPTIONS{MAX_KEYS, keys, nullptr});
    total_keys += r.keys;
    if (r.failure.empty()) return 0;
    std::vector<PC_KEY> script(keys.begin(), keys.begin() + r.recorded);
    auto fails = [](std::span<const PC_KEY> k) { return !Replay(k).failure.empty(); };
    std::vector<PC_KEY> small = Minimise(script, fails, 5000);
    std::fprintf(stderr, "invariant failure after key %ld:\n%sminimal script: %s\n", r.keys, r.failure.c_str(),
                 KeysAsCode(small).c_str());
    std::abort();
}
