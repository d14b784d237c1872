#include "engine/Numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// The 15 significant digits of |x| as an integer m in [10^14, 10^15) with x
// close to m * 10^(e-14), computed in extended precision. The powers of ten
// used are exact and the scaled value is off by far less than 10^-3, so the
// rounding is the correct one unless the value lies that close to a half;
// those cases (and values out of the table's reach) answer false and are left
// to the exact formatter.
bool FifteenDigits(Number x, int64_t& m, int& e) {
    Number a = std::fabs(x);
    if (!(a > 0) || std::isinf(a)) return false;
    int exp2;
    std::frexp(a, &exp2);
    // floor((exp2 - 1) * log10(2)), without switching the rounding mode.
    Number scaled = (exp2 - 1) * 0.30102999566398119521L;
    int estimate = static_cast<int>(NearestInt64(scaled));
    if (static_cast<Number>(estimate) > scaled) --estimate;
    for (int attempt = 0; attempt < 3; ++attempt) {
        int k = 14 - estimate;
        if (k > 27 || k < -27) return false;
        Number t = k >= 0 ? a * kPow10[k] : a / kPow10[-k];
        // t lies below 10^16 here, so its floor is a 64-bit integer.
        int64_t nearest = NearestInt64(t);
        if (static_cast<Number>(nearest) > t) --nearest;
        Number whole = static_cast<Number>(nearest);
        Number fraction = t - whole;
        if (std::fabs(fraction - 0.5L) < 1e-3L) return false;
        Number r = fraction > 0.5L ? whole + 1 : whole;
        if (r >= 1e15L) {
            ++estimate;
            continue;
        }
        if (r < 1e14L) {
            --estimate;
            continue;
        }
        m = NearestInt64(r); // r is a whole number
        e = estimate;
        return true;
    }
    return false;
}

void FormatDigits(bool negative, int64_t m, int exp10, std::string& out) {
    char digits[16];
    int count = 15;
    for (int i = 14; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + m % 10);
        m /= 10;
    }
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
        out.append(std::to_string(exp10));
    }
}

} // namespace

bool RoundToFifteenDigits(Number x, Number& rounded) {
    int64_t m;
    int e;
    if (!FifteenDigits(x, m, e)) return false;
    int k = 14 - e;
    Number r = k >= 0 ? static_cast<Number>(m) / kPow10[k] : static_cast<Number>(m) * kPow10[-k];
    rounded = x < 0 ? -r : r;
    return true;
}

void FormatNumberInto(Number v, std::string& out) {
    out.clear();
    if (std::isnan(v)) {
        out.append("NAN", 3);
        return;
    }
    if (std::isinf(v)) {
        out.append(v < 0 ? "-INF" : "INF");
        return;
    }
    if (v == 0) {
        out.push_back('0');
        return;
    }
    if (NumberRoundTrips(v)) {
        FormatIntegerInto(static_cast<int64_t>(v), out);
        return;
    }
    int64_t m;
    int e;
    if (FifteenDigits(v, m, e)) {
        FormatDigits(v < 0, m, e, out);
        return;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14Le", v);
    // buf: [-]d.dddddddddddddde[+-]xx
    const char* p = buf;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    m = 0;
    int count = 0;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9' && count < 15) {
            m = m * 10 + (*p - '0');
            ++count;
        }
    }
    e = *p == 'e' ? std::atoi(p + 1) : 0;
    FormatDigits(negative, m, e, out);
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
    char* end = buf + sizeof buf;
    char* p = end;
    uint64_t u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    if (v < 0) *--p = '-';
    out.assign(p, static_cast<size_t>(end - p));
}

std::string IntegerText(int64_t v) {
    std::string s;
    FormatIntegerInto(v, s);
    return s;
}

} // namespace velloc
