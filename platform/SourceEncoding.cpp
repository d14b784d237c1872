#include "platform/SourceEncoding.h"

#include <cstdint>
#include <cstdio>

#include "platform/Encoding.h"

namespace velloc {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Length of the well-formed UTF-8 character at the front of text (overlong
// forms, surrogates and code points beyond U+10FFFF refused), or 0.
size_t Utf8CharLength(std::string_view text) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char b = byte(0);
    if (b < 0x80) return 1;
    size_t n;
    uint32_t cp;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3, cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4, cp = b & 0x07;
    } else {
        return 0;
    }
    if (text.size() < n) return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

} // namespace

bool LooksLikeUtf8Source(std::string_view raw) {
    if (raw.starts_with(kByteOrderMark)) return true;
    bool multiByte = false;
    for (size_t i = 0; i < raw.size();) {
        size_t n = Utf8CharLength(raw.substr(i));
        if (n == 0) return false;
        multiByte = multiByte || n > 1;
        i += n;
    }
    return multiByte;
}

DecodedSource DecodeSource(std::string_view raw) {
    DecodedSource out;
    if (!LooksLikeUtf8Source(raw)) {
        out.text = std::string(raw);
        return out;
    }
    out.wasUtf8 = true;
    if (raw.starts_with(kByteOrderMark)) raw.remove_prefix(kByteOrderMark.size());
    out.text.reserve(raw.size());
    int line = 1;
    size_t plain = 0; // start of the run of single-byte characters not yet copied
    for (size_t i = 0; i < raw.size();) {
        const unsigned char b = static_cast<unsigned char>(raw[i]);
        if (b == '\n' || (b == '\r' && (i + 1 >= raw.size() || raw[i + 1] != '\n'))) ++line;
        size_t n = Utf8CharLength(raw.substr(i));
        if (n <= 1) { // ASCII; after a byte-order mark invalid bytes pass as they are
            ++i;
            continue;
        }
        out.text.append(raw.substr(plain, i - plain));
        std::string_view character = raw.substr(i, n);
        std::string converted = Utf8ToCp932(character);
        // A character that converts never stays the same bytes: CP932 has no
        // lead byte in 0xC2-0xDF and no character longer than two bytes.
        if (converted == character && out.badLine == 0) {
            out.badLine = line;
            out.badCharacter = std::string(character);
            uint32_t cp = static_cast<unsigned char>(character[0]) & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
            for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(character[k]) & 0x3F);
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
            out.badCodePoint = code;
        }
        out.text.append(converted);
        i += n;
        plain = i;
    }
    out.text.append(raw.substr(plain));
    return out;
}

} // namespace velloc
