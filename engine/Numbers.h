// The number rules of the language: which texts read as numbers, how results
// are formatted (15 significant digits, general format) and how a number is
// converted to an integer.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace velloc {

// Arithmetic is done in extended precision (64-bit mantissa).
using Number = long double;
static_assert(std::numeric_limits<Number>::digits == 64,
              "the quick rounding and reading below rely on a 64-bit mantissa");

// A number: optional spaces, optional sign, digits with an optional "." and
// fraction (a lone "." reads as 0), optional exponent, optional spaces, nothing
// else. Only the space character counts as blank: CR, LF and TAB never do.
bool ReadNumber(std::string_view text, Number& out);
// The same, also telling whether the text is a plain integer of up to 18
// digits (then `whole` holds it exactly). Texts of up to 19 significant digits
// with a power of ten up to 10^27 either way are read by one multiplication or
// division of exact values (the correct rounding); the rest by strtold.
bool ReadNumber(std::string_view text, Number& out, bool& isWhole, int64_t& whole);
inline bool IsNumber(std::string_view text) {
    Number n;
    return ReadNumber(text, n);
}

// General format with 15 significant digits: plain notation for at most 15
// digits before the point and magnitude at least 0.00001, otherwise the
// mantissa, "E" and the exponent ("1E20", "1.5E-7").
std::string FormatNumber(Number n);
void FormatNumberInto(Number n, std::string& out);

// True when FormatNumber(n) reads back as exactly n (small integers), so that a
// value may keep the number and produce its text later.
inline bool NumberRoundTrips(Number n);

// The nearest 64-bit integer to n (ties to even), for n within that range. On
// the x87 unit this is one store in the current rounding mode; a cast (which
// truncates) would switch the unit's control word twice, which is slow.
inline int64_t NearestInt64(Number n) {
#if defined(__x86_64__) || defined(__i386__)
    int64_t v;
    __asm__("fistpll %0" : "=m"(v) : "t"(n) : "st");
    return v;
#else
    return static_cast<int64_t>(__builtin_llrintl(n));
#endif
}

namespace quick {

// Adding and taking away 1.5 * 2^63 rounds a value below 2^62 in magnitude to
// the nearest whole number, ties to even, in the 64-bit mantissa; unlike
// NearestInt64 the value stays in the FPU (no store and load).
inline constexpr Number kRounder = 13835058055282163712.0L;

inline Number RoundToWhole(Number n) {
    return (n + kRounder) - kRounder;
}

} // namespace quick

inline bool NumberRoundTrips(Number n) {
    return n < 1e15L && n > -1e15L && n == quick::RoundToWhole(n);
}

// A result that is a whole number of at most 15 digits, which its text shows
// as it is: whole holds it, and n becomes it without a negative zero.
inline bool WholeResult(Number& n, int64_t& whole) {
    if (!NumberRoundTrips(n)) return false;
    if (n == 0) n = 0;
    whole = NearestInt64(n);
    return true;
}

