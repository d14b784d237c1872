// The one reading of postfix text that the evaluator and the optimizer share:
// which characters make operators, which belong to words, where literals end.
#include "engine/Postfix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velloc;

namespace {

// The tokens as "w:<text>" (a word; "l:" for a word that is one closed
// literal, "u:" for one that runs to the end of the text) and "o:<text>".
std::vector<std::string> Tokens(std::string_view text) {
    std::vector<std::string> out;
    for (const PostfixToken& t : TokenizePostfix(text)) {
        if (t.kind == PostfixToken::Operator)
            out.push_back("o:" + t.text);
        else
            out.push_back((t.unclosedQuote ? "u:" : t.literal ? "l:" : "w:") + t.text);
    }
    return out;
}

TEST(PostfixTokens, WordsOperatorsAndLiterals) {
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    } cases[] = {
        {"1 2 + ", {"w:1", "w:2", "o:+"}},
        {"6 3 ~ ", {"w:6", "w:3", "o:~"}},     // "~" is an operator
        {"-5 3 - ", {"w:-5", "w:3", "o:-"}},   // a minus before a character starts a word
        {"x -", {"w:x", "o:-"}},               // ... before the end is an operator
        {"%ab 7 % ", {"w:%ab", "w:7", "o:%"}}, // "%" before a register letter is a word's
        {"%cnt% %mct% < ", {"w:%cnt%", "w:%mct%", "o:<"}},
        {"t%2 ", {"w:t%2"}},       // ... and after one of "sjtry"
        {"a~b ", {"o:~", "w:ab"}}, // an operator inside a word acts first
        {"1 2 <= 3 << ", {"w:1", "w:2", "o:<=", "w:3", "o:<<"}},
        {"\"a b\" 'c d' + ", {"l:\"a b\"", "l:'c d'", "o:+"}}, // blanks inside literals
        {"\"a\"b ", {"w:\"a\"b"}},                             // a literal glued to a word
        {"\"{\"x y\"}\" ", {"l:\"{\"x y\"}\""}},               // quotes inside a brace reference
        {"\"a\\\" b\" ", {"l:\"a\\\" b\""}},                   // an escaped quotation mark
        {"'a\\' b", {"l:'a\\'", "w:b"}},                       // no escapes between single quotes
        {"1 \"ab", {"w:1", "u:\"ab"}},                         // unclosed: runs to the end
        {"\x83\x7c 1 |", {"w:\x83\x7c", "w:1", "o:|"}},        // a trail byte "|" is no operator
    };
    for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

} // namespace
