// The highlighter: the token classes of a table of lines, and the styles the
// lexer gives the characters of a UTF-8 line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/Highlighter.h"
#include "editor/VellocLexer.h"

namespace velloc {
namespace {

// The tokens of a line as "kind:text" words: C comment, I identifier, R
// reserved word, S space, T string, U unknown.
std::string tokens(const std::string& line) {
    TSynVellocSyn scanner;
    std::string out;
    for (scanner.SetLine(line); !scanner.GetEol(); scanner.Next()) {
        const char* kind = "?";
        switch (scanner.GetTokenKind()) {
        case TokenKind::Comment:
            kind = "C";
            break;
        case TokenKind::Identifier:
            kind = "I";
            break;
        case TokenKind::ReservedWord:
            kind = "R";
            break;
        case TokenKind::Space:
            kind = "S";
            break;
        case TokenKind::String:
            kind = "T";
            break;
        case TokenKind::Unknown:
            kind = "U";
            break;
        case TokenKind::EndOfLine:
            kind = "E";
            break;
        }
        if (!out.empty()) out += ' ';
        out += std::string(kind) + ":" + std::string(scanner.GetToken());
    }
    // The range handed to the next line is always none.
    EXPECT_EQ(scanner.GetRange(), TSynVellocSyn::Range::None) << line;
    return out;
}

TEST(Highlighter, TokenClassesOfSnippets) {
    struct Case {
        const char* line;
        const char* expected;
    };
    const Case cases[] = {
        {"WHILE while While", "R:WHILE S:  R:while S:  R:While"},
        {"While1", "R:While U:1"},
        {"_If if_", "I:_If S:  I:if_"},
        {"x = 1; // note", "I:x S:  U:= S:  U:1 U:; S:  C:// note"},
        {"/* a */ if", "C:/* a */ S:  R:if"},
        {"/*/ if", "C:/*/ S:  R:if"},
        {"a /* open", "I:a S:  C:/* open"},
        {"s = \"no end", "I:s S:  U:= S:  T:\"no end"},
        {"\"a // b\" c", "T:\"a // b\" S:  I:c"},
        {"a / b", "I:a S:  I:/ S:  I:b"},
        {"\tfunction f(var x)", "S:\t R:function S:  I:f U:( R:var S:  I:x U:)"},
        {"Constructor Property External Overload",
         "R:Constructor S:  R:Property S:  R:External S:  R:Overload"},
        {"constructors", "I:constructors"},
        {"a\r\n", "I:a S:\r\n"},
        {"a */ b", "I:a S:  U:* I:/ S:  I:b"},
        // A lead byte is a token of its own; a trail byte that is a letter
        // starts an identifier ("ア" is 0x83 0x41, "ハ" 0x83 0x6E).
        {"\x83\x41if", "U:\x83 I:Aif"},
        {"\x83\x6E if", "U:\x83 I:n S:  R:if"},
    };
    for (const Case& c : cases) EXPECT_EQ(tokens(c.line), c.expected) << c.line;
}

TEST(Highlighter, EveryReservedWordAndNoOther) {
    const char* words[] = {"Break",    "Case",     "Class",   "Const",    "Constructor", "Default", "Else",
                           "External", "Field",    "For",     "Foreach",  "Function",    "If",      "Import",
                           "Loop",     "Overload", "Private", "Property", "Protected",   "Public",  "Return",
                           "Self",     "Static",   "Super",   "Switch",   "Use",         "Var",     "While"};
    for (const char* w : words) EXPECT_TRUE(TSynVellocSyn::IsReservedWord(w)) << w;
    for (const char* w : {"print", "ifs", "els", "", "constructorx", "new", "true"})
        EXPECT_FALSE(TSynVellocSyn::IsReservedWord(w)) << w;
}

TEST(Highlighter, AttributesInOrderWithTheirColours) {
    ASSERT_EQ(std::size(kAttributeStyles), 5u);
    EXPECT_STREQ(kAttributeStyles[0].name, "Comment");
    EXPECT_EQ(kAttributeStyles[0].foreground, 0x808080);
    EXPECT_STREQ(kAttributeStyles[2].name, "Reserved Word");
    EXPECT_TRUE(kAttributeStyles[2].bold);
    EXPECT_STREQ(kAttributeStyles[4].name, "String");
    EXPECT_EQ(kAttributeStyles[4].foreground, 0x008080);
}

std::string styleSummary(const std::string& line) {
    std::vector<unsigned char> styles = TVellocLexer::StylesOfLine(line);
    EXPECT_EQ(styles.size(), line.size());
    std::string summary;
    for (unsigned char s : styles) summary += static_cast<char>('0' + s);
    return summary;
}

TEST(Highlighter, LexerStylesEachCharacterOfAUtf8Line) {
    // Styles per UTF-8 byte: 0 comment, 1 identifier, 2 reserved word,
    // 3 space, 4 string. "日" and "本" are 3 bytes each.
    EXPECT_EQ(styleSummary("s = \"\xE6\x97\xA5\xE6\x9C\xAC\" // \xE6\xB3\xA8\n"),
              "1313" + std::string(8, '4') + "3" + "000" + "000" + "3");
    // "ナ" is 0x83 0x69 in Shift-JIS: its trail byte "i" and the "f" after it
    // make the reserved word "if", so the "f" is drawn bold.
    EXPECT_EQ(styleSummary("\xE3\x83\x8A"
                           "f"),
              "1112");
    // A character without a Shift-JIS form is one unknown token.
    EXPECT_EQ(styleSummary("\xF0\x9F\x98\x80 while"), "1111322222");
}

} // namespace
} // namespace velloc
