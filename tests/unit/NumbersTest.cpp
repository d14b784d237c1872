// The quick paths of the number rules against the exact ones: 15-digit
// rounding and formatting against the C library's printing and reading, the
// reading of decimal texts against strtold, the integer conversion against a
// cast; on the edge cases and on random values (tests/unit/NumberSamples.h).
#include <gtest/gtest.h>

#include <array>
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

bool SameBits(Number a, Number b) {
    return std::memcmp(&a, &b, 10) == 0;
}

// strtold on a number text (with the 0 it wants before a bare point).
Number LibraryReading(const std::string& text) {
    size_t p = text.find_first_of("0123456789.");
    if (p == std::string::npos || text[p] != '.') return std::strtold(text.c_str(), nullptr);
    std::string withZero(text, 0, p);
    withZero.push_back('0');
    withZero.append(text, p);
    return std::strtold(withZero.c_str(), nullptr);
}

// Where the quick rounding answers it must give the exact value bit for bit,
// and the quick text must be the exact text; returns whether it answered.
bool AgreesWithExact(Number x) {
    Number quick = 0;
    bool answered = RoundToFifteenDigits(x, quick);
    if (answered) {
        Number exact = RoundToFifteenDigitsSlow(x);
        EXPECT_TRUE(SameBits(quick, exact))
            << Shown(x) << " quick " << Shown(quick) << " exact " << Shown(exact);
    }
    EXPECT_EQ(FormatNumber(x), FormatNumberSlow(x)) << Shown(x);
    return answered;
}

// The decade of each scale from -27 to 27, for guesses (every scale is in
// the table, most of them twice).
const quick::Decade* DecadeOfScale(int scale) {
    static const auto decades = [] {
        std::array<const quick::Decade*, 55> found{};
        for (const quick::ScaleStep& step : quick::kScaleTable.steps)
            for (const quick::Decade* d : {&step.below, &step.above})
                found[static_cast<size_t>(d->scale + 27)] = d;
        return found;
    }();
    return scale < -27 || scale > 27 ? nullptr : decades[static_cast<size_t>(scale + 27)];
}

