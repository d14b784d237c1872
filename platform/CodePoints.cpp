// The code-point table is built once from iconv's CP932 mapping: for every
// single byte and every lead/trail pair it holds the code point whose
// conversion back gives the same bytes, or the pair's private code point.
#include "platform/CodePoints.h"

#include <iconv.h>

namespace velloc {

namespace {

// The lead ranges hold 31 and 29 values, 60 in all, which is the number of rows in pairs_.
bool isLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

constexpr uint32_t kPrivateSingle = 0xF0000; // + byte
// A pair lands between 0x108140 and 0x10FCFF, still inside Unicode's 0x10FFFF limit; for example,
// lead 0x81 with trail 0x40 gives 0x108140.
constexpr uint32_t kPrivatePair = 0x100000;  // + lead * 256 + trail

class CodePointTable {
  public:
    // The function-local static builds the table once, on first use, and C++ makes that
    // construction thread-safe.
    static const CodePointTable& instance() {
        static const CodePointTable table;
        return table;
    }
    uint32_t single(unsigned char b) const { return single_[b]; }
    uint32_t pair(unsigned char lead, unsigned char trail) const {
        // The lead must be a lead byte, or the row index falls outside the 60 rows; each trail
        // byte is its own column.
        return pairs_[static_cast<size_t>(leadIndex(lead)) * 256 + trail];
    }
    // The Shift-JIS bytes of a code point, or "" when it has none.
    std::string encode(uint32_t cp) const {
        // The private ranges are checked before iconv, so a private code point gets back exactly
        // its original bytes: 0x108140 gives 0x81 0x40.
        if (cp < 0x80) return std::string(1, static_cast<char>(cp));
        if (cp >= kPrivatePair && cp < kPrivatePair + 0x10000) {
            return {static_cast<char>((cp - kPrivatePair) >> 8),
                    static_cast<char>((cp - kPrivatePair) & 0xFF)};
        }
        if (cp >= kPrivateSingle && cp < kPrivateSingle + 0x100)
            return std::string(1, static_cast<char>(cp - kPrivateSingle));
        return convertFromUnicode(cp);
    }

  private:
    // 0x81..0x9F map to rows 0..30 and 0xE0..0xFC to rows 31..59; 0xE0 lands on row 31.
    static int leadIndex(unsigned char lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31; }

    // When either iconv_open fails, roundTrip returns its fallback, so every non-ASCII byte or
    // pair gets its private code point.
    CodePointTable() {
        toUnicode_ = iconv_open("UTF-32LE", "CP932");
        fromUnicode_ = iconv_open("CP932", "UTF-32LE");
        for (int b = 0; b < 256; ++b) {
            char bytes[1] = {static_cast<char>(b)};
            single_[b] = b < 0x80 ? static_cast<uint32_t>(b) : roundTrip(bytes, 1, kPrivateSingle + b);
        }
        pairs_.resize(60 * 256);
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!isLeadByte(static_cast<unsigned char>(lead))) continue;
            // All 256 trail values are tried; one that forms no character fails the conversion and
            // keeps its private code point.
            for (int trail = 0; trail < 256; ++trail) {
                char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                pairs_[static_cast<size_t>(leadIndex(static_cast<unsigned char>(lead))) * 256 + trail] =
                    roundTrip(bytes, 2, kPrivatePair + static_cast<uint32_t>(lead * 256 + trail));
            }
        }
    }

