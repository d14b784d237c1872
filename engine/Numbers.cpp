#include "engine/Numbers.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace velloc {

bool ReadNumber(std::string_view t, Number& out) {
    bool isWhole;
    int64_t whole;
    return ReadNumber(t, out, isWhole, whole);
}

bool ReadNumber(std::string_view t, Number& out, bool& isWhole, int64_t& wholeOut) {
    isWhole = false;
    size_t i = 0, n = t.size();
    while (i < n && t[i] == ' ') ++i;
    size_t start = i;
    bool negative = false;
    if (i < n && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    uint64_t whole = 0;
    int wholeDigits = 0;
    while (i < n && t[i] >= '0' && t[i] <= '9') {
        if (wholeDigits < 19) whole = whole * 10 + static_cast<uint64_t>(t[i] - '0');
        ++wholeDigits;
        ++i;
    }
    bool point = false;
    size_t fracDigits = 0;
    if (i < n && t[i] == '.') {
        point = true;
        ++i;
        while (i < n && t[i] >= '0' && t[i] <= '9') {
            ++fracDigits;
            ++i;
        }
    }
    if (wholeDigits == 0 && !point) return false;
    bool exponent = false;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (t[j] == '+' || t[j] == '-')) ++j;
        size_t expDigits = j;
        while (j < n && t[j] >= '0' && t[j] <= '9') ++j;
        if (j == expDigits) return false;
        exponent = true;
        i = j;
    }
    size_t end = i;
    while (i < n && t[i] == ' ') ++i;
    if (i != n) return false;
    // Fast path: a plain integer of up to 18 digits is exact.
    if (!point && !exponent && wholeDigits <= 18) {
        int64_t w = negative ? -static_cast<int64_t>(whole) : static_cast<int64_t>(whole);
        out = static_cast<Number>(w);
        isWhole = true;
        wholeOut = w;
        return true;
    }
    if (wholeDigits == 0 && fracDigits == 0 && !exponent) { // "." or "-."
        out = 0;
        return true;
    }
    // strtold wants a digit before the point of ".5" followed by an exponent.
    std::string buffer;
    buffer.reserve(end - start + 1);
    std::string_view digits = t.substr(start, end - start);
    if (wholeDigits == 0) {
        size_t dot = digits.find('.');
        buffer.append(digits.substr(0, dot));
        buffer.push_back('0');
        buffer.append(digits.substr(dot));
    } else {
        buffer.append(digits);
    }
    out = std::strtold(buffer.c_str(), nullptr);
    return true;
}