// The rounding with the decade of the given scale as the guess: where it
// answers it must give exact (the slow path's value) bit for bit, and the
// guess it leaves must answer again with the same value; returns whether it
// answered.
bool GuessedAgrees(Number x, int scale, Number exact) {
    const quick::Decade* guess = DecadeOfScale(scale);
    if (!guess) return false; // beyond the table's scales
    const quick::Decade* before = guess;
    Number r = 0;
    if (!RoundToFifteenDigits(x, r, guess)) {
        // Declined: a guess that failed its check is kept only when the table declines too.
        Number unused;
        EXPECT_TRUE(guess == before || RoundToFifteenDigits(x, unused)) << Shown(x);
        return false;
    }
    EXPECT_TRUE(SameBits(r, exact)) << Shown(x) << " guessing 10^" << scale << " gives " << Shown(r)
                                    << ", exact " << Shown(exact);
    Number again = 0;
    const quick::Decade* left = guess;
    EXPECT_TRUE(RoundToFifteenDigits(x, again, left) && SameBits(again, exact) && left == guess) << Shown(x);
    return true;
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

TEST(FifteenDigits, GuessedDecadeAgreesAtTheEdges) {
    // Powers of ten and their neighbours, every scale as the guess: the
    // neighbouring decades see a scaled value just inside or outside 10^14
    // and 10^15.
    int answered = 0;
    for (int k = -17; k <= 45; ++k) {
        char text[16];
        std::snprintf(text, sizeof text, "1e%d", k);
        Number v = std::strtold(text, nullptr);
        for (int step = 0; step < 3; ++step) v = std::nextafter(v, 0.0L);
        for (int step = 0; step < 7; ++step, v = std::nextafter(v, LDBL_MAX)) {
            for (Number x : {v, -v}) {
                Number exact = RoundToFifteenDigitsSlow(x);
                for (int scale = -27; scale <= 27; ++scale) answered += GuessedAgrees(x, scale, exact);
            }
        }
    }
    EXPECT_GT(answered, 1000);
    // Exact halves of the 15th digit are never answered, whatever the guess;
    // one unit in the last place either side decides the rounding.
    test::NumberSamples samples(8);
    for (int integerDigits = -6; integerDigits <= 19; ++integerDigits) {
        for (int i = 0; i < 20; ++i) {
            Number half = ExactHalf(integerDigits, samples.Bits());
            for (Number x : {half, -half}) {
                for (int scale = -27; scale <= 27; ++scale) {
                    const quick::Decade* guess = DecadeOfScale(scale);
                    Number r;
                    EXPECT_FALSE(RoundToFifteenDigits(x, r, guess)) << Shown(x);
                    for (Number near : {std::nextafter(x, LDBL_MAX), std::nextafter(x, -LDBL_MAX)})
                        GuessedAgrees(near, scale, RoundToFifteenDigitsSlow(near));
                }
            }
        }
    }
    // The ends of the table's range, and beyond them the values that only the
    // outermost decades (10^27 and 10^-27) scale into 15 digits; the largest
    // and smallest magnitudes.
    const Number cases[] = {std::ldexp(1.0L, -43),
                            std::nextafter(std::ldexp(1.0L, -43), 0.0L),
                            std::ldexp(1.0L, 137),
                            std::nextafter(std::ldexp(1.0L, 137), 0.0L),
                            1e-13L,
                            1.05e-13L,
                            std::nextafter(1e-13L, 0.0L),
                            1e42L,
                            9.87654321987654321e41L,
                            std::nextafter(1e42L, LDBL_MAX),
                            999999999999999.4L,
                            999999999999999.6L,
                            LDBL_MAX,
                            LDBL_MIN,
                            LDBL_TRUE_MIN};
    for (Number c : cases) {
        for (Number x : {c, -c}) {
            Number exact = RoundToFifteenDigitsSlow(x);
            for (int scale = -27; scale <= 27; ++scale) GuessedAgrees(x, scale, exact);
        }
    }
    EXPECT_TRUE(GuessedAgrees(1.05e-13L, 27, RoundToFifteenDigitsSlow(1.05e-13L)));
    EXPECT_TRUE(
        GuessedAgrees(-9.87654321987654321e41L, -27, RoundToFifteenDigitsSlow(-9.87654321987654321e41L)));
    // Zero, infinities and NaN: never answered, and the guess stays.
    for (Number x : {0.0L, -0.0L, HUGE_VALL, -HUGE_VALL, std::nanl("")}) {
        const quick::Decade* guess = DecadeOfScale(14);
        Number r;
        EXPECT_FALSE(RoundToFifteenDigits(x, r, guess));
        EXPECT_EQ(guess, DecadeOfScale(14));
    }
}

TEST(FifteenDigits, GuessedDecadeAgreesOnRandomValues) {
    // Millions of values, each with the decade it lies in, both neighbours
    // and a random decade as the guess (the slow path answers once per value;
    // a few seconds).
    test::NumberSamples samples(20261214);
    int answered = 0, inRange = 0;
    for (int i = 0; i < 2000000; ++i) {
        Number x = i % 2 ? samples.Next() : samples.Quotient();
        Number exact = RoundToFifteenDigitsSlow(x);
        Number digits;
        const quick::Decade* own = quick::ScaledDigits(std::fabs(x), digits);
        int scale = own ? own->scale : samples.Below(55) - 27;
        inRange += own != nullptr;
        for (int guess : {scale, scale - 1, scale + 1, samples.Below(55) - 27})
            answered += GuessedAgrees(x, guess, exact);
        if (HasFailure()) break;
    }
    EXPECT_GT(inRange, 1000000);
    EXPECT_GT(answered, inRange);
}

TEST(ReadNumber, DecimalTextsReadAsTheCLibraryReadsThem) {
    // Up to 19 significant digits with a power of ten up to 10^27 either way
    // are read by one multiplication or division; the rest by the C library.
    const char* texts[] = {"0.1",
                           "-0.1",
                           "0.3",
                           "1.5e-7",
                           "1.5E+7",
                           "+.25",
                           ".5e1",
                           "-0.0",
                           "0e5",
                           "-0e-5",
                           "1234567890123456789.5",
                           "123456789012345678.9",
                           "9999999999999999999e-27",
                           "9999999999999999999e27",
                           "1e27",
                           "1e28",
                           "1e-27",
                           "1e-28",
                           "1e-4951",
                           "1e4933",
                           "0.000000000000000000000000000001",
                           "1.0000000000000000000001",
                           "12345678901234567890.5",
                           "0.333333333333333",
                           "1.18973149535723E4932",
                           "3.64519953188247E-4951",
                           "1e0000000000000000000000005",
                           "5e-999999999999"};
    for (const char* text : texts) {
        Number n;
        ASSERT_TRUE(ReadNumber(text, n)) << text;
        EXPECT_TRUE(SameBits(n, LibraryReading(text))) << text << " read as " << Shown(n);
    }
    // Random texts: signs, leading and trailing zeros, 0 to 21 digits on
    // either side of the point, exponents of one to eight digits.
    test::NumberSamples samples(99);
    int decimals = 0;
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        if (samples.Below(3) == 0) text += samples.Below(2) ? "-" : "+";
        int wholeDigits = samples.Below(4) == 0 ? 0 : samples.Below(22);
        for (int k = 0; k < wholeDigits; ++k)
            text += static_cast<char>('0' + (samples.Below(5) ? samples.Below(10) : 0));
        text += '.';
        int fracDigits = samples.Below(22);
        for (int k = 0; k < fracDigits; ++k)
            text += static_cast<char>('0' + (samples.Below(5) ? samples.Below(10) : 0));
        if (samples.Below(3) == 0) {
            text += samples.Below(2) ? "e" : "E-";
            int expDigits = samples.Below(20) == 0 ? 8 : 1 + samples.Below(2);
            for (int k = 0; k < expDigits; ++k) text += static_cast<char>('0' + samples.Below(10));
        }
        if (wholeDigits == 0 && fracDigits == 0) continue; // "." reads as 0, unlike the C library
        Number n;
        ASSERT_TRUE(ReadNumber(text, n)) << text;
        ASSERT_TRUE(SameBits(n, LibraryReading(text))) << text << " read as " << Shown(n);
        ++decimals;
    }
    EXPECT_GT(decimals, 150000);
}

