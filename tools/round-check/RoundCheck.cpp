// Checks the quick 15-digit rounding and formatting against the exact ones
// (the C library's printing and reading) on many values, and times both.
//   velloc_round_check [count [seed]]     count defaults to 100 000 000
// Prints the number of values checked, how many the quick path answered, and
// every disagreement (up to 20); exits with 1 when there was one.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Numbers.h"
#include "tests/unit/NumberSamples.h"

using namespace velloc;

namespace {

bool SameBits(Number a, Number b) {
    return std::memcmp(&a, &b, 10) == 0;
}

// The fastest of five rounds over the values (the machine is shared).
double NanosecondsPerCall(const std::vector<Number>& values, bool quick) {
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        auto start = std::chrono::steady_clock::now();
        Number sum = 0;
        for (Number x : values) {
            Number r = 0;
            if (quick) {
                if (RoundToFifteenDigits(x, r)) sum += r;
            } else {
                sum += RoundToFifteenDigitsSlow(x);
            }
        }
        std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        if (sum == 42) std::puts(""); // keeps the loop
        best = std::min(best, took.count() / static_cast<double>(values.size()));
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    uint64_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100000000ULL;
    uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261213ULL;
    test::NumberSamples samples(seed);
    uint64_t answered = 0, wrongValues = 0, wrongTexts = 0;
    std::string text;
    for (uint64_t i = 0; i < count; ++i) {
        Number x = samples.Next();
        Number quick;
        if (RoundToFifteenDigits(x, quick)) {
            ++answered;
            Number exact = RoundToFifteenDigitsSlow(x);
            if (!SameBits(quick, exact) && ++wrongValues <= 20)
                std::printf("value differs: %.21Le quick %.21Le exact %.21Le\n", x, quick, exact);
        }
        FormatNumberInto(x, text);
        if (text != FormatNumberSlow(x) && ++wrongTexts <= 20)
            std::printf("text differs: %.21Le quick %s exact %s\n", x, text.c_str(),
                        FormatNumberSlow(x).c_str());
        if ((i + 1) % 10000000 == 0) {
            std::printf("%" PRIu64 " checked\n", i + 1);
            std::fflush(stdout);
        }
    }
    std::printf("values checked: %" PRIu64 ", answered by the quick path: %" PRIu64 " (%.2f %%)\n", count,
                answered, count ? 100.0 * static_cast<double>(answered) / static_cast<double>(count) : 0.0);
    std::printf("rounded values that differ: %" PRIu64 ", texts that differ: %" PRIu64 "\n", wrongValues,
                wrongTexts);

    // Timing on values of the common range (quotients of small integers).
    std::vector<Number> values;
    test::NumberSamples timing(seed + 1);
    for (int i = 0; i < 1000000; ++i) values.push_back(timing.Quotient());
    double quickNs = NanosecondsPerCall(values, true);
    values.resize(20000);
    double slowNs = NanosecondsPerCall(values, false);
    std::printf("time per rounding: quick %.1f ns, exact %.1f ns\n", quickNs, slowNs);
    return wrongValues || wrongTexts ? 1 : 0;
}