    // The bytes must convert, all of them, into exactly one UTF-32 unit (4 of the 8 output bytes
    // used), not a surrogate, and that code point must convert back to the same bytes. Otherwise
    // the fallback is used, so of two codes that share one Unicode character only the code that
    // converts back keeps it.
    uint32_t roundTrip(const char* bytes, size_t length, uint32_t fallback) const {
        if (toUnicode_ == reinterpret_cast<iconv_t>(-1)) return fallback;
        // The descriptor is shared by every call, so its shift state is reset first.
        iconv(toUnicode_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(bytes);
        size_t inLeft = length;
        unsigned char out[8];
        char* dst = reinterpret_cast<char*>(out);
        size_t dstLeft = sizeof out;
        if (iconv(toUnicode_, &in, &inLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
            dstLeft != 4)
            return fallback;
        uint32_t cp = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<uint32_t>(out[3]) << 24);
        if (cp >= 0xD800 && cp <= 0xDFFF) return fallback;
        if (convertFromUnicode(cp) != std::string(bytes, length)) return fallback;
        return cp;
    }

    // An empty result, from a failed descriptor or a refused code point, is what encode reports as
    // having no Shift-JIS form.
    std::string convertFromUnicode(uint32_t cp) const {
        if (fromUnicode_ == reinterpret_cast<iconv_t>(-1)) return {};
        iconv(fromUnicode_, nullptr, nullptr, nullptr, nullptr);
        unsigned char unit[4] = {static_cast<unsigned char>(cp), static_cast<unsigned char>(cp >> 8),
                                 static_cast<unsigned char>(cp >> 16), static_cast<unsigned char>(cp >> 24)};
        char* in = reinterpret_cast<char*>(unit);
        size_t inLeft = 4;
        char out[8];
        char* dst = out;
        size_t dstLeft = sizeof out;
        if (iconv(fromUnicode_, &in, &inLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || inLeft != 0)
            return {};
        return std::string(out, sizeof out - dstLeft);
    }

    iconv_t toUnicode_;
    iconv_t fromUnicode_;
    uint32_t single_[256];
    std::vector<uint32_t> pairs_;
};

// Private pair code points need the four-byte form: 0x108140 becomes F4 88 85 80.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

CodePointText Cp932ToCodePoints(std::string_view sjis, bool withOffsets) {
    const CodePointTable& table = CodePointTable::instance();
    CodePointText c;
    c.utf8.reserve(sjis.size() + sjis.size() / 2);
    if (withOffsets) c.offsets.reserve(sjis.size() * 2 + 1);
    for (size_t i = 0; i < sjis.size();) {
        auto b = static_cast<unsigned char>(sjis[i]);
        uint32_t cp;
        size_t length = 1;
        if (b < 0x80) {
            cp = b;
        } else if (isLeadByte(b) && i + 1 < sjis.size()) {
            cp = table.pair(b, static_cast<unsigned char>(sjis[i + 1]));
            length = 2;
        } else {
            // A lone lead byte gets its private single code point directly.
            cp = isLeadByte(b) ? kPrivateSingle + b : table.single(b);
        }
        appendUtf8(c.utf8, cp);
        // Every UTF-8 byte of the character leads back to its first Shift-JIS byte.
        if (withOffsets) c.offsets.resize(c.utf8.size(), static_cast<uint32_t>(i));
        i += length;
    }
    // Example: "A" followed by the pair 0x81 0x40 that becomes a three-byte UTF-8 character gives
    // offsets 0,1,1,1 and then 3. The closing offset lets a position at the end of utf8 map to the
    // end of the Shift-JIS text.
    if (withOffsets) c.offsets.push_back(static_cast<uint32_t>(sjis.size()));
    return c;
}

std::string CodePointToCp932(uint32_t cp) {
    return CodePointTable::instance().encode(cp);
}

std::string CodePointsToCp932(std::string_view utf8, size_t* unconverted) {
    const CodePointTable& table = CodePointTable::instance();
    std::string out;
    out.reserve(utf8.size());
    size_t missing = 0;
    for (size_t i = 0; i < utf8.size();) {
        auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        // A continuation byte (0x80..0xBF) at this point gets length 0 and counts as malformed.
        size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
        bool wellFormed = length > 0 && i + length <= utf8.size();
        uint32_t cp = length == 4 ? (b & 0x07u) : length == 3 ? (b & 0x0Fu) : (b & 0x1Fu);
        // The loop stops at the first byte that is not a continuation byte; cp is then unused.
        for (size_t k = 1; wellFormed && k < length; ++k) {
            auto c = static_cast<unsigned char>(utf8[i + k]);
            if ((c & 0xC0) != 0x80) wellFormed = false;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        // Only the malformed lead byte is copied; each continuation byte after it is then met on
        // its own and copied as well.
        if (!wellFormed) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        std::string bytes = table.encode(cp);
        // A well-formed character with no Shift-JIS form becomes "?" and is counted.
        if (bytes.empty()) {
            out += '?';
            ++missing;
        } else {
            out += bytes;
        }
        i += length;
    }
    if (unconverted != nullptr) *unconverted = missing;
    return out;
}

} // namespace velloc