namespace {

constexpr Number kPow10[28] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
                               1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
                               1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

// 10^k for k from -27 to 27, each the nearest extended value (exact for k >= 0).
constexpr Number kScaleBy[55] = {
    1e-27L, 1e-26L, 1e-25L, 1e-24L, 1e-23L, 1e-22L, 1e-21L, 1e-20L, 1e-19L, 1e-18L, 1e-17L,
    1e-16L, 1e-15L, 1e-14L, 1e-13L, 1e-12L, 1e-11L, 1e-10L, 1e-9L,  1e-8L,  1e-7L,  1e-6L,
    1e-5L,  1e-4L,  1e-3L,  1e-2L,  1e-1L,  1e0L,   1e1L,   1e2L,   1e3L,   1e4L,   1e5L,
    1e6L,   1e7L,   1e8L,   1e9L,   1e10L,  1e11L,  1e12L,  1e13L,  1e14L,  1e15L,  1e16L,
    1e17L,  1e18L,  1e19L,  1e20L,  1e21L,  1e22L,  1e23L,  1e24L,  1e25L,  1e26L,  1e27L};

// floor(log10(2^e)) for the binary exponents below (exact for |e| < 1600).
constexpr int FloorLog10OfPow2(int e) {
    return static_cast<int>((static_cast<int64_t>(e) * 78913) >> 18);
}

// The binary exponents whose values the quick rounding takes: both candidate
// decimal exponents keep the scale 10^(14 - e10) within the exact table.
constexpr int kFirstBinary = -43, kLastBinary = 136;

// Per binary exponent b (values in [2^b, 2^(b+1))): the scale exponent for the
// lower candidate decimal exponent, and the nearest extended value to the
// power of ten from which on the next decimal exponent applies.
struct ScaleStep {
    Number threshold;
    int scale;
};

constexpr Number PowerOfTen(int k) {
    Number p = 1;
    for (int i = 0; i < (k < 0 ? -k : k); ++i) p *= 10;
    return k < 0 ? 1 / p : p;
}

struct ScaleTable {
    ScaleStep steps[kLastBinary - kFirstBinary + 1];
    constexpr ScaleTable() : steps() {
        for (int b = kFirstBinary; b <= kLastBinary; ++b) {
            int e10 = FloorLog10OfPow2(b);
            int next = e10 + 1;
            // 10^-n for n <= 27 from the rounded table; above 10^27 the power
            // is a product of exact factors rounded once more, which only
            // moves the threshold within an ulp (the range check catches it).
            Number threshold = next >= -27 && next <= 27 ? kScaleBy[next + 27] : PowerOfTen(next);
            steps[b - kFirstBinary] = {threshold, 14 - e10};
        }
    }
};
constexpr ScaleTable kScaleTable;

// The binary exponent of a finite non-zero x (x in [2^b, 2^(b+1))); a value
// far outside the table's range for zero, subnormals, infinities and NaN.
inline int BinaryExponent(Number x) {
#if LDBL_MANT_DIG == 64
    // x87 extended: 64-bit mantissa, then the sign and 15-bit biased exponent.
    uint16_t signAndExponent;
    std::memcpy(&signAndExponent, reinterpret_cast<const unsigned char*>(&x) + 8, sizeof signAndExponent);
    int biased = signAndExponent & 0x7fff;
    return biased == 0 || biased == 0x7fff ? INT_MIN : biased - 16383;
#else
    if (!std::isfinite(x) || x == 0) return INT_MIN;
    int e;
    std::frexp(x, &e);
    return e - 1;
#endif
}

// The 15 significant digits of |x| as a whole number r in [10^14, 10^15]
// (10^15 when the digits carry over into a new decade) with x close to
// r * 10^-scale. |x| is scaled by 10^scale with one rounding (the power is
// exact for a positive scale and within half an ulp otherwise), so the scaled
// value t < 2^50 is off by less than 1.5 ulp of t <= 1.5 * 2^-14 < 10^-4.
// Rounding t to the nearest whole number is then the correct rounding unless t
// lies within 2^-12 of a half; such values, and values outside the table's
// exponent range, answer false and are left to the exact path.
inline bool ScaledDigits(Number x, Number& r, int& scale) {
    unsigned slot = static_cast<unsigned>(BinaryExponent(x) - kFirstBinary);
    if (slot > static_cast<unsigned>(kLastBinary - kFirstBinary)) return false;
    const ScaleStep& step = kScaleTable.steps[slot];
    Number a = std::fabs(x);
    scale = step.scale - (a >= step.threshold ? 1 : 0);
    Number t = a * kScaleBy[scale + 27];
    // Adding and taking away 1.5 * 2^63 rounds t (below 2^62) to the nearest
    // whole number, ties to even, in the extended format's 64-bit mantissa.
    constexpr Number kRounder = 13835058055282163712.0L;
    r = (t + kRounder) - kRounder;
    Number rest = t - r; // exact: |rest| <= 1/2 and t has at most 17 fraction bits
    if (!(std::fabs(rest) < 0.5L - 0x1p-12L)) return false;
    return r >= 1e14L && r <= 1e15L;
}

// The 15 significant digits of |x| as an integer m in [10^14, 10^15) and the
// decimal exponent e of x rounded to them: |x| rounds to m * 10^(e-14).
bool FifteenDigits(Number x, int64_t& m, int& e) {
    Number r;
    int scale;
    if (!ScaledDigits(x, r, scale)) return false;
    m = NearestInt64(r); // r is a whole number
    e = 14 - scale;
    if (m == 1000000000000000LL) {
        m = 100000000000000LL;
        ++e;
    }
    return true;
}

void FormatDigits(bool negative, int64_t m, int exp10, std::string& out) {
    char digits[16];
    std::to_chars(digits, digits + 15, m); // m has exactly 15 digits
    int count = 15;
    while (count > 1 && digits[count - 1] == '0') --count;
    if (negative) out.push_back('-');
    if (exp10 >= -5 && exp10 < 15) {
        if (exp10 >= 0) {
            for (int k = 0; k <= exp10; ++k) out.push_back(k < count ? digits[k] : '0');
            if (count > exp10 + 1) {
                out.push_back('.');
                out.append(digits + exp10 + 1, static_cast<size_t>(count - exp10 - 1));
            }
        } else {
            out.append("0.");
            out.append(static_cast<size_t>(-exp10 - 1), '0');
            out.append(digits, static_cast<size_t>(count));
        }
    } else {
        out.push_back(digits[0]);
        if (count > 1) {
            out.push_back('.');
            out.append(digits + 1, static_cast<size_t>(count - 1));
        }
        out.push_back('E');
        char exponent[8];
        char* end = std::to_chars(exponent, exponent + sizeof exponent, exp10).ptr;
        out.append(exponent, static_cast<size_t>(end - exponent));
    }
}

// The 15 digits and the decimal exponent as the C library prints them: the
// exact rounding, for every finite non-zero value.
void PrintedDigits(Number v, int64_t& m, int& e) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14Le", v);
    // buf: [-]d.dddddddddddddde[+-]xx
    const char* p = buf;
    if (*p == '-') ++p;
    m = 0;
    int count = 0;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9' && count < 15) {
            m = m * 10 + (*p - '0');
            ++count;
        }
    }
    e = *p == 'e' ? std::atoi(p + 1) : 0;
}

