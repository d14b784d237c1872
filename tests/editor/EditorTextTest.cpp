// The editor's reading and writing of file bytes: which encoding a file is
// read in, and that each encoding comes back as it was (line ends as CR LF).
#include <gtest/gtest.h>

#include <string>

#include "editor/EditorText.h"

using namespace velloc;

namespace {

const std::string kBom = "\xEF\xBB\xBF";

TEST(EditorText, DetectsTheEncodingOfAFile) {
    struct Case {
        const char* what;
        std::string bytes;
        FileEncoding expected;
    };
    const Case cases[] = {
        {"empty", "", FileEncoding::ShiftJis},
        {"ASCII alone", "x = 1\r\n", FileEncoding::ShiftJis},
        {"Shift-JIS Japanese", "\x82\xA0\x82\xA2\r\n", FileEncoding::ShiftJis},
        {"UTF-8 Japanese", "x = \"\xE3\x81\x82\"\n", FileEncoding::Utf8},
        {"UTF-8 outside Shift-JIS", "\xF0\x9F\x98\x80", FileEncoding::Utf8},
        {"UTF-8 then a Shift-JIS byte pair", "\xE3\x81\x82\x82\xA0", FileEncoding::ShiftJis},
        {"overlong form", "\xC0\xAF", FileEncoding::ShiftJis},
        {"surrogate", "\xED\xA0\x80", FileEncoding::ShiftJis},
        {"cut short at the end", "\xE3\x81\x82\xE3\x81", FileEncoding::ShiftJis},
        {"byte-order mark, ASCII", kBom + "x\r\n", FileEncoding::Utf8WithBom},
        {"byte-order mark alone", kBom, FileEncoding::Utf8WithBom},
        {"byte-order mark, Japanese", kBom + "\xE3\x81\x82", FileEncoding::Utf8WithBom},
        // Bytes that are no UTF-8 after the mark would be lost in the control.
        {"byte-order mark, then Shift-JIS", kBom + "\x82\xA0", FileEncoding::ShiftJis},
    };
    for (const Case& c : cases) EXPECT_EQ(DetectFileEncoding(c.bytes), c.expected) << c.what;
}

TEST(EditorText, EachEncodingComesBackAsItWasRead) {
    struct Case {
        const char* what;
        FileEncoding encoding;
        std::string bytes;     // as read
        std::string textStart; // the editor text begins so
        std::string saved;     // written back
    };
    const Case cases[] = {
        {"UTF-8, every kind of line end", FileEncoding::Utf8, "\xE3\x81\x82\r\nb\nc\rd",
         "\xE3\x81\x82\nb\nc\nd", "\xE3\x81\x82\r\nb\r\nc\r\nd\r\n"},
        {"UTF-8 with its mark", FileEncoding::Utf8WithBom, kBom + "\xC3\xA9\n\xF0\x9F\x98\x80\n",
         "\xC3\xA9\n\xF0\x9F\x98\x80\n", kBom + "\xC3\xA9\r\n\xF0\x9F\x98\x80\r\n"},
        // The byte of no character becomes a private code point.
        {"Shift-JIS with a byte of no character", FileEncoding::ShiftJis, "\x82\xA0\xFD\r\n", "\xE3\x81\x82",
         "\x82\xA0\xFD\r\n"},
    };
    for (const Case& c : cases) {
        std::string text = EditorTextFromFile(c.bytes, c.encoding);
        EXPECT_EQ(text.substr(0, c.textStart.size()), c.textStart) << c.what;
        size_t unconverted = 99;
        EXPECT_EQ(FileBytesFromEditorText(text, c.encoding, &unconverted), c.saved) << c.what;
        EXPECT_EQ(unconverted, 0u) << c.what;
    }
}

TEST(EditorText, OnlyShiftJisLosesCharactersItCannotHold) {
    const std::string text = "a\xF0\x9F\x98\x80\xC3\xA9\n"; // an emoji and é
    size_t unconverted = 0;
    EXPECT_EQ(FileBytesFromEditorText(text, FileEncoding::ShiftJis, &unconverted), "a??\r\n");
    EXPECT_EQ(unconverted, 2u);
    EXPECT_EQ(FileBytesFromEditorText(text, FileEncoding::Utf8, &unconverted),
              "a\xF0\x9F\x98\x80\xC3\xA9\r\n");
    EXPECT_EQ(unconverted, 0u);
}

} // namespace
