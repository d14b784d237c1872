// Shift-JIS text routines. Japanese texts are written as CP932 byte escapes;
// the trail bytes chosen on purpose collide with ASCII: ア is 0x83 0x41 ('A'),
// 表 is 0x95 0x5C ('\').
#include "engine/TextHelpers.h"

#include "engine/HostFailure.h"
#include "platform/Encoding.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <limits>
#include <string>
#include <vector>

using namespace velloc;

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

const std::string kNichi = "\x93\xFA"; // 日
const std::string kHon = "\x96\x7B";   // 本
const std::string kGo = "\x8C\xEA";    // 語
const std::string kNihongo = kNichi + kHon + kGo;
const std::string kA = "\x83\x41";     // ア (trail byte 'A')
const std::string kHyo = "\x95\x5C";   // 表 (trail byte '\')
const std::string kHiraA = "\x82\xA0"; // あ

// --- IsTrailByte ------------------------------------------------------------

struct TrailCase {
    std::string text;
    int64_t index;
    bool trail;
};

TEST(IsTrailByte, CountsLeadBytesBeforeThePosition) {
    const std::vector<TrailCase> cases = {
        {"a", 1, false},
        {kHiraA + kA, 1, false},
        {kHiraA + kA, 2, true},
        {kHiraA + kA, 3, false}, // first byte of a character after a double-byte one
        {kHiraA + kA, 4, true},  // second byte after another double-byte character
        {"a" + kA, 2, false},
        {"a" + kA, 3, true},
        // 0x83 is a lead byte and a valid trail byte: only the parity of the run decides.
        {"\x83\x83\x83\x83", 2, true},
        {"\x83\x83\x83\x83", 3, false},
        {"\x83\x83\x83\x83", 4, true},
        {"\x83", 1, false},     // lone lead byte
        {"\xB1\x41", 2, false}, // half-width katakana is a single byte
    };
    for (const auto& c : cases) EXPECT_EQ(IsTrailByte(c.text, c.index), c.trail) << "index " << c.index;
}

TEST(IsTrailByte, PositionOutsideTheTextFails) {
    const std::vector<std::pair<std::string, int64_t>> cases = {
        {"abc", 0}, {"abc", -1}, {"abc", 4}, {"", 1}, {"abc", kMax}, {"abc", kMin},
    };
    for (const auto& [text, index] : cases) {
        try {
            IsTrailByte(text, index);
            ADD_FAILURE() << "no failure for index " << index;
        } catch (const HostFailure& failure) {
            EXPECT_STREQ(failure.what(), "Illegal Index");
        }
    }
}

// --- CharLength / CharPos ---------------------------------------------------

TEST(CharLength, CountsCharacters) {
    EXPECT_EQ(CharLength(""), 0);
    EXPECT_EQ(CharLength("abc"), 3);
    EXPECT_EQ(kNihongo.size(), 6u);
    EXPECT_EQ(CharLength(kNihongo), 3);
    EXPECT_EQ(CharLength("a" + kA + "\xB1" + "b"), 4);
    EXPECT_EQ(CharLength("ab\x83"), 3); // a lone lead byte at the end is one character
}

// Long runs of single-byte characters are counted eight at a time: a
// two-byte character (its second byte below 0x80 too), a half-width kana and
// a lone lead byte at every position of a longer text must count as one.
TEST(CharLength, CountsRunsOfSingleBytesAroundOtherCharacters) {
    for (const std::string& other : {kA, std::string("\x88\x9F"), std::string("\xB1")}) {
        for (size_t before = 0; before <= 20; ++before) {
            for (size_t after : {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{17}}) {
                const std::string s = std::string(before, 'x') + other + std::string(after, 'y');
                const int64_t characters = static_cast<int64_t>(before + 1 + after);
                EXPECT_EQ(CharLength(s), characters) << before << " " << after;
                EXPECT_EQ(CharLength(s + "\x83"), characters + 1) << before << " " << after;
            }
        }
    }
}

struct PosCase {
    std::string pattern;
    std::string text;
    int64_t expected;
};

