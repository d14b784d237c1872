#include "engine/Numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace velloc {

namespace {

// 10^k for k from 0 to 27, all exact in the 64-bit mantissa.
constexpr Number kPow10[28] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
                               1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
                               1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

} // namespace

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
    // All digits of the whole part and the fraction, leading zeros aside, as
    // one integer while there are at most 19 of them.
    uint64_t digits = 0;
    int significant = 0;
    uint64_t whole = 0;
    int wholeDigits = 0;
    while (i < n && t[i] >= '0' && t[i] <= '9') {
        unsigned d = static_cast<unsigned>(t[i] - '0');
        if (wholeDigits < 19) whole = whole * 10 + d;
        if (significant > 0 || d != 0) {
            if (++significant <= 19) digits = digits * 10 + d;
        }
        ++wholeDigits;
        ++i;
    }
    bool point = false;
    int fracDigits = 0;
    int fracCounted = 0; // fraction digits inside `digits`
    if (i < n && t[i] == '.') {
        point = true;
        ++i;
        while (i < n && t[i] >= '0' && t[i] <= '9') {
            unsigned d = static_cast<unsigned>(t[i] - '0');
            if (significant > 0 || d != 0) ++significant;
            if (significant <= 19) {
                digits = digits * 10 + d;
                ++fracCounted;
            }
            ++fracDigits;
            ++i;
        }
    }
    if (wholeDigits == 0 && !point) return false;
    bool exponent = false;
    int64_t exponentValue = 0;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        size_t j = i + 1;
        bool exponentNegative = false;
        if (j < n && (t[j] == '+' || t[j] == '-')) {
            exponentNegative = t[j] == '-';
            ++j;
        }
        size_t expDigits = j;
        while (j < n && t[j] >= '0' && t[j] <= '9') {
            if (exponentValue < 1000000) exponentValue = exponentValue * 10 + (t[j] - '0');
            ++j;
        }
        if (j == expDigits) return false;
        if (exponentNegative) exponentValue = -exponentValue;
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
    // At most 19 significant digits, scaled by an exact power of ten: one
    // multiplication or division rounds the decimal value correctly, which
    // is what strtold gives.
    if (significant <= 19) {
        int64_t scale = exponentValue - fracCounted;
        if (scale >= -27 && scale <= 27) {
            Number v = static_cast<Number>(digits);
            v = scale >= 0 ? v * kPow10[scale] : v / kPow10[-scale];
            out = negative ? -v : v;
            return true;
        }
    }
    // strtold wants a digit before the point of ".5" followed by an exponent.
    std::string buffer;
    buffer.reserve(end - start + 1);
    std::string_view body = t.substr(start, end - start);
    if (wholeDigits == 0) {
        size_t dot = body.find('.');
        buffer.append(body.substr(0, dot));
        buffer.push_back('0');
        buffer.append(body.substr(dot));
    } else {
        buffer.append(body);
    }
    out = std::strtold(buffer.c_str(), nullptr);
    return true;
}

namespace {

// 10^k for k from -27 to 27, each the nearest extended value (exact for k >= 0).
constexpr Number kScaleBy[55] = {
    1e-27L, 1e-26L, 1e-25L, 1e-24L, 1e-23L, 1e-22L, 1e-21L, 1e-20L, 1e-19L, 1e-18L, 1e-17L,
    1e-16L, 1e-15L, 1e-14L, 1e-13L, 1e-12L, 1e-11L, 1e-10L, 1e-9L,  1e-8L,  1e-7L,  1e-6L,
    1e-5L,  1e-4L,  1e-3L,  1e-2L,  1e-1L,  1e0L,   1e1L,   1e2L,   1e3L,   1e4L,   1e5L,
    1e6L,   1e7L,   1e8L,   1e9L,   1e10L,  1e11L,  1e12L,  1e13L,  1e14L,  1e15L,  1e16L,
    1e17L,  1e18L,  1e19L,  1e20L,  1e21L,  1e22L,  1e23L,  1e24L,  1e25L,  1e26L,  1e27L};

// floor(log10(2^e)) for the binary exponents of the table (exact for |e| < 1600).
constexpr int FloorLog10OfPow2(int e) {
    return static_cast<int>((static_cast<int64_t>(e) * 78913) >> 18);
}

constexpr quick::Decade MakeDecade(int scale) {
    return {kScaleBy[scale + 27], kPow10[scale < 0 ? -scale : scale], scale};
}

constexpr quick::ScaleTable BuildScaleTable() {
    quick::ScaleTable table{};
    for (int b = quick::kFirstBinary; b <= quick::kLastBinary; ++b) {
        int e10 = FloorLog10OfPow2(b);
        table.steps[b - quick::kFirstBinary] = {MakeDecade(14 - e10), MakeDecade(13 - e10)};
    }
    return table;
}

} // namespace

constexpr quick::ScaleTable quick::kScaleTable = BuildScaleTable();

namespace {

// The 15 significant digits of |x| as an integer m in [10^14, 10^15) and the
// decimal exponent e of x rounded to them: |x| rounds to m * 10^(e-14).
bool FifteenDigits(Number x, int64_t& m, int& e) {
    Number r;
    const quick::Decade* decade = quick::ScaledDigits(std::fabs(x), r);
    if (!decade) return false;
    m = NearestInt64(r); // r is a whole number
    e = 14 - decade->scale;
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
        FormatIntegerInto(NearestInt64(v), out); // v is whole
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
    // The nearest integer, one step back toward zero when it lies beyond n:
    // a truncating cast would switch the x87 control word twice.
    int64_t r = NearestInt64(n);
    Number back = static_cast<Number>(r);
    if (n >= 0 ? back > n : back < n) r += n >= 0 ? -1 : 1;
    return r;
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
