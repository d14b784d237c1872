// Extended-precision values for checking the quick 15-digit rounding and
// formatting against the exact ones: random values over the whole exponent
// range, values near and on halves of the 15th digit, powers of ten and their
// neighbours, decimal texts of 15 to 17 digits, quotients of small integers.
// Shared by the unit test and the long check program (tools/round-check).
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velloc::test {

static_assert(LDBL_MANT_DIG == 64, "the samples build x87 extended values from their bits");

// An extended value from its parts: sign, 15-bit biased exponent and the
// 64-bit mantissa (with its explicit leading bit).
inline long double ExtendedFromBits(bool negative, unsigned biased, uint64_t mantissa) {
    unsigned char bytes[sizeof(long double)] = {};
    uint16_t top = static_cast<uint16_t>((negative ? 0x8000 : 0) | (biased & 0x7fff));
    std::memcpy(bytes, &mantissa, 8);
    std::memcpy(bytes + 8, &top, 2);
    long double x;
    std::memcpy(&x, bytes, sizeof x);
    return x;
}

// The exact value of a decimal text, as the C library reads it.
inline long double DecimalValue(const char* text) {
    return std::strtold(text, nullptr);
}

// The exact halves of the 15th digit: decimals of 16 significant digits ending
// in 5 that an extended value holds exactly, with `integerDigits` digits
// before the point (from -6, i.e. 0.000000d..., to 19). `pick` chooses which.
inline long double ExactHalf(int integerDigits, uint64_t pick) {
    // value = digits * 10^(integerDigits - 16); for fewer than 16 integer
    // digits it is exact when 5^(16 - integerDigits) divides the digits.
    int n = 16 - integerDigits;
    if (n <= 0) {
        // 16 digits ending in 5, followed by -n zeros: a whole number below 10^19.
        uint64_t digits = 1000000000000000ULL + (pick % 899999999999999ULL) * 10 + 5;
        for (int i = 0; i < -n; ++i) digits *= 10;
        return static_cast<long double>(digits);
    }
    uint64_t five = 1;
    for (int i = 0; i < n; ++i) five *= 5;
    uint64_t low = (1000000000000000ULL + five - 1) / five, high = (10000000000000000ULL - 1) / five;
    uint64_t q = low + pick % (high - low + 1);
    if (q % 2 == 0) q = q + 1 <= high ? q + 1 : q - 1; // odd: the digits end in 5
    // digits / 10^n = q * 5^n / (2^n * 5^n) = q / 2^n, exact.
    return std::ldexp(static_cast<long double>(q), -n);
}

class NumberSamples {
  public:
    explicit NumberSamples(uint64_t seed) : state_(seed) {}

    uint64_t Bits() {
        // splitmix64
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int Below(int n) { return static_cast<int>(Bits() % static_cast<uint64_t>(n)); }

    // Any finite value: normal over every exponent, or subnormal.
    long double AnyFinite() {
        bool negative = Bits() & 1;
        if (Below(64) == 0) return ExtendedFromBits(negative, 0, Bits() >> (1 + Below(63)));
        return ExtendedFromBits(negative, 1 + static_cast<unsigned>(Below(0x7ffe)), Bits() | (1ULL << 63));
    }

    // A normal value with a binary exponent from -50 to 150 (the quick path's
    // range and a little beyond it on both sides).
    long double Common() {
        return ExtendedFromBits(Bits() & 1, static_cast<unsigned>(16383 - 50 + Below(201)),
                                Bits() | (1ULL << 63));
    }

    // A decimal of 15, 16 or 17 significant digits, read as the C library reads it.
    long double DecimalText(int exponentLow, int exponentHigh) {
        char text[64];
        int digits = 15 + Below(3);
        int pos = 0;
        if (Bits() & 1) text[pos++] = '-';
        text[pos++] = static_cast<char>('1' + Below(9));
        text[pos++] = '.';
        for (int i = 1; i < digits; ++i) text[pos++] = static_cast<char>('0' + Below(10));
        std::snprintf(text + pos, sizeof text - static_cast<size_t>(pos), "e%d",
                      exponentLow + Below(exponentHigh - exponentLow + 1));
        return DecimalValue(text);
    }

    // The nearest value to a half of the 15th digit, or one of its neighbours
    // a few units in the last place away.
    long double NearHalf(int exponentLow, int exponentHigh) {
        char text[64];
        int pos = 0;
        text[pos++] = static_cast<char>('1' + Below(9));
        text[pos++] = '.';
        for (int i = 1; i < 15; ++i) text[pos++] = static_cast<char>('0' + Below(10));
        text[pos++] = '5';
        if (Below(4) == 0) // a half followed by a far digit: just off the half in decimal
            text[pos++] = Bits() & 1 ? '1' : '9';
        std::snprintf(text + pos, sizeof text - static_cast<size_t>(pos), "e%d",
                      exponentLow + Below(exponentHigh - exponentLow + 1));
        long double x = DecimalValue(text);
        for (int steps = Below(7) - 3; steps != 0; steps += steps < 0 ? 1 : -1)
            x = std::nextafter(x, steps < 0 ? -LDBL_MAX : LDBL_MAX);
        return Bits() & 1 ? -x : x;
    }

    // A power of ten (as read from its text) or a neighbour of it.
    long double NearPowerOfTen(int exponentLow, int exponentHigh) {
        char text[32];
        std::snprintf(text, sizeof text, "1e%d", exponentLow + Below(exponentHigh - exponentLow + 1));
        long double x = DecimalValue(text);
        for (int steps = Below(5) - 2; steps != 0; steps += steps < 0 ? 1 : -1)
            x = std::nextafter(x, steps < 0 ? 0.0L : LDBL_MAX);
        return Bits() & 1 ? -x : x;
    }

    // What arithmetic gives: a quotient of small integers scaled by a power of ten.
    long double Quotient() {
        long double x =
            static_cast<long double>(1 + Bits() % 1000000) / static_cast<long double>(1 + Bits() % 999983);
        return x * std::pow(10.0L, Below(50) - 20) * (Bits() & 1 ? -1 : 1);
    }

    // A value of the kinds above in turn; the first two cover every exponent.
    long double Next() {
        switch (turn_++ % 8) {
        case 0:
            return AnyFinite();
        case 1:
            return Common();
        case 2:
            return Common();
        case 3:
            return DecimalText(-16, 44);
        case 4:
            return NearHalf(-16, 44);
        case 5:
            return Below(8) == 0 ? NearHalf(-4950, 4932) : NearHalf(-14, 42);
        case 6:
            return Below(8) == 0 ? NearPowerOfTen(-4950, 4932) : NearPowerOfTen(-16, 44);
        default:
            return Below(2) ? Quotient() : ExactHalf(Below(26) - 6, Bits());
        }
    }

  private:
    uint64_t state_;
    unsigned turn_ = 0;
};

} // namespace velloc::test