TEST(CharPos, FindsOnlyAtCharacterBoundaries) {
    const std::vector<PosCase> cases = {
        {"bc", "abc", 2},
        {"c", "abc", 3},
        {"abcd", "abc", 0},
        {"", "abc", 0},
        {"a", "", 0},
        {kGo, kNihongo, 3},
        {kHon + kGo, kNihongo, 2},
        {"A", kA, 0},                  // 'A' only as a trail byte
        {"A", kA + "A", 2},            // skips the trail byte, finds the single 'A'
        {"\\", kHyo + "x\\", 3},       // character numbers, not byte positions
        {"A\x83", kA + "\x83\x42", 0}, // would start on a trail byte
        {"x", "\x83", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(CharPos(c.pattern, c.text), c.expected) << c.text;
}

// --- CharCopy / CharDelete --------------------------------------------------

struct CopyCase {
    std::string text;
    int64_t start;
    int64_t count;
    std::string expected;
};

TEST(CharCopy, CopiesWholeCharactersInRange) {
    const std::vector<CopyCase> cases = {
        {kNihongo, 2, 1, kHon},
        {kNihongo, 1, 0, ""},
        {kNihongo, 0, 2, kNichi}, // positions 0 and 1: only the first exists
        {kNihongo, -5, 7, kNichi},
        {kNihongo, -5, 6, ""},
        {kNihongo, 1, -3, ""},
        {kNihongo, 4, 1, ""},
        {kNihongo, 3, 5, kGo},
        {kNihongo, 2, kMax, kHon + kGo},
        {kNihongo, kMax, kMax, ""},
        {kNihongo, kMin, kMax, ""},
        {kNihongo, kMin, 1, ""},
        {"a" + kA + "b", 2, 1, kA},
        {"a" + kA + "b", 3, 1, "b"},
        {"ab\x83", 3, 1, "\x83"}, // incomplete trailing character
        {"", 1, 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CharCopy(c.text, c.start, c.count), c.expected)
            << "start " << c.start << " count " << c.count;
}

TEST(CharDelete, RemovesWholeCharacters) {
    const std::vector<CopyCase> cases = {
        {kNihongo, 1, 100, ""},          {kNihongo, 2, 1, kNichi + kGo},
        {kNihongo, 0, 1, kHon + kGo}, // start below 1 counts as 1
        {kNihongo, kMin, 1, kHon + kGo}, {kNihongo, 4, 1, kNihongo},
        {kNihongo, kMax, 1, kNihongo},   {kNihongo, 2, 0, kNihongo},
        {kNihongo, 2, -1, kNihongo},     {kNihongo, 2, kMax, kNichi},
        {"a" + kA + "b", 2, 1, "ab"},    {"ab\x83", 3, 1, "ab"},
        {"ab\x83", 2, 2, "a"},           {"", 1, 1, ""},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        CharDelete(text, c.start, c.count);
        EXPECT_EQ(text, c.expected) << "start " << c.start << " count " << c.count;
    }
}

// --- BytePos ----------------------------------------------------------------

struct BytePosCase {
    std::string pattern;
    std::string text;
    int64_t start;
    int64_t expected;
};

TEST(BytePos, SearchesFromACharacterBoundary) {
    const std::vector<BytePosCase> cases = {
        {"a", "abca", 1, 1},
        {"a", "abca", 2, 4},
        {"a", "abca", 4, 4},
        {"a", "abca", 5, 0}, // beyond the end
        {"a", "abca", 0, 1},
        {"a", "abca", kMin, 1},
        {"a", "abca", kMax, 0},
        {"", "abc", 1, 0},
        {"a", "", 1, 0},
        {"abc", "ab", 1, 0},
        {"A", kA + "A", 1, 3},
        {"A", kA + "A", 2, 3},    // start on a trail byte
        {kHon, kNihongo, 2, 3},   // start inside 日 begins at 本
        {kNichi, kNihongo, 2, 0}, // ... so 日 itself is not found
        {"\\", kHyo + "\\", 1, 3},
        {"A\x83", kA + "\x83\x42", 1, 0},
        {"A\x83", "aA\x83\x42", 1, 2},
        {"\x83", "ab\x83", 3, 3}, // lone lead byte at the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(BytePos(c.pattern, c.text, c.start), c.expected) << c.text << " from " << c.start;
}

// --- ReplaceText / ReplaceNth / ReplaceLast ---------------------------------

struct ReplaceCase {
    std::string text;
    std::string oldText;
    std::string newText;
    int64_t n; // ReplaceText: nonzero = all
    std::string expected;
};

TEST(ReplaceText, ReplacesFirstOrEveryOccurrence) {
    const std::vector<ReplaceCase> cases = {
        {"aaa", "a", "aa", 1, "aaaaaa"}, // inserted text is never searched again
        {"aaa", "a", "aa", 0, "aaaa"},
        {"aab", "ab", "b", 1, "ab"}, // nor what it forms with the text before it
        {"abab", "ab", "ba", 1, "baba"},
        {"abc", "", "x", 1, "abc"},
        {"xyz", "q", "r", 1, "xyz"},
        {"", "a", "b", 1, ""},
        {kA + "A", "A", "b", 1, kA + "b"}, // the trail byte of ア stays
        {kNichi + kHon + kNichi + kHon, kHon, "", 1, kNichi + kNichi},
        {kNichi + kHon + kNichi + kHon, kHon, "-", 0, kNichi + "-" + kNichi + kHon},
        {kHyo + "\\" + kHyo, "\\", "/", 1, kHyo + "/" + kHyo},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceText(c.text, c.oldText, c.newText, c.n != 0), c.expected) << c.text;
}

TEST(ReplaceNth, ReplacesTheNthOccurrence) {
    const std::vector<ReplaceCase> cases = {
        {"a-a-a", "a", "X", 1, "X-a-a"},
        {"a-a-a", "a", "X", 2, "a-X-a"},
        {"a-a-a", "a", "X", 3, "a-a-X"},
        {"a-a-a", "a", "X", 0, "X-a-a"},
        {"a-a-a", "a", "X", kMin, "X-a-a"},
        {"a-a-a", "a", "X", 4, "a-a-a"},
        {"a-a-a", "a", "X", kMax, "a-a-a"},
        {"a-a-a", "", "X", 2, "a-a-a"},
        {"", "a", "X", 1, ""},
        {"aaaa", "aa", "X", 2, "aaX"},
        // Skipped occurrences are found by a plain byte search, which also sees
        // the trail byte of ア; the replacement itself lands on a boundary.
        {kA + "AA", "A", "X", 2, kA + "XA"},
        {"A" + kA, "A", "X", 2, "A" + kA},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceNth(c.text, c.oldText, c.newText, c.n), c.expected) << c.text << " n " << c.n;
}

TEST(ReplaceLast, ReplacesTheLastOccurrence) {
    const std::vector<ReplaceCase> cases = {
        {"a-a-a", "a", "X", 0, "a-a-X"},
        {"aaa", "aa", "X", 0, "Xa"}, // occurrences are counted without overlap
        {"abc", "x", "X", 0, "abc"},
        {"abc", "", "X", 0, "abc"},
        {"", "a", "X", 0, ""},
        {kNichi + kHon + kNichi + kHon, kNichi, "X", 0, kNichi + kHon + "X" + kHon},
        {kA + "A", "A", "X", 0, kA + "X"},
        // The only boundary occurrence is the first, but the plain count sees
        // two; the second is inside ア, so nothing is replaced.
        {"A" + kA, "A", "X", 0, "A" + kA},
    };
    for (const auto& c : cases) EXPECT_EQ(ReplaceLast(c.text, c.oldText, c.newText), c.expected) << c.text;
}

// --- Case mapping -----------------------------------------------------------

struct CaseCase {
    std::string text;
    std::string upper;
    std::string lower;
};

TEST(CaseMapping, MapsLettersAndNeverSplitsACharacter) {
    const std::vector<CaseCase> cases = {
        {"", "", ""},
        {"abcXYZ09!@[`{", "ABCXYZ09!@[`{", "abcxyz09!@[`{"},
        {"\x82\x60\x82\x79", "\x82\x60\x82\x79", "\x82\x81\x82\x9A"}, // Ａ Ｚ
        {"\x82\x81\x82\x9A", "\x82\x60\x82\x79", "\x82\x81\x82\x9A"}, // ａ ｚ
        {"\x83\x9F\x83\xB6", "\x83\x9F\x83\xB6", "\x83\xBF\x83\xD6"}, // Α Ω
        {"\x83\xBF\x83\xD6", "\x83\x9F\x83\xB6", "\x83\xBF\x83\xD6"}, // α ω
        {"\x84\x40\x84\x4E", "\x84\x40\x84\x4E", "\x84\x70\x84\x7E"}, // А Н
        {"\x84\x4F\x84\x60", "\x84\x4F\x84\x60", "\x84\x80\x84\x91"}, // О Я: lower case skips 0x847F
        {"\x84\x80\x84\x91", "\x84\x4F\x84\x60", "\x84\x80\x84\x91"}, // о я
        {"\x84\x46\x84\x76", "\x84\x46\x84\x46", "\x84\x76\x84\x76"}, // Ё ё
        {"a" + kA + "b", "A" + kA + "B", "a" + kA + "b"},             // trail 'A' stays
        {"\x83\x61", "\x83\x61", "\x83\x61"},                         // trail 'a' stays
        {"\x89\x61\x89\x41", "\x89\x61\x89\x41", "\x89\x61\x89\x41"}, // kanji with letter trails
        {"\x84\x7F\x82\x7A\x83\xB7", "\x84\x7F\x82\x7A\x83\xB7", "\x84\x7F\x82\x7A\x83\xB7"}, // gaps
        {"\x87\x54\xFA\x40", "\x87\x54\xFA\x40", "\x87\x54\xFA\x40"}, // Roman numerals are not letters here
        {"\xB1z", "\xB1Z", "\xB1z"},                                  // half-width katakana
        {"x\x82", "X\x82", "x\x82"},                                  // lone lead byte at the end
        {"\x82"
         "a",
         "\x82"
         "a",
         "\x82\x82"}, // 0x8261 is Ｂ: the pair maps, not the 'a'
    };
    std::string reused = "left over from an earlier call";
    for (const auto& c : cases) {
        EXPECT_EQ(UpperText(c.text), c.upper) << c.text;
        EXPECT_EQ(LowerText(c.text), c.lower) << c.text;
        LowerTextInto(c.text, reused);
        EXPECT_EQ(reused, c.lower) << c.text;
    }
}

TEST(CaseMapping, LowerTextIntoMayReadItsOwnBuffer) {
    std::string name = "Form1.Caption";
    LowerTextInto(std::string_view(name).substr(6), name);
    EXPECT_EQ(name, "caption");
}

// Every double-byte code of CP932 against the C library's Unicode case mapping:
// full-width Latin, Greek and Cyrillic letters must map as Unicode says, every
// other code must stay as it is.
TEST(CaseMapping, AgreesWithUnicodeOverAllDoubleByteCodes) {
    const std::string savedLocale = setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);

    auto decode = [](const std::string& utf8) -> wint_t {
        mbstate_t state{};
        wchar_t wc = 0;
        size_t used = mbrtowc(&wc, utf8.data(), utf8.size(), &state);
        return used == utf8.size() ? static_cast<wint_t>(wc) : WEOF;
    };
    auto encode = [](wint_t wc) {
        char buffer[8];
        mbstate_t state{};
        size_t used = wcrtomb(buffer, static_cast<wchar_t>(wc), &state);
        return Utf8ToCp932(std::string(buffer, used));
    };

    int mapped = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
            std::string expectUpper = code;
            std::string expectLower = code;
            wint_t wc = decode(Cp932ToUtf8(code));
            bool cased = wc != WEOF && ((wc >= 0xFF21 && wc <= 0xFF5A) || (wc >= 0x0391 && wc <= 0x03C9) ||
                                        (wc >= 0x0400 && wc <= 0x045F));
            if (cased) {
                if (towupper(wc) != wc) expectUpper = encode(towupper(wc));
                if (towlower(wc) != wc) expectLower = encode(towlower(wc));
            }
            EXPECT_EQ(UpperText(code), expectUpper) << std::hex << lead << trail;
            EXPECT_EQ(LowerText(code), expectLower) << std::hex << lead << trail;
            if (UpperText(code) != LowerText(code)) ++mapped;
        }
    }
    setlocale(LC_CTYPE, savedLocale.c_str());
    // 26 Latin, 24 Greek and 33 Cyrillic pairs, each counted once per case.
    EXPECT_EQ(mapped, 2 * (26 + 24 + 33));
}

// --- Codes, repetition, truth -----------------------------------------------

TEST(CharCode, ConvertsBetweenCharacterAndCode) {
    EXPECT_EQ(CharFromCode(0x82A0), kHiraA);
    EXPECT_EQ(CharFromCode(0x0041), std::string("\0A", 2));
    EXPECT_EQ(CharCode(kHiraA + "xyz"), 0x82A0);
    EXPECT_EQ(CharCode("A"), 0x4100); // missing second byte counts as 0
    EXPECT_EQ(CharCode(""), 0);
    EXPECT_EQ(CharCode(CharFromCode(0xFCFC)), 0xFCFC);
}

TEST(RepeatText, RepeatsOrGivesEmpty) {
    EXPECT_EQ(RepeatText("ab", 3), "ababab");
    EXPECT_EQ(RepeatText(kA, 2), kA + kA);
    EXPECT_EQ(RepeatText("xyz", 1), "xyz");
    EXPECT_EQ(RepeatText("ab", 0), "");
    EXPECT_EQ(RepeatText("ab", kMin), "");
    EXPECT_EQ(RepeatText("", kMax), "");
    EXPECT_EQ(RepeatText("abc", 1000).size(), 3000u);
    EXPECT_EQ(RepeatText("abc", 1000).substr(2997), "abc");
    // A result no string can hold is refused instead of overflowing the size.
    EXPECT_THROW(RepeatText("ab", kMax), std::length_error);
}

TEST(Truth, OnlyZeroAndEmptyAreFalse) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"0", false}, {"", false}, {"0.0", true}, {"00", true},
        {" 0", true}, {"1", true}, {"a", true},   {std::string("0\0", 2), true},
    };
    for (const auto& [text, truth] : cases) EXPECT_EQ(IsTrue(text), truth) << '"' << text << '"';
    EXPECT_STREQ(BoolText(true), "1");
    EXPECT_STREQ(BoolText(false), "0");
    EXPECT_TRUE(IsTrue(BoolText(true)));
    EXPECT_FALSE(IsTrue(BoolText(false)));
}

