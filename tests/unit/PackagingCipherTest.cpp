// The container cipher: the generator against the standard library's
// Mersenne Twister loaded with the same state words, the round trip, and the
// key stream every call starts from.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "packaging/CipherUnit.h"

using namespace velloc;

namespace {

// The state words after seeding, computed from the seeding rule directly.
std::mt19937 referenceGenerator(uint32_t seed) {
    uint32_t words[624];
    words[0] = seed & 0x7FFFFFFFu;
    for (int i = 1; i < 624; ++i) words[i] = (words[i - 1] % 256u) * 69069u;
    std::stringstream state;
    for (uint32_t w : words) state << w << ' ';
    state << 624; // the whole array is regenerated before the first draw
    std::mt19937 mt;
    state >> mt;
    return mt;
}

std::string patternBytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    return s;
}

// The i-th generator byte after seeding with the system's seed.
std::string generatorBytes(size_t n) {
    SeedCipherGenerator(kCipherSeed);
    std::string g(n, '\0');
    for (size_t i = 0; i < n; ++i) g[i] = static_cast<char>(NextCipherOutput() >> 24);
    return g;
}

} // namespace

TEST(CipherGenerator, MatchesTheMersenneTwisterFromTheSeededState) {
    for (uint32_t seed : {kCipherSeed, 0u, 0xFFFFFFFFu, 5489u}) {
        std::mt19937 reference = referenceGenerator(seed);
        SeedCipherGenerator(seed);
        // 1400 draws cross two regenerations of the 624 words.
        for (int i = 0; i < 1400; ++i)
            ASSERT_EQ(NextCipherOutput(), reference()) << "seed " << seed << " draw " << i;
    }
}

TEST(CipherGenerator, SeedingOnlyUsesTheLowByteOfEachWordAndDropsTheTopBit) {
    // Seeds that differ only in the top bit seed the same state.
    SeedCipherGenerator(0x80000123u);
    uint32_t withTopBit = NextCipherOutput();
    SeedCipherGenerator(0x00000123u);
    EXPECT_EQ(NextCipherOutput(), withTopBit);
}

TEST(ContainerKey, IsTheSixteenShiftJisBytes) {
    const std::string expected = "\x23\x82\xcb\x82\xb1\x25\x82\xdd\x82\xb8\x81\x96\x3f\x2b\x2b\x2b";
    EXPECT_EQ(ContainerKey(), expected);
}

TEST(CipherStream, RoundTripsAtEveryLength) {
    for (size_t n : {0u, 1u, 15u, 16u, 17u, 623u, 624u, 625u, 5000u}) {
        TMemoryStream stream;
        stream.data = patternBytes(n);
        CipherStream(stream);
        if (n >= 16) {
            EXPECT_NE(stream.data, patternBytes(n)) << n;
        }
        EXPECT_EQ(stream.position, n);
        CipherStream(stream);
        EXPECT_EQ(stream.data, patternBytes(n)) << n;
        EXPECT_EQ(stream.position, n);
    }
}

TEST(CipherStream, EachByteIsXoredWithTheKeyAndTheGeneratorFromTheSeed) {
    const size_t n = 700;
    std::string g = generatorBytes(n);
    TMemoryStream zeros;
    zeros.data.assign(n, '\0');
    CipherStream(zeros);
    const std::string& key = ContainerKey();
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(static_cast<uint8_t>(zeros.data[i]), static_cast<uint8_t>(key[i % 16] ^ g[i])) << i;
    // Bytes 1 and 17 share a key byte but not their generator byte.
    EXPECT_NE(g[0], g[16]);
    EXPECT_NE(zeros.data[0], zeros.data[16]);
}

TEST(CipherStream, StartsFromTheSeedWhateverHappenedBeforeOrWhereThePositionWas) {
    TMemoryStream first;
    first.data = patternBytes(100);
    CipherStream(first);

    // Leave the generator somewhere else and the position in the middle.
    for (int i = 0; i < 1000; ++i) NextCipherOutput();
    TMemoryStream second;
    second.data = patternBytes(100);
    second.position = 42;
    CipherStream(second);
    EXPECT_EQ(second.data, first.data);
}

TEST(CipherStream, AnEmptyStreamStaysEmptyAndDrawsNothing) {
    SeedCipherGenerator(kCipherSeed);
    uint32_t firstDraw = NextCipherOutput();
    TMemoryStream empty;
    CipherStream(empty);
    EXPECT_TRUE(empty.data.empty());
    EXPECT_EQ(empty.position, 0u);
    // CipherStream re-seeded and drew nothing: the next draw is the first one.
    EXPECT_EQ(NextCipherOutput(), firstDraw);
}

TEST(TCipher, ApplyWithAnyKeyRoundTripsWhenReseededAndResetsThePosition) {
    std::string plain = patternBytes(50);
    std::string once;
    {
        TCipher cipher;
        cipher.data = plain;
        cipher.position = 50;
        cipher.Apply("k3y");
        EXPECT_EQ(cipher.position, 0u);
        once = cipher.data;
    }
    std::string g = generatorBytes(50);
    for (size_t i = 0; i < 50; ++i)
        ASSERT_EQ(static_cast<uint8_t>(once[i]), static_cast<uint8_t>(plain[i] ^ "k3y"[i % 3] ^ g[i])) << i;
    TCipher again;
    again.data = once;
    again.Apply("k3y");
    EXPECT_EQ(again.data, plain);
}
