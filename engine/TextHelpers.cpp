// Shift-JIS text routines. Positions are found by walking each text from its
// first byte: a lead byte and the byte after it form one character, every other
// byte is a character of its own. A lead byte at the very end of a text (its
// second byte missing) counts as one character of one byte.
#include "engine/TextHelpers.h"

#include "engine/HostFailure.h"
#include "platform/Encoding.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace velloc {

namespace {

// Width in bytes of the character that starts at byte offset `at` (0-based),
// cut short at the end of the text.
inline size_t charWidth(std::string_view s, size_t at) {
    return IsLeadByte(static_cast<unsigned char>(s[at])) && at + 1 < s.size() ? 2 : 1;
}

// Byte offset of the first character boundary at or after `minimum`, walking
// from `boundary`, which must itself be a character boundary. May return an
// offset past the end when the walk steps over a lead byte at the end.
inline size_t boundaryAtOrAfter(std::string_view s, size_t boundary, size_t minimum) {
    while (boundary < minimum) boundary += IsLeadByte(static_cast<unsigned char>(s[boundary])) ? 2 : 1;
    return boundary;
}

// First occurrence of `pattern` that starts at a character boundary at or after
// `from` (which must be a boundary); npos when there is none. Candidates come
// from a plain byte search; the walk then checks that the candidate is a
// boundary, so the text is walked once however many candidates are rejected.
size_t findAtBoundary(std::string_view pattern, std::string_view s, size_t from) {
    size_t boundary = from;
    while (boundary < s.size()) {
        size_t candidate = s.find(pattern, boundary);
        if (candidate == std::string_view::npos) return std::string_view::npos;
        boundary = boundaryAtOrAfter(s, boundary, candidate);
        if (boundary == candidate) return candidate;
        // The candidate began on the second byte of a character; the walk now
        // stands on the character after it.
    }
    return std::string_view::npos;
}

// Byte offset where character `number` (1-based, at least 1) starts; s.size()
// or more when the text has fewer characters.
size_t charStart(std::string_view s, int64_t number) {
    size_t at = 0;
    for (int64_t n = 1; n < number && at < s.size(); ++n) at += charWidth(s, at);
    return at;
}

// Case tables. Each maps the second byte of a double-byte letter to the second
// byte of its counterpart for one lead byte, or 0 for "unchanged".
//   0x82: full-width Latin   Ａ-Ｚ 0x8260-0x8279  <->  ａ-ｚ 0x8281-0x829A
//   0x83: Greek              Α-Ω  0x839F-0x83B6  <->  α-ω  0x83BF-0x83D6
//   0x84: Cyrillic           А-Я  0x8440-0x8460  <->  а-я  0x8470-0x8491
// The Cyrillic lower-case run skips 0x847F (no character there), so а-н are
// 0x8470-0x847E and о-я are 0x8480-0x8491; Ё/ё (0x8446/0x8476) stay in order.
struct CaseTables {
    std::array<unsigned char, 256> upperAscii{};
    std::array<unsigned char, 256> lowerAscii{};
    std::array<std::array<unsigned char, 256>, 3> upperTrail{}; // index: lead - 0x82
    std::array<std::array<unsigned char, 256>, 3> lowerTrail{};

    void pair(unsigned char lead, int upper, int lower) {
        upperTrail[lead - 0x82][lower] = static_cast<unsigned char>(upper);
        lowerTrail[lead - 0x82][upper] = static_cast<unsigned char>(lower);
    }

