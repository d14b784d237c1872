// The code cipher of packed-file containers: a byte-wise XOR of the data with
// a fixed key and with the top bytes of a Mersenne Twister generator that is
// re-seeded to one fixed seed before every entry, so enciphering twice gives
// the data back.
//
// TMemoryStream is the byte buffer with a position that the container code
// passes around; TCipher is such a stream that can transform itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velloc {

struct TMemoryStream {
    std::string data;
    size_t position = 0;

    size_t Size() const { return data.size(); }
    void Clear() {
        data.clear();
        position = 0;
    }
    // Writes at the position (overwriting, then growing) and moves past it.
    void Write(std::string_view bytes);
};

// The seed every program of the system uses for containers it writes and reads.
inline constexpr uint32_t kCipherSeed = 0x5EC0A7E5u;

// The container key: the 16 Shift-JIS bytes of "#ねこ%みず＊?+++".
const std::string& ContainerKey();

// The process-wide generator: seeding (with the system's own rule for the
// state words) and one tempered 32-bit output per draw.
void SeedCipherGenerator(uint32_t seed);
uint32_t NextCipherOutput();

class TCipher : public TMemoryStream {
  public:
    // Re-seeds the process-wide generator with kCipherSeed.
    TCipher();
    // XORs every byte with key[i mod key length] and the next generator byte;
    // the position goes to 0. An empty key leaves the content unchanged.
    void Apply(std::string_view key);
};

// Replaces the stream's content by its transform under the container key,
// always from the seeded generator state; the position ends at the end.
void CipherStream(TMemoryStream& stream);

} // namespace velloc
