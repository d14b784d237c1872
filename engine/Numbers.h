// The number rules of the language: which texts read as numbers, how results
// are formatted (15 significant digits, general format) and how a number is
// converted to an integer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velloc {

// Arithmetic is done in extended precision (64-bit mantissa).
using Number = long double;

// A number: optional spaces, optional sign, digits with an optional "." and
// fraction (a lone "." reads as 0), optional exponent, optional spaces, nothing
// else. Only the space character counts as blank: CR, LF and TAB never do.
bool ReadNumber(std::string_view text, Number& out);
// The same, also telling whether the text is a plain integer of up to 18
// digits (then `whole` holds it exactly).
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

inline bool NumberRoundTrips(Number n) {
    return n < 1e15L && n > -1e15L && n == static_cast<Number>(NearestInt64(n));
}

// The value that the 15-digit text of x reads back as, without making the
// text; false when only the text itself can tell (then format and read it).
// Quick and exact where it answers: values with a binary exponent from -43 to
// 136 (about 1.1E-13 to 1.7E41) that do not lie within a few ten-thousandths
// of a unit of the 15th digit from a half.
bool RoundToFifteenDigits(Number x, Number& rounded);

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