    CaseTables() {
        for (int c = 0; c < 256; ++c) {
            upperAscii[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            lowerAscii[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        for (int k = 0; k < 26; ++k) pair(0x82, 0x60 + k, 0x81 + k);
        for (int k = 0; k < 24; ++k) pair(0x83, 0x9F + k, 0xBF + k);
        for (int k = 0; k < 33; ++k) pair(0x84, 0x40 + k, k < 15 ? 0x70 + k : 0x80 + (k - 15));
    }
};

const CaseTables& caseTables() {
    static const CaseTables tables;
    return tables;
}

// Maps `text` (already holding a copy of the input) in place. Bytes that do not
// change are not written.
void mapCaseInPlace(std::string& text, bool upper) {
    const CaseTables& tables = caseTables();
    const auto& ascii = upper ? tables.upperAscii : tables.lowerAscii;
    const auto& trails = upper ? tables.upperTrail : tables.lowerTrail;
    auto* p = reinterpret_cast<unsigned char*>(text.data());
    const size_t size = text.size();
    size_t i = 0;
    while (i < size) {
        unsigned char c = p[i];
        if (c < 0x80) {
            p[i] = ascii[c];
            ++i;
        } else if (IsLeadByte(c)) {
            if (i + 1 >= size) break; // a lone lead byte at the end stays as it is
            if (c >= 0x82 && c <= 0x84) {
                unsigned char mapped = trails[c - 0x82][p[i + 1]];
                if (mapped != 0) p[i + 1] = mapped;
            }
            i += 2;
        } else {
            ++i; // half-width katakana and other single bytes have no case
        }
    }
}

} // namespace

bool IsTrailByte(std::string_view s, int64_t i) {
    if (i < 1 || i > static_cast<int64_t>(s.size())) throw HostFailure(SJIS("Illegal Index"));
    if (i == 1) return false;
    size_t leads = 0;
    for (size_t at = static_cast<size_t>(i) - 1; at > 0 && IsLeadByte(static_cast<unsigned char>(s[at - 1]));
         --at)
        ++leads;
    return leads % 2 == 1;
}

namespace {

// Walks from the character start at to the first character start at or past
// end, counting the characters passed into count; runs of single-byte
// characters go eight at a time.
void WalkCharacters(std::string_view s, size_t& at, size_t end, int64_t& count) {
    while (at < end) {
        if (at + 8 <= end) {
            uint64_t word;
            std::memcpy(&word, s.data() + at, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                at += 8;
                count += 8;
                continue;
            }
        }
        at += IsLeadByte(static_cast<unsigned char>(s[at])) ? 2 : 1;
        ++count;
    }
}

} // namespace

int64_t CharPos(std::string_view pattern, std::string_view s) {
    if (pattern.empty() || s.empty() || pattern.size() > s.size()) return 0;
    // Find candidates with a fast byte search, then walk the characters up to
    // each one to see whether it starts at a character boundary.
    size_t from = 0;
    size_t at = 0; // a character start, walked forward only
    int64_t number = 1;
    for (;;) {
        const void* hit = memmem(s.data() + from, s.size() - from, pattern.data(), pattern.size());
        if (!hit) return 0;
        size_t h = static_cast<size_t>(static_cast<const char*>(hit) - s.data());
        WalkCharacters(s, at, h, number);
        if (at == h) return number;
        from = h + 1;
    }
}

int64_t CharLength(std::string_view s) {
    int64_t count = 0;
    size_t at = 0;
    WalkCharacters(s, at, s.size(), count);
    return count;
}

std::string CharCopy(std::string_view s, int64_t start, int64_t count) {
    if (count <= 0) return {};
    // Characters start .. end-1 are copied; `end` saturates instead of overflowing.
    const int64_t end = start > 0 && count > std::numeric_limits<int64_t>::max() - start
                            ? std::numeric_limits<int64_t>::max()
                            : start + count;
    if (end <= 1) return {};
    const size_t from = charStart(s, start < 1 ? 1 : start);
    if (from >= s.size()) return {};
    size_t to = from;
    for (int64_t number = start < 1 ? 1 : start; number < end && to < s.size(); ++number)
        to += charWidth(s, to);
    return std::string(s.substr(from, to - from));
}

void CharDelete(std::string& s, int64_t start, int64_t count) {
    if (count <= 0) return;
    const size_t from = charStart(s, start < 1 ? 1 : start);
    if (from >= s.size()) return;
    size_t to = from;
    for (int64_t skipped = 0; skipped < count && to < s.size(); ++skipped)
        to += IsLeadByte(static_cast<unsigned char>(s[to])) ? 2 : 1;
    // A lead byte at the end steps past it: the range then runs to the end.
    s.erase(from, to >= s.size() ? std::string::npos : to - from);
}

int64_t BytePos(std::string_view pattern, std::string_view s, int64_t start) {
    // The comparison is bounded by the text, so the search itself cannot fail
    // and there is nothing to turn into the "error while searching" failure.
    if (pattern.empty() || s.empty() || start > static_cast<int64_t>(s.size())) return 0;
    const size_t from = boundaryAtOrAfter(s, 0, start > 1 ? static_cast<size_t>(start - 1) : 0);
    const size_t found = findAtBoundary(pattern, s, from);
    return found == std::string_view::npos ? 0 : static_cast<int64_t>(found) + 1;
}

std::string ReplaceText(std::string_view s, std::string_view oldText, std::string_view newText, bool all) {
    if (oldText.empty()) return std::string(s);
    std::string result;
    size_t copied = 0;   // bytes of s already in result
    size_t boundary = 0; // where the next search starts; always a character boundary of s
    while (boundary < s.size()) {
        size_t found = findAtBoundary(oldText, s, boundary);
        if (found == std::string_view::npos) break;
        result.append(s.substr(copied, found - copied));
        result.append(newText);
        copied = found + oldText.size();
        if (!all) break;
        // Continue behind the replaced text: the inserted text is never searched.
        boundary = boundaryAtOrAfter(s, found, copied);
    }
    result.append(s.substr(copied));
    return result;
}

std::string ReplaceNth(std::string_view s, std::string_view oldText, std::string_view newText, int64_t n) {
    if (oldText.empty()) return std::string(s);
    // Skip n-1 occurrences with a plain byte search, which does not look at
    // character boundaries.
    size_t kept = 0;
    for (int64_t skipped = 1; skipped < n; ++skipped) {
        size_t found = s.find(oldText, kept);
        if (found == std::string_view::npos) return std::string(s);
        kept = found + oldText.size();
    }
    // In the rest, character boundaries count from the end of the last skipped
    // occurrence.
    std::string_view rest = s.substr(kept);
    size_t found = findAtBoundary(oldText, rest, 0);
    if (found == std::string_view::npos) return std::string(s);
    std::string result;
    result.reserve(s.size() - oldText.size() + newText.size());
    result.append(s.substr(0, kept + found));
    result.append(newText);
    result.append(rest.substr(found + oldText.size()));
    return result;
}

std::string ReplaceLast(std::string_view s, std::string_view oldText, std::string_view newText) {
    if (oldText.empty()) return std::string(s);
    int64_t count = 0;
    for (size_t at = s.find(oldText); at != std::string_view::npos; at = s.find(oldText, at + oldText.size()))
        ++count;
    if (count == 0) return std::string(s);
    return ReplaceNth(s, oldText, newText, count);
}

std::string UpperText(std::string_view s) {
    std::string result(s);
    mapCaseInPlace(result, true);
    return result;
}

std::string LowerText(std::string_view s) {
    std::string result(s);
    mapCaseInPlace(result, false);
    return result;
}

namespace {
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

// Eight ASCII bytes (no high bit set) with A-Z made a-z: adding 0x3F sets a
// byte's high bit from "A" on, adding 0x25 from just past "Z" on, and no sum
// carries into the next byte.
inline uint64_t LowerAsciiWord(uint64_t w) {
    uint64_t upper = (w + 0x3F3F3F3F3F3F3F3FULL) & ~(w + 0x2525252525252525ULL) & kHighBits;
    return w | (upper >> 2);
}

// The bytes of a text shorter than eight as one word, the first byte lowest
// (overlapping loads put the same byte in the same place twice).
inline uint64_t ShortWord(const unsigned char* p, size_t size) {
    if (size >= 4) {
        uint32_t low, high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + size - 4, 4);
        return low | (static_cast<uint64_t>(high) << (8 * (size - 4)));
    }
    if (size == 0) return 0;
    return p[0] | (static_cast<uint64_t>(p[size / 2]) << (8 * (size / 2))) |
           (static_cast<uint64_t>(p[size - 1]) << (8 * (size - 1)));
}

constexpr uint64_t kFnvPrime = 1099511628211ULL;
} // namespace

uint64_t FoldedHash(std::string_view s) {
    // FNV-1a over the bytes of LowerText(s). Runs of ASCII bytes are lowered
    // eight at a time (the rest of the text as one word when it is all
    // ASCII), other characters one at a time. (Keys that differ in their last
    // bytes, as "k" and a counter make them, land near one another in the
    // index, which a hash that mixes better loses on large tables.)
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t size = s.size();
    uint64_t h = 1469598103934665603ULL;
    size_t i = 0;
    while (i < size) {
        size_t left = size - i;
        size_t n = left < 8 ? left : 8;
        uint64_t w;
        if (left >= 8) {
            std::memcpy(&w, p + i, 8);
        } else if (size >= 8) {
            // The last eight bytes, those already taken shifted out.
            std::memcpy(&w, p + size - 8, 8);
            w >>= 8 * (8 - left);
        } else {
            w = ShortWord(p + i, left);
        }
        if ((w & kHighBits) == 0) {
            w = LowerAsciiWord(w);
            // The n bytes, lowest first, without a loop to count them.
            switch (n) {
            case 8:
                h = (h ^ (w & 0xFF)) * kFnvPrime, w >>= 8;
                [[fallthrough]];
            case 7:
                h = (h ^ (w & 0xFF)) * kFnvPrime, w >>= 8;
                [[fallthrough]];
            case 6:
                h = (h ^ (w & 0xFF)) * kFnvPrime, w >>= 8;
                [[fallthrough]];
            case 5:
                h = (h ^ (w & 0xFF)) * kFnvPrime, w >>= 8;
                [[fallthrough]];
            case 4:
                h = (h ^ (w & 0xFF)) * kFnvPrime, w >>= 8;
                [[fallthrough]];
            case 3:
                h = (h ^ (w & 0xFF)) * kFnvPrime, w >>= 8;
                [[fallthrough]];
            case 2:
                h = (h ^ (w & 0xFF)) * kFnvPrime, w >>= 8;
                [[fallthrough]];
            default:
                h = (h ^ (w & 0xFF)) * kFnvPrime;
            }
            i += n;
            continue;
        }
        // One character.
        const CaseTables& tables = caseTables();
        unsigned char c = p[i];
        if (c < 0x80) {
            h = (h ^ tables.lowerAscii[c]) * kFnvPrime;
            ++i;
        } else if (IsLeadByte(c) && i + 1 < size) {
            unsigned char t = p[i + 1];
            if (c >= 0x82 && c <= 0x84) {
                unsigned char mapped = tables.lowerTrail[c - 0x82][t];
                if (mapped != 0) t = mapped;
            }
            h = (h ^ c) * kFnvPrime;
            h = (h ^ t) * kFnvPrime;
            i += 2;
        } else {
            h = (h ^ c) * kFnvPrime;
            ++i;
        }
    }
    return h;
}

bool AllAscii(std::string_view s) {
    const char* p = s.data();
    size_t size = s.size(), i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w & kHighBits) return false;
    }
    for (; i < size; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
    return true;
}

bool FoldedEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    std::string fa, fb;
    if (a == b) return true;
    LowerTextInto(a, fa);
    LowerTextInto(b, fb);
    return fa == fb;
}