// --- Consistency over many small texts --------------------------------------

// Every text of up to four pieces drawn from bytes that are lead bytes, trail
// bytes or both, with extreme positions and counts: the routines must agree with
// one another and never step outside the text (run under AddressSanitizer).
TEST(TextHelpers, RoutinesAgreeOnAllSmallTexts) {
    const std::vector<std::string> pieces = {"a", "A", "\x83", "\x41\x83", "\xB1", "\\"};
    const std::vector<int64_t> numbers = {kMin, -1, 0, 1, 2, 3, 5, kMax};
    std::vector<std::string> texts = {""};
    for (size_t from = 0; from < texts.size() && texts.size() < 2000; ++from)
        if (texts[from].size() < 4)
            for (const auto& p : pieces) texts.push_back(texts[from] + p);

    for (const auto& s : texts) {
        const int64_t length = CharLength(s);
        ASSERT_EQ(CharCopy(s, 1, length), s);
        ASSERT_EQ(UpperText(LowerText(s)).size(), s.size());
        for (int64_t start : numbers) {
            for (int64_t count : numbers) {
                std::string deleted = s;
                CharDelete(deleted, start, count);
                if (count > 0 && start >= 1 && start <= 3 && count <= 5) {
                    ASSERT_EQ(CharCopy(s, 1, start - 1) + CharCopy(s, start, count) +
                                  CharCopy(s, start + count, kMax),
                              s);
                    ASSERT_EQ(deleted, CharCopy(s, 1, start - 1) + CharCopy(s, start + count, kMax));
                } else if (count <= 0 || start > length) {
                    ASSERT_EQ(deleted, s);
                }
                (void)RepeatText(s, count < 5 ? count : 5);
            }
        }
        for (const auto& p : texts) {
            if (p.size() > 2) continue;
            const int64_t charPos = CharPos(p, s);
            const int64_t bytePos = BytePos(p, s, 1);
            if (charPos == 0) {
                ASSERT_EQ(bytePos, 0) << s << " / " << p;
            } else {
                const int64_t offset = static_cast<int64_t>(CharCopy(s, 1, charPos - 1).size());
                ASSERT_EQ(bytePos, offset + 1) << s << " / " << p;
                ASSERT_EQ(s.compare(offset, p.size(), p), 0);
                ASSERT_FALSE(IsTrailByte(s, bytePos));
            }
            for (int64_t start : numbers) {
                const int64_t found = BytePos(p, s, start);
                if (found > 0) {
                    ASSERT_GE(found, start);
                    ASSERT_EQ(s.compare(found - 1, p.size(), p), 0);
                    ASSERT_FALSE(IsTrailByte(s, found));
                }
                (void)ReplaceNth(s, p, "xy", start);
            }
            const std::string replaced = ReplaceText(s, p, "", true);
            ASSERT_EQ(replaced == s, bytePos == 0) << s << " / " << p;
            (void)ReplaceLast(s, p, "z");
        }
    }
}

} // namespace