namespace quick {

// The 15-digit rounding takes values with a binary exponent from -43 to 136
// (about 1.1E-13 to 1.7E41): for both decimal exponents such a value can have,
// the power of ten that scales it to 15 digits before the point is exact or
// the nearest extended value, and the power that scales back is exact.
inline constexpr int kFirstBinary = -43, kLastBinary = 136;

struct Decade {
    Number scaleBy; // 10^scale, the nearest extended value (exact for scale >= 0)
    Number back;    // 10^|scale|, exact
    int scale;
};

// Per binary exponent b (values in [2^b, 2^(b+1))): the decades of the two
// decimal exponents such values can have, the lower one first.
struct ScaleStep {
    Decade below, above;
};
struct ScaleTable {
    ScaleStep steps[kLastBinary - kFirstBinary + 1];
};
extern const ScaleTable kScaleTable;

// r: the whole number nearest to the scaled value t (below 2^50); false when
// t lies within 2^-12 of a half, where its error could decide the rounding.
inline bool ClearOfTie(Number t, Number& r) {
    r = RoundToWhole(t);
    Number rest = t - r; // exact: |rest| <= 1/2 and t has at most 17 fraction bits
    return std::fabs(rest) < 0.5L - 0x1p-12L;
}

// The 15 significant digits of a = |x| as a whole number r in [10^14, 10^15]
// (10^15 when they carry over into the next decade) with a close to
// r * 10^-scale; the decade used, or null when the exact path must answer.
// a is scaled by 10^scale with one rounding, and the power is exact or within
// half an ulp, so the scaled value t (checked to lie in [10^14, 10^15 + 1/2],
// below 2^50) is off by less than 1.5 ulp of t <= 1.5 * 2^-14 < 10^-4. Its
// nearest whole number is then the correct rounding unless t lies within
// 2^-12 of a half: those values, and those outside the table's range, go to
// the exact path. The step comes from the exponent of a as a double (one
// rounded up into the next binade only picks decades whose range check fails
// or that are also right); the higher decade is tried when the lower one
// gives more than 15 digits.
inline const Decade* ScaledDigits(Number a, Number& r) {
    if (!(a >= 0x1p-43L && a < 0x1p137L)) return nullptr; // also zero, NaN, infinities
    double d = static_cast<double>(a);
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    unsigned slot = static_cast<unsigned>(static_cast<int>(bits >> 52) - 1023 - kFirstBinary);
    if (slot > static_cast<unsigned>(kLastBinary - kFirstBinary)) return nullptr;
    const ScaleStep& step = kScaleTable.steps[slot];
    const Decade* decade = &step.below;
    Number t = a * decade->scaleBy;
    if (t > 1e15L) {
        decade = &step.above;
        t = a * decade->scaleBy;
    }
    if (!ClearOfTie(t, r)) return nullptr;
    if (!(t >= 1e14L && r <= 1e15L)) return nullptr;
    return decade;
}

// ScaledDigits with the decade tried first that guess names (the one the last
// result of the same place in a program used), updated to the decade used.
// Any decade of the table whose scaled value t passes the range check gives
// the right digits: scaleBy is exact or within half an ulp and back exact for
// every decade there, so t is off by less than 10^-4 as above, and a t just
// inside [10^14, 10^15] whose exact value lies just outside is a value whose
// 15 digits round to 10^14 or 10^15 in the neighbouring decade, the same
// number. A value in the guessed decade (a sum that grows slowly, the terms
// of a series) skips the exponent's table lookup, the longest part of the
// chain; any other value costs one product and the table.
inline const Decade* GuessedDigits(Number a, Number& r, const Decade*& guess) {
    const Decade* decade = guess;
    Number t = a * decade->scaleBy;
    if (!(t >= 1e14L && t <= 1e15L)) { // also zero, NaN and infinities
        decade = ScaledDigits(a, r);
        if (decade) guess = decade;
        return decade;
    }
    if (!ClearOfTie(t, r)) return nullptr;
    return decade;
}

// The decimal value r * 10^-scale (negated when negative) as reading its text
// gives it: r and the power are exact, so one division or product rounds it
// correctly.
inline Number Unscaled(Number r, const Decade& decade, bool negative) {
    Number v = decade.scale >= 0 ? r / decade.back : r * decade.back;
    return negative ? -v : v;
}

// A guess to start from: the decade of the values from 1 to 2.
inline const Decade* FirstGuess() {
    return &kScaleTable.steps[-kFirstBinary].below;
}

} // namespace quick

// The value that the 15-digit text of x reads back as, without making the
// text; false when only the text itself can tell (then format and read it).
// Quick and exact where it answers, which it does for all values of the
// table's range but those within a few ten-thousandths of a unit of the 15th
// digit from a half.
inline bool RoundToFifteenDigits(Number x, Number& rounded) {
    Number r;
    const quick::Decade* decade = quick::ScaledDigits(std::fabs(x), r);
    if (!decade) return false;
    rounded = quick::Unscaled(r, *decade, x < 0);
    return true;
}

// The same with the decade guessed (see quick::GuessedDigits).
inline bool RoundToFifteenDigits(Number x, Number& rounded, const quick::Decade*& guess) {
    Number r;
    const quick::Decade* decade = quick::GuessedDigits(std::fabs(x), r, guess);
    if (!decade) return false;
    rounded = quick::Unscaled(r, *decade, x < 0);
    return true;
}

// The references the quick paths are checked against: the 15 digits as the C
// library prints them, and the value it reads that text back as (x itself for
// zero, infinities and NaN). Slow (a formatting and a reading each).
std::string FormatNumberSlow(Number n);
Number RoundToFifteenDigitsSlow(Number x);

// Truncation toward zero; beyond the 64-bit range the nearest end of it; NaN 0.
int64_t NumberToInt64(Number n);

// A decimal integer: optional sign and digits, nothing else, within 64 bits.
bool ReadInteger(std::string_view text, int64_t& out);

std::string IntegerText(int64_t v);
void FormatIntegerInto(int64_t v, std::string& out);

} // namespace velloc