// NaN, infinities and zero; false for every other value.
bool FormatSpecial(Number v, std::string& out) {
    if (std::isnan(v)) {
        out.append("NAN", 3);
        return true;
    }
    if (std::isinf(v)) {
        out.append(v < 0 ? "-INF" : "INF");
        return true;
    }
    if (v == 0) {
        out.push_back('0');
        return true;
    }
    return false;
}

} // namespace

bool RoundToFifteenDigits(Number x, Number& rounded) {
    Number r;
    int scale;
    if (!ScaledDigits(x, r, scale)) return false;
    // r and the power are exact, so one division or product rounds the
    // decimal value r * 10^-scale correctly, as reading its text does.
    Number v = scale >= 0 ? r / kPow10[scale] : r * kPow10[-scale];
    rounded = x < 0 ? -v : v;
    return true;
}

Number RoundToFifteenDigitsSlow(Number x) {
    if (!std::isfinite(x) || x == 0) return x;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14Le", x);
    return std::strtold(buf, nullptr);
}

void FormatNumberInto(Number v, std::string& out) {
    out.clear();
    if (FormatSpecial(v, out)) return;
    if (NumberRoundTrips(v)) {
        FormatIntegerInto(static_cast<int64_t>(v), out);
        return;
    }
    int64_t m;
    int e;
    if (!FifteenDigits(v, m, e)) PrintedDigits(v, m, e);
    FormatDigits(v < 0, m, e, out);
}

std::string FormatNumberSlow(Number v) {
    std::string out;
    if (FormatSpecial(v, out)) return out;
    int64_t m;
    int e;
    PrintedDigits(v, m, e);
    FormatDigits(v < 0, m, e, out);
    return out;
}

std::string FormatNumber(Number n) {
    std::string s;
    FormatNumberInto(n, s);
    return s;
}

int64_t NumberToInt64(Number n) {
    if (std::isnan(n)) return 0;
    if (n >= 9223372036854775807.0L) return std::numeric_limits<int64_t>::max();
    if (n <= -9223372036854775808.0L) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(n);
}

bool ReadInteger(std::string_view t, int64_t& out) {
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) {
        negative = t[i] == '-';
        ++i;
    }
    if (i == t.size()) return false;
    uint64_t v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        if (v > (std::numeric_limits<uint64_t>::max() - 9) / 10) return false;
        v = v * 10 + static_cast<uint64_t>(t[i] - '0');
    }
    if (negative) {
        if (v > 9223372036854775808ULL) return false;
        out = v == 9223372036854775808ULL ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(v);
    } else {
        if (v > 9223372036854775807ULL) return false;
        out = static_cast<int64_t>(v);
    }
    return true;
}

void FormatIntegerInto(int64_t v, std::string& out) {
    char buf[24];
    char* end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    out.assign(buf, static_cast<size_t>(end - buf));
}

std::string IntegerText(int64_t v) {
    std::string s;
    FormatIntegerInto(v, s);
    return s;
}

} // namespace velloc
