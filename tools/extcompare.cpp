// The software extended type against the x87 hardware over many seeded
// rounds (scripts/extended-compare.sh): prints each operation's count of
// checks and mismatches, and the first mismatches.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "extcompare.h"

// Adds up the per-operation counts of one comparison run for a closing row and turns them into the
// exit status, 0 without mismatches and 1 with any. The same seed and rounds ask for the same
// comparison again.
int main(int argc, char** argv) {
    uint64_t rounds = 100000000;
    uint64_t seed = 1;
    // Options come in pairs: a last name without a value is ignored, as is an unknown pair. A
    // value that is not a number becomes 0.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::strtoull(argv[i + 1], nullptr, 10);
        if (std::strcmp(argv[i], "--seed") == 0) seed = std::strtoull(argv[i + 1], nullptr, 10);
    }
    if (!HardwareExtendedAvailable()) {
        std::printf("no x87 hardware on this machine to compare with\n");
        // Missing hardware is no mismatch, so the status is 0.
        return 0;
    }
    const EXT_REPORT report = CompareWithHardware(seed, rounds);
    uint64_t checked = 0, mismatched = 0;
    std::printf("%-20s %14s %12s\n", "operation", "checked", "mismatched");
    for (int op = 0; op < EXT_OPERATION_COUNT; ++op) {
        std::printf("%-20s %14" PRIu64 " %12" PRIu64 "\n", ExtOperationName(static_cast<EXT_OPERATION>(op)),
                    report.checked[op], report.mismatched[op]);
        checked += report.checked[op];
        mismatched += report.mismatched[op];
    }
    std::printf("%-20s %14" PRIu64 " %12" PRIu64 "   (%" PRIu64 " rounds, seed %" PRIu64 ")\n", "all", checked,
                mismatched, rounds, seed);
    std::fputs(report.first_mismatches.c_str(), stdout);
    return mismatched == 0 ? 0 : 1;
}
