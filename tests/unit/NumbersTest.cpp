// The quick 15-digit rounding and formatting against the exact ones (the C
// library's printing and reading): on the cases at the edges of the quick
// path and on random values of every kind (tests/unit/NumberSamples.h).
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <utility>

#include "engine/Numbers.h"
#include "tests/unit/NumberSamples.h"

using namespace velloc;
using velloc::test::ExactHalf;

namespace {

std::string Shown(Number x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.21Le", x);
    return buf;
}

// Where the quick rounding answers it must give the exact value bit for bit,
// and the quick text must be the exact text; returns whether it answered.
bool AgreesWithExact(Number x) {
    Number quick = 0;
    bool answered = RoundToFifteenDigits(x, quick);
    if (answered) {
        Number exact = RoundToFifteenDigitsSlow(x);
        EXPECT_EQ(std::memcmp(&quick, &exact, 10), 0)
            << Shown(x) << " quick " << Shown(quick) << " exact " << Shown(exact);
    }
    EXPECT_EQ(FormatNumber(x), FormatNumberSlow(x)) << Shown(x);
    return answered;
}

} // namespace

TEST(FifteenDigits, TheExactReferenceRoundsAsTheTextReadsBack) {
    const std::pair<long double, const char*> cases[] = {
        {1.0L / 3, "0.333333333333333"},
        {2.0L / 3, "0.666666666666667"},
        {100000000000000.5L, "100000000000000"}, // a tie: to the even digit
        {100000000000001.5L, "100000000000002"},
        {-2.5e-7L, "-2.5E-7"},
        {999999999999999.5L, "1E15"},
        {LDBL_MAX, "1.18973149535723E4932"},
        {LDBL_TRUE_MIN, "3.64519953188247E-4951"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(FormatNumberSlow(value), text);
        Number back;
        ASSERT_TRUE(ReadNumber(text, back));
        EXPECT_EQ(RoundToFifteenDigitsSlow(value), back) << text;
    }
}

TEST(FifteenDigits, QuickRoundingLeavesExactHalvesToTheExactPath) {
    // Every decimal position of the half: 16 significant digits ending in 5
    // with -6 to 19 digits before the point, all held exactly.
    test::NumberSamples samples(7);
    for (int integerDigits = -6; integerDigits <= 19; ++integerDigits) {
        for (int i = 0; i < 50; ++i) {
            Number x = ExactHalf(integerDigits, samples.Bits());
            for (Number v : {x, -x}) {
                Number r;
                EXPECT_FALSE(RoundToFifteenDigits(v, r)) << Shown(v);
                AgreesWithExact(v);
                // One unit in the last place either side decides the rounding.
                AgreesWithExact(std::nextafter(v, LDBL_MAX));
                AgreesWithExact(std::nextafter(v, -LDBL_MAX));
            }
        }
    }
}

TEST(FifteenDigits, QuickRoundingAgreesAtTheEdges) {
    // Powers of ten over the whole range and their neighbours.
    for (int k = -4951; k <= 4932; ++k) {
        char text[16];
        std::snprintf(text, sizeof text, "1e%d", k);
        Number p = std::strtold(text, nullptr);
        Number v = p;
        for (int step = 0; step < 3; ++step) v = std::nextafter(v, 0.0L);
        for (int step = 0; step < 7; ++step, v = std::nextafter(v, LDBL_MAX)) {
            AgreesWithExact(v);
            AgreesWithExact(-v);
        }
    }
    // The largest and smallest magnitudes, subnormals, the binary edges of the
    // quick range, and values that round up into the next decade.
    const Number cases[] = {LDBL_MAX,
                            std::nextafter(LDBL_MAX, 0.0L),
                            LDBL_MIN,
                            std::nextafter(LDBL_MIN, 0.0L),
                            LDBL_TRUE_MIN,
                            LDBL_TRUE_MIN * 12345,
                            std::ldexp(1.0L, -43),
                            std::nextafter(std::ldexp(1.0L, -43), 0.0L),
                            std::ldexp(1.0L, 137),
                            std::nextafter(std::ldexp(1.0L, 137), 0.0L),
                            999999999999999.4L,
                            999999999999999.6L,
                            9.999999999999996e-5L,
                            0.1L + 0.2L,
                            1e15L + 7};
    for (Number x : cases) {
        AgreesWithExact(x);
        AgreesWithExact(-x);
    }
    // Zero, infinities and NaN are never answered by the quick path.
    for (Number x : {0.0L, -0.0L, HUGE_VALL, -HUGE_VALL, std::nanl("")}) {
        Number r;
        EXPECT_FALSE(RoundToFifteenDigits(x, r));
    }
    EXPECT_EQ(FormatNumber(std::nanl("")), "NAN");
    EXPECT_EQ(FormatNumber(-HUGE_VALL), "-INF");
}

TEST(FifteenDigits, QuickRoundingAgreesOnRandomValues) {
    // Random values of every kind; the long run is tools/round-check.
    test::NumberSamples samples(20261213);
    int answered = 0, common = 0, commonAnswered = 0;
    for (int i = 0; i < 300000; ++i) {
        answered += AgreesWithExact(samples.Next());
        if (HasFailure()) break;
        // What arithmetic gives inside the quick range is nearly always answered.
        Number c = samples.Quotient();
        if (std::fabs(c) > 1e-13L && std::fabs(c) < 1e41L) {
            ++common;
            commonAnswered += AgreesWithExact(c);
        }
    }
    EXPECT_GT(answered, 300000 / 3);
    EXPECT_GT(common, 100000);
    EXPECT_GT(commonAnswered, common - common / 100);
}

TEST(FifteenDigits, QuickRoundingAgreesAtEveryBinaryExponent) {
    // 2^b, its lower neighbour and the top of its binade, for every b of the
    // quick range and beyond its edges.
    for (int b = -50; b <= 150; ++b) {
        Number x = std::ldexp(1.0L, b);
        AgreesWithExact(x);
        AgreesWithExact(std::nextafter(x, 0.0L));
        AgreesWithExact(std::nextafter(2 * x, 0.0L));
    }
}
