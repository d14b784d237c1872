// Checks the quick 15-digit rounding, formatting and reading of numbers
// against the exact ones (the C library's printing and reading) on many
// values, and times the rounding both ways.
//   velloc_round_check [count [seed]]     count defaults to 100 000 000
// Prints the number of values checked, how many the quick path answered, and
// every disagreement (up to 20); exits with 1 when there was one.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <time.h>
#include <vector>

#include "engine/Numbers.h"
#include "tests/unit/NumberSamples.h"

using namespace velloc;

namespace {

bool SameBits(Number a, Number b) {
    return std::memcmp(&a, &b, 10) == 0;
}

double CpuNanoseconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// The fastest of five rounds of `passes` passes over the values, in processor
// time (the machine is shared). The values fit in the cache.
double NanosecondsPerCall(const std::vector<Number>& values, int passes, bool quick) {
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        double start = CpuNanoseconds();
        Number sum = 0;
        for (int pass = 0; pass < passes; ++pass) {
            for (Number x : values) {
                Number r = 0;
                if (quick) {
                    if (RoundToFifteenDigits(x, r)) sum += r;
                } else {
                    sum += RoundToFifteenDigitsSlow(x);
                }
            }
        }
        double took = CpuNanoseconds() - start;
        if (sum == 42) std::puts(""); // keeps the loop
        best = std::min(best, took / static_cast<double>(values.size() * static_cast<size_t>(passes)));
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    uint64_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100000000ULL;
    uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261213ULL;
    test::NumberSamples samples(seed);
    uint64_t answered = 0, wrongValues = 0, wrongTexts = 0, wrongReadings = 0;
    uint64_t inRange = 0, answeredInRange = 0; // binary exponents -43 to 136
    std::string text;
    for (uint64_t i = 0; i < count; ++i) {
        Number x = samples.Next();
        Number exact = RoundToFifteenDigitsSlow(x);
        Number quick;
        bool quickRange = std::fabs(x) >= 0x1p-43L && std::fabs(x) < 0x1p137L;
        inRange += quickRange;
        if (RoundToFifteenDigits(x, quick)) {
            ++answered;
            answeredInRange += quickRange;
            if (!SameBits(quick, exact) && ++wrongValues <= 20)
                std::printf("value differs: %.21Le quick %.21Le exact %.21Le\n", x, quick, exact);
        }
        FormatNumberInto(x, text);
        std::string exactText = FormatNumberSlow(x);
        if (text != exactText && ++wrongTexts <= 20)
            std::printf("text differs: %.21Le quick %s exact %s\n", x, text.c_str(), exactText.c_str());
        // The exact text reads back as the exact rounding ("-0" reads as 0).
        Number back = 0;
        bool read = ReadNumber(exactText, back);
        if (std::isfinite(x) && (!read || !(SameBits(back, exact) || (back == 0 && exact == 0))) &&
            ++wrongReadings <= 20)
            std::printf("reading differs: %s read as %.21Le\n", exactText.c_str(), back);
        if ((i + 1) % 10000000 == 0) {
            std::printf("%" PRIu64 " checked\n", i + 1);
            std::fflush(stdout);
        }
    }
    auto percent = [](uint64_t part, uint64_t whole) {
        return whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
    };
    std::printf("values checked: %" PRIu64 ", answered by the quick path: %" PRIu64 " (%.2f %%)\n", count,
                answered, percent(answered, count));
    std::printf("of them in the quick path's range: %" PRIu64 ", answered: %" PRIu64
                " (%.2f %%; the rest go to the "
                "exact path)\n",
                inRange, answeredInRange, percent(answeredInRange, inRange));
    std::printf("rounded values that differ: %" PRIu64 ", texts that differ: %" PRIu64
                ", readings that differ: %" PRIu64 "\n",
                wrongValues, wrongTexts, wrongReadings);

    // Timing: quotients of small integers scaled by powers of ten (a third of
    // them outside the quick range, in random order, so that branches are
    // mispredicted as often as they can be), and the same within the range.
    std::vector<Number> mixed, common;
    test::NumberSamples timing(seed + 1);
    while (common.size() < 8192) {
        Number x = timing.Quotient();
        if (mixed.size() < 8192) mixed.push_back(x);
        if (std::fabs(x) >= 1e-12L && std::fabs(x) < 1e40L) common.push_back(x);
    }
    double mixedNs = NanosecondsPerCall(mixed, 100, true);
    double commonNs = NanosecondsPerCall(common, 100, true);
    double slowNs = NanosecondsPerCall(mixed, 2, false);
    std::printf(
        "processor time per rounding: quick %.1f ns (mixed ranges), %.1f ns (within the range); exact "
        "%.1f ns\n",
        mixedNs, commonNs, slowNs);
    return wrongValues || wrongTexts || wrongReadings ? 1 : 0;
}
