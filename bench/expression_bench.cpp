// Time to read and calculate long one-shot expressions: chains of "inv"
// without blanks ("invinv...4") of 10,000 and 40,000 inversions, in
// milliseconds per expression (the best of several rounds), and the ratio of
// the two, which is 4 where reading takes linear time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "expression.h"

namespace {

constexpr int ROUNDS = 7;

using CLOCK = std::chrono::steady_clock;

// Milliseconds to evaluate the chain of `count` inversions of 4, the best round.
double ChainMilliseconds(int count) {
    std::string chain;
    for (int i = 0; i < count; ++i) chain += "inv";
    chain += "4";
    const EVAL_OPTIONS options{UPPER, true};
    double best = 1e30;
    for (int round = 0; round < ROUNDS; ++round) {
        const auto start = CLOCK::now();
        const EVAL_RESULT result = Evaluate(chain, options);
        best = std::min(best, std::chrono::duration<double, std::milli>(CLOCK::now() - start).count());
        if (result.status != EVAL_OK) std::printf("the chain of %d gave: %s\n", count, result.text.c_str());
    }
    return best;
}

}  // namespace

int main() {
    const double short_chain = ChainMilliseconds(10000);
    const double long_chain = ChainMilliseconds(40000);
    std::printf("%-34s %10.3f ms\n", "inv chain, 10,000", short_chain);
    std::printf("%-34s %10.3f ms\n", "inv chain, 40,000", long_chain);
    std::printf("%-34s %10.2f\n", "40,000 over 10,000", long_chain / short_chain);
    return 0;
}