void LowerTextInto(std::string_view s, std::string& out) {
    // assign() both clears `out` and copes with `s` viewing `out` itself.
    out.assign(s.data(), s.size());
    mapCaseInPlace(out, false);
}

std::string CharFromCode(uint16_t w) {
    std::string result(2, '\0');
    result[0] = static_cast<char>(w >> 8);
    result[1] = static_cast<char>(w & 0xFF);
    return result;
}

uint16_t CharCode(std::string_view s) {
    if (s.empty()) return 0;
    unsigned high = static_cast<unsigned char>(s[0]);
    unsigned low = s.size() > 1 ? static_cast<unsigned char>(s[1]) : 0;
    return static_cast<uint16_t>(high * 256 + low);
}

std::string RepeatText(std::string_view s, int64_t n) {
    if (n <= 0 || s.empty()) return {};
    std::string result;
    // A result larger than a string can hold fails the way std::string does
    // (std::length_error) instead of overflowing the size computation.
    if (static_cast<uint64_t>(n) > result.max_size() / s.size()) throw std::length_error("RepeatText");
    const size_t total = s.size() * static_cast<size_t>(n);
    result.reserve(total);
    result.append(s);
    while (result.size() < total) result.append(result, 0, std::min(result.size(), total - result.size()));
    return result;
}

std::string FormatMessage(std::string_view templ, std::initializer_list<std::string_view> args) {
    std::string out;
    auto next = args.begin();
    for (size_t i = 0; i < templ.size(); ++i) {
        // '%' is never the second byte of a double-byte character, so a plain
        // byte scan cannot misread one.
        if (templ[i] == '%' && i + 1 < templ.size() && (templ[i + 1] == 's' || templ[i + 1] == 'd') &&
            next != args.end()) {
            out.append(*next++);
            ++i;
        } else {
            out.push_back(templ[i]);
        }
    }
    return out;
}

std::string FileNamePart(std::string_view path) {
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        if (IsLeadByte(c) && i + 1 < path.size()) {
            ++i;
        } else if (c == '/' || c == '\\') {
            start = i + 1;
        }
    }
    return std::string(path.substr(start));
}

} // namespace velloc
