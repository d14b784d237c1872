// CP932 <-> UTF-8 conversion and the terminal test. The UTF-8 side is written
// as ordinary literals (this file is UTF-8); the CP932 side as byte escapes.
#include "platform/Encoding.h"

#include <gtest/gtest.h>

#include <clocale>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace velloc;

namespace {

struct Pair {
    std::string utf8;
    std::string cp932;
};

struct Conversion {
    std::string input;
    std::string expected;
};

TEST(Encoding, ConvertsBothWays) {
    const std::vector<Pair> cases = {
        {"", ""},
        {"plain ASCII \\ ~ \t\r\n", "plain ASCII \\ ~ \t\r\n"},
        {"日本語", "\x93\xFA\x96\x7B\x8C\xEA"},
        {"ア", "\x83\x41"},
        {"表示", "\x95\x5C\x8E\xA6"},
        {"ｱｲｳ", "\xB1\xB2\xB3"}, // half-width katakana: one byte each
        {"～", "\x81\x60"},
        {"Ａｚ", "\x82\x60\x82\x9A"},
        {"a日b本c", "a\x93\xFA"
                    "b\x96\x7B"
                    "c"},
        {"Illegal Index", "Illegal Index"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932) << c.utf8;
        EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8) << c.utf8;
    }
}

TEST(Encoding, SjisMacroConvertsOnceAndKeepsTheText) {
    const std::string expected = "\x95\xB6\x8E\x9A\x97\xF1\x82\xCC\x8C\x9F\x8D\xF5\x92\x86\x82\xC9"
                                 "\x83\x47\x83\x89\x81\x5B\x81\x42";
    auto message = []() -> const std::string& { return SJIS("文字列の検索中にエラー。"); };
    EXPECT_EQ(message(), expected);
    EXPECT_EQ(&message(), &message()); // the same converted string on every call
}

TEST(Encoding, Cp932BytesThatDoNotConvertPassThrough) {
    const std::string hiraA = "\x82\xA0"; // あ
    const std::vector<Conversion> cases = {
        {"\x80", "\x80"},
        {"\xA0", "\xA0"},
        {"\xFD\xFE\xFF", "\xFD\xFE\xFF"},
        {hiraA + "\x80" + hiraA, "あ\x80あ"},
        {"a\x82\x7A"
         "b",
         "a\x82\x7A"
         "b"}, // unassigned double-byte code
        {"\xEB\xB1"
         "x",
         "\xEB\xB1"
         "x"}, // unassigned code whose trail would be ｱ alone
        {"\x82\x0A"
         "a",
         "\x82\x0A"
         "a"},              // lead byte without a valid trail byte
        {"a\x83", "a\x83"}, // lead byte cut off at the end
        {hiraA + "\x83", "あ\x83"},
    };
    for (const auto& c : cases) EXPECT_EQ(Cp932ToUtf8(c.input), c.expected);
}

TEST(Encoding, Utf8BytesThatDoNotConvertPassThrough) {
    const std::vector<Conversion> cases = {
        {"\xFF", "\xFF"},
        {"a\x80"
         "b",
         "a\x80"
         "b"},                              // stray continuation byte
        {"あ\xE3\x81", "\x82\xA0\xE3\x81"}, // sequence cut off at the end
        {"\xE3\x81"
         "a",
         "\xE3\x81"
         "a"},                                        // sequence cut off in the middle
        {"x\xF0\x9F\x98\x80y", "x\xF0\x9F\x98\x80y"}, // U+1F600 has no CP932 code
        {"caf\xC3\xA9 日", "caf\xC3\xA9 \x93\xFA"},   // nor has U+00E9
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToCp932(c.input), c.expected);
}

// A CP932 text taken out to UTF-8 and back is unchanged, whether its bytes
// convert or pass through (the way back cannot hold in general: a stray byte
// passed through into CP932 may be a valid CP932 character, e.g. 0xB1 = ｱ).
TEST(Encoding, EverySingleByteSurvivesARoundTripFromCp932) {
    for (int b = 0; b < 256; ++b) {
        std::string text(1, 'x');
        text.push_back(static_cast<char>(b));
        EXPECT_EQ(Utf8ToCp932(Cp932ToUtf8(text)), text) << "byte " << b;
    }
}

TEST(Encoding, LongMixedTextRoundTrips) {
    std::string utf8;
    for (int i = 0; i < 2000; ++i) utf8 += "ｶﾅ漢字and ASCII ";
    const std::string cp932 = Utf8ToCp932(utf8);
    EXPECT_EQ(cp932.size(), 2000u * (2 + 4 + 10));
    EXPECT_EQ(Cp932ToUtf8(cp932), utf8);
}

class TerminalWantsUtf8Test : public ::testing::Test {
  protected:
    void SetUp() override { savedLocale_ = setlocale(LC_CTYPE, nullptr); }
    void TearDown() override { setlocale(LC_CTYPE, savedLocale_.c_str()); }
    std::string savedLocale_;
};

TEST_F(TerminalWantsUtf8Test, NeedsATerminalAndAUtf8Codeset) {
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);

    ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    EXPECT_TRUE(TerminalWantsUtf8(slave));
    EXPECT_FALSE(TerminalWantsUtf8(pipeEnds[1]));
    EXPECT_FALSE(TerminalWantsUtf8(-1));

    ASSERT_NE(setlocale(LC_CTYPE, "C"), nullptr);
    EXPECT_FALSE(TerminalWantsUtf8(slave));

    close(pipeEnds[0]);
    close(pipeEnds[1]);
    close(slave);
    close(master);
}

} // namespace