TEST(ReadNumber, FifteenDigitTextsReadBackAsTheExactRounding) {
    test::NumberSamples samples(5);
    for (int i = 0; i < 200000; ++i) {
        Number x = samples.Next();
        if (!std::isfinite(x)) continue;
        Number back;
        ASSERT_TRUE(ReadNumber(FormatNumber(x), back)) << Shown(x);
        Number exact = RoundToFifteenDigitsSlow(x);
        // The integer reading makes no negative zero ("-0" is never written).
        ASSERT_TRUE(SameBits(back, exact) || (back == 0 && exact == 0)) << Shown(x) << " " << FormatNumber(x);
    }
}

TEST(NumberToInt64, TruncatesTowardZeroLikeACast) {
    // Halves (where the nearest integer rounds to even), values just off
    // whole numbers, and the ends of the 64-bit range.
    const std::pair<long double, int64_t> cases[] = {
        {0.5L, 0},
        {-0.5L, 0},
        {1.5L, 1},
        {-1.5L, -1},
        {2.5L, 2},
        {-2.5L, -2},
        {0.9999999999999999999L, 0},
        {-0.9999999999999999999L, 0},
        {3.0L, 3},
        {-3.0L, -3},
        {std::nextafter(3.0L, 0.0L), 2},
        {std::nextafter(-3.0L, 0.0L), -2},
        {9223372036854775806.5L, 9223372036854775806LL},
        {-9223372036854775807.5L, -9223372036854775807LL},
        {9223372036854775807.0L, INT64_MAX},
        {-9223372036854775808.0L, INT64_MIN},
        {std::nanl(""), 0},
        {-HUGE_VALL, INT64_MIN},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(NumberToInt64(value), expected) << Shown(value);
    test::NumberSamples samples(3);
    for (int i = 0; i < 100000; ++i) {
        Number x = samples.Common() * (samples.Below(2) ? 1e-20L : 1);
        if (std::fabs(x) < 9e18L) {
            ASSERT_EQ(NumberToInt64(x), static_cast<int64_t>(x)) << Shown(x);
        }
    }
}
