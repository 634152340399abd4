// The digit conversions against their reference versions over many seeded
// values (by default 100 million, on as many threads as asked): prints each
// conversion's checks and mismatches, and the first mismatches.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "convcompare.h"

int main(int argc, char** argv) {
    uint64_t values = 100000000;
    uint64_t seed = 1;
    uint64_t threads = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--values") == 0) values = std::strtoull(argv[i + 1], nullptr, 10);
        if (std::strcmp(argv[i], "--seed") == 0) seed = std::strtoull(argv[i + 1], nullptr, 10);
        if (std::strcmp(argv[i], "--threads") == 0) threads = std::max<uint64_t>(1, std::strtoull(argv[i + 1], nullptr, 10));
    }
    // Thread t checks its share of the values from seed + t.
    std::vector<CONV_REPORT> reports(threads);
    std::vector<std::thread> workers;
    for (uint64_t t = 0; t < threads; ++t) {
        const uint64_t share = values / threads + (t < values % threads ? 1 : 0);
        workers.emplace_back([&reports, t, seed, share] { reports[t] = CompareConversions(seed + t, share); });
    }
    for (std::thread& worker : workers) worker.join();
    uint64_t checked = 0, mismatched = 0;
    std::printf("%-20s %14s %12s\n", "conversion", "checked", "mismatched");
    for (int f = 0; f < CONV_FUNCTION_COUNT; ++f) {
        uint64_t f_checked = 0, f_mismatched = 0;
        for (const CONV_REPORT& report : reports) {
            f_checked += report.checked[f];
            f_mismatched += report.mismatched[f];
        }
        std::printf("%-20s %14" PRIu64 " %12" PRIu64 "\n", ConvFunctionName(static_cast<CONV_FUNCTION>(f)), f_checked, f_mismatched);
        checked += f_checked;
        mismatched += f_mismatched;
    }
    std::printf("%-20s %14" PRIu64 " %12" PRIu64 "   (%" PRIu64 " values, seed %" PRIu64 ", %" PRIu64 " threads)\n", "all",
                checked, mismatched, values, seed, threads);
    for (const CONV_REPORT& report : reports) std::fputs(report.first_mismatches.c_str(), stdout);
    return mismatched == 0 ? 0 : 1;
}
