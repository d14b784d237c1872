/*
 * Keeps one generator state for the whole process and uses it to XOR stream contents with a fixed
 * key and with generator bytes. TCipher's constructor re-seeds that state, so each CipherStream
 * call starts from the same sequence. Applying the transform twice to the same bytes therefore
 * restores them.
 */
#include "packaging/CipherUnit.h"

#include <algorithm>

#include "platform/Encoding.h"

namespace velloc {

namespace {

constexpr size_t kStateWords = 624;
constexpr size_t kShift = 397;

// Shared by every TCipher; only ever used from the main thread.
struct GeneratorState {
    uint32_t words[kStateWords] = {};
    // index starts at the end, so the first draw after seeding runs regenerate.
    size_t index = kStateWords;
};

GeneratorState& generator() {
    static GeneratorState state;
    return state;
}

void regenerate(GeneratorState& g) {
    for (size_t k = 0; k < kStateWords; ++k) {
        uint32_t y = (g.words[k] & 0x80000000u) | (g.words[(k + 1) % kStateWords] & 0x7FFFFFFFu);
        g.words[k] = g.words[(k + kShift) % kStateWords] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
    }
    g.index = 0;
}

} // namespace

void TMemoryStream::Write(std::string_view bytes) {
    // A position past the end is first filled up with zero bytes. Example: with data "abc" at
    // position 1, writing "XYZW" overwrites two bytes and appends two, giving "aXYZW" with
    // position 5.
    if (position > data.size()) data.resize(position);
    size_t overlap = std::min(bytes.size(), data.size() - position);
    data.replace(position, overlap, bytes.data(), overlap);
    data.append(bytes.data() + overlap, bytes.size() - overlap);
    position += bytes.size();
}

const std::string& ContainerKey() {
    return SJIS("#ねこ%みず＊?+++");
}

void SeedCipherGenerator(uint32_t seed) {
    GeneratorState& g = generator();
    // Only the low byte of each word feeds the next one; the product of a byte
    // and 69069 always fits in 32 bits.
    g.words[0] = seed & 0x7FFFFFFFu;
    for (size_t i = 1; i < kStateWords; ++i) g.words[i] = (g.words[i - 1] & 0xFFu) * 69069u;
    g.index = kStateWords;
}

uint32_t NextCipherOutput() {
    GeneratorState& g = generator();
    if (g.index >= kStateWords) regenerate(g);
    uint32_t y = g.words[g.index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

TCipher::TCipher() {
    SeedCipherGenerator(kCipherSeed);
}

void TCipher::Apply(std::string_view key) {
    position = 0;
    if (key.empty()) return;
    for (size_t i = 0; i < data.size(); ++i) {
        // Only the top 8 bits of each draw are used, and the key repeats. With a 16-byte key, byte
        // 17 uses key[1].
        uint8_t generatorByte = static_cast<uint8_t>(NextCipherOutput() >> 24);
        data[i] = static_cast<char>(static_cast<uint8_t>(data[i]) ^
                                    static_cast<uint8_t>(key[i % key.size()]) ^ generatorByte);
    }
}

void CipherStream(TMemoryStream& stream) {
    TCipher cipher;
    cipher.data = std::move(stream.data);
    cipher.Apply(ContainerKey());
    stream.data = std::move(cipher.data);
    stream.position = stream.data.size();
}

} // namespace velloc