// The folded hash is FNV-1a over the lower-case text, whatever mix of ASCII
// runs (lowered eight bytes at a time) and double-byte characters it holds, so
// keys compared without regard to case hash alike.
TEST(FoldedHash, IsTheHashOfTheLowerCaseText) {
    auto fnv = [](const std::string& text) {
        uint64_t h = 1469598103934665603ULL;
        for (unsigned char c : text) h = (h ^ c) * 1099511628211ULL;
        return h;
    };
    // ASCII letters, the bytes next to "A"-"Z" and "a"-"z", double-byte
    // letters of both cases, a single-byte katakana, kanji (one whose second
    // byte is "A", which is no letter there).
    const std::vector<std::string> pieces = {"a",        "Z",        "q",        "7",        "=",
                                             " ",        "@",        "[",        "`",        "{",
                                             "\x7f",     "\x82\x60", "\x82\x81", "\x83\x9f", "\x83\xbf",
                                             "\x84\x40", "\x84\x70", "\xb1",     "\x88\x9f", "\x88\x41"};
    uint32_t seed = 99;
    auto next = [&]() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int round = 0; round < 4000; ++round) {
        std::string s;
        size_t count = next() % 24;
        for (size_t k = 0; k < count; ++k) s += pieces[next() % pieces.size()];
        if (next() % 8 == 0) s += "\x82"; // a lead byte with its second byte missing
        SCOPED_TRACE(s);
        std::string lower = LowerText(s), upper = UpperText(s);
        ASSERT_TRUE(FoldedEqual(s, upper));
        ASSERT_EQ(FoldedHash(s), fnv(lower));
        ASSERT_EQ(FoldedHash(s), FoldedHash(lower));
        ASSERT_EQ(FoldedHash(s), FoldedHash(upper));
    }
    EXPECT_EQ(FoldedHash("WordCount"), FoldedHash("wordcount"));
    EXPECT_NE(FoldedHash("wordcount"), FoldedHash("wordcounts"));
    EXPECT_NE(FoldedHash(""), FoldedHash("a"));
}

// The index takes the low bits of the hash: keys that differ in one byte
// anywhere must spread over them.
TEST(FoldedHash, LowBitsSpreadKeysThatDifferInOneByte) {
    for (std::string prefix : {"k", "a longer prefix "}) {
        std::vector<bool> seen(4096);
        size_t distinct = 0;
        for (int i = 0; i < 4096; ++i) {
            size_t slot = FoldedHash(prefix + std::to_string(i)) & 4095;
            if (!seen[slot]) ++distinct;
            seen[slot] = true;
        }
        // Random slots would fill about 63 % of them.
        EXPECT_GT(distinct, 2400u) << prefix;
    }
}

TEST(AllAscii, FindsAByteOfEightBitsAnywhere) {
    EXPECT_TRUE(AllAscii(""));
    EXPECT_TRUE(AllAscii("plain words and = signs"));
    for (size_t at = 0; at < 20; ++at) {
        std::string s(20, 'x');
        s[at] = '\x81';
        EXPECT_FALSE(AllAscii(s)) << at;
    }
}
