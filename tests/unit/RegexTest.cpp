// rematch, rereplace and resplit against Perl: every row of the table runs
// through the command body and through `perl` (the text and the expression
// decoded as characters, with /a so that \d, \w and \s are ASCII as here), and
// the results must be the same bytes. Then the cases Perl cannot judge: the
// error messages, the empty text, and byte sequences that must stay apart.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/CallContext.h"
#include "engine/Zelmont.h"
#include "platform/Encoding.h"
#include "tests/unit/TestSupport.h"

using namespace velloc;
using namespace velloc::test;

namespace {

class RegexCommands : public ::testing::Test {
  protected:
    // Calls a two-argument command body with Shift-JIS arguments.
    std::string call(const char* command, const std::string& text, const std::string& expression) {
        TZelmont interpreter({"hed:1"}, profile);
        CommandBody body = interpreter.commands().Find(command).body;
        EXPECT_NE(body, nullptr) << command;
        if (!body) return {};
        TZelBase& frame = interpreter.frame();
        frame.mainStack.append(Value(expression)); // the last argument comes off first
        frame.mainStack.append(Value(text));
        CallContext context{interpreter, frame, interpreter.system(), command};
        body(context);
        EXPECT_TRUE(frame.mainStack.empty());
        return frame.result.str();
    }
    // The same with UTF-8 arguments and result.
    std::string callUtf8(const char* command, const std::string& text, const std::string& expression) {
        return Cp932ToUtf8(call(command, Utf8ToCp932(text), Utf8ToCp932(expression)));
    }
    CapturingProfile profile;
};

struct Row {
    const char* command;
    const char* text;
    const char* expression;
};

// UTF-8 here; the commands see the Shift-JIS form.
const Row kTable[] = {
    // rematch: whole match and groups, options, delimiters, double-byte text
    {"rematch", "xabcabc", "m/(b)(c)/"},
    {"rematch", "abc", "m/z/"},
    {"rematch", "foo=bar", "m/^(\\w+)=(\\w+)$/"},
    {"rematch", "xABC", "m/b(C)/i"},
    {"rematch", "a\nb", "m/^b/m"},
    {"rematch", "a\nb", "m/^b/"},
    {"rematch", "a\nb", "m/a.b/s"},
    {"rematch", "a\nb", "m/a.b/"},
    {"rematch", "abc", "m{ a (b) # the middle\n c }x"},
    {"rematch", "ab", "m/(x)?(a)(b)/"},
    {"rematch", "abab", "m/(ab)/g"},
    {"rematch", "a/b", "m#a/(b)#"},
    {"rematch", "a/b", "m/a\\/(b)/"},
    {"rematch", "a|b", "m|a\\|b|"},
    {"rematch", "axb", "m.a\\.b."},
    {"rematch", "a{0}b", "m{a\\{0\\}b}"},
    {"rematch", "ab", "m(a\\(?b)"},
    {"rematch", "aXbXc", "m((X)(b))"},
    {"rematch", "a<b>c", "m<<(b)>>"},
    {"rematch", "foo", "/o+/"},
    {"rematch", "", "m/^$/"},
    {"rematch", "", "m/a/"},
    {"rematch", "abc", "m/(?<=a)b/"},
    {"rematch", "ab12cd345", "m/\\d+/"},
    {"rematch", "１２3", "m/\\d+/"},
    {"rematch", "日本語テキスト", "m/本(.)/"},
    {"rematch", "x日y", "m/^x.y$/"},
    {"rematch", "日本", "m/^.$/"},
    {"rematch", "日本", "m/^(.)(.)$/"},
    {"rematch", "表示", "m/\\\\/"},
    {"rematch", "ソ", "m/\\\\/"},
    {"rematch", "ｱｲｳ", "m/ｲ(.)/"},
    {"rematch", "ＡＢＣ", "m/ｂ/i"},
    {"rematch", "アA", "m/A/"},
    {"rematch", "ア", "m/A/"},
    {"rematch", "日本語", "m/[本語]+/"},
    {"rematch", "日本語", "m/[^日]/"},
    {"rematch", "価格：１００円", "m/：(.+)円/"},
    {"rematch", "aaa", "m/a{2}/"},
    {"rematch", "abcabc", "m/(?:ab)+?c/"},
    // rereplace: once and global, empty matches, group forms, escapes, case switches
    {"rereplace", "hello world", "s/o/0/g"},
    {"rereplace", "hello world", "s/o/0/"},
    {"rereplace", "abc", "s/x*/-/g"},
    {"rereplace", "abc", "s/x*|b/-/g"},
    {"rereplace", "aaa", "s/a*/-/g"},
    {"rereplace", "John Smith", "s/(\\w+) (\\w+)/$2, $1/"},
    {"rereplace", "abc", "s/b/[$&]/"},
    {"rereplace", "abc", "s/b/<$`|$'>/"},
    {"rereplace", "a.b.c", "s{\\.}{/}g"},
    {"rereplace", "a.b.c", "s{\\.} [:]g"},
    {"rereplace", "a.b.c", "s#\\.#\\##g"},
    {"rereplace", "a.b", "s.\\..x."},
    {"rereplace", "a|b", "s|\\||x|"},
    {"rereplace", "path", "s/a/\\\\/"},
    {"rereplace", "ab", "s/(a)(b)/${2}1$1/"},
    {"rereplace", "hello", "s/(h)(e)/\\U$1\\E$2/"},
    {"rereplace", "hello world", "s/(\\w+)/\\u$1/g"},
    {"rereplace", "HELLO", "s/(\\w+)/\\L$1/"},
    {"rereplace", "a b", "s/ /\\t\\n/"},
    {"rereplace", "AbC", "s/b/x/i"},
    {"rereplace", "line1\nline2", "s/^/> /mg"},
    {"rereplace", "line1\nline2", "s/$/;/g"},
    {"rereplace", "x", "s/y/z/"},
    {"rereplace", "aXbXc", "s/x/-/gi"},
    {"rereplace", "日本語", "s/本/ホン/"},
    {"rereplace", "表示表", "s/表/A/g"},
    {"rereplace", "日本語", "s/./X/g"},
    {"rereplace", "アA", "s/A/x/g"},
    {"rereplace", "日本語", "s/(?=本)/|/g"},
    {"rereplace", "ａｂｃ", "s/(ｂ)/[$1]/"},
    {"rereplace", "a1b22c333", "s/(\\d+)/<$1>/g"},
    {"rereplace", "tab\there", "s/\\s/_/"},
    // resplit: Perl's split with the limit 2000
    {"resplit", "a,b,,c", "m/,/"},
    {"resplit", "a,b,,", "m/,/"},
    {"resplit", ",a", "m/,/"},
    {"resplit", "abc", "m//"},
    {"resplit", "a,b", "m/,*/"},
    {"resplit", "a1b2c", "m/(\\d)/"},
    {"resplit", "a,b;c", "m/(,)|(;)/"},
    {"resplit", "日本,語", "m/,/"},
    {"resplit", "日本語", "m//"},
    {"resplit", "a b  c", "m/\\s+/"},
    {"resplit", "a\nb\n", "m/^/"},
    {"resplit", "ab", "m/x/"},
    {"resplit", "", "m/,/"},
    {"resplit", "aXbxc", "m/x/i"},
    {"resplit", "表\\示", "m/\\\\/"},
    {"resplit", "ab cd", "m/\\b/"},
    {"resplit", "one  two", "m{ \\s+ }x"},
};

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string Unhex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Perl's answers for the whole table, one line each: the result's UTF-8
// bytes in hex, or "ERROR".
const char kPerlProgram[] = R"PERL(
use strict;
no warnings;
use Encode qw(decode_utf8 encode_utf8);
while (my $line = <STDIN>) {
    chomp $line;
    my ($command, $texthex, $exprhex) = split /\t/, $line, -1;
    my $t = decode_utf8(pack("H*", $texthex));
    my $e = decode_utf8(pack("H*", $exprhex)) . "a";
    my $code;
    if ($command eq "rematch") {
        $code = 'my $r = ""; if ($t =~ ' . $e . ') { for my $i (0 .. $#+) { $r .= (defined $-[$i] ? substr($t, $-[$i], $+[$i] - $-[$i]) : "") . "\r\n" } } $r';
    } elsif ($command eq "rereplace") {
        $code = 'my $u = $t; $u =~ ' . $e . '; $u';
    } else {
        $code = 'join "", map { (defined $_ ? $_ : "") . "\r\n" } split(' . $e . ', $t, 2000)';
    }
    my $r = eval $code;
    print $@ ? "ERROR\n" : unpack("H*", encode_utf8($r)) . "\n";
}
)PERL";

std::vector<std::string> PerlAnswers() {
    char folder[] = "/tmp/velloc-regex-XXXXXX";
    if (!mkdtemp(folder)) return {};
    std::string script = std::string(folder) + "/compare.pl";
    std::string input = std::string(folder) + "/table.txt";
    std::ofstream(script) << kPerlProgram;
    {
        std::ofstream rows(input);
        for (const Row& row : kTable)
            rows << row.command << '\t' << Hex(row.text) << '\t' << Hex(row.expression) << '\n';
    }
    std::string command = "perl " + script + " < " + input;
    std::vector<std::string> answers;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[65536];
        while (fgets(buffer, sizeof buffer, pipe)) {
            std::string line(buffer);
            if (!line.empty() && line.back() == '\n') line.pop_back();
            answers.push_back(line);
        }
        pclose(pipe);
    }
    unlink(script.c_str());
    unlink(input.c_str());
    rmdir(folder);
    return answers;
}

} // namespace

TEST_F(RegexCommands, SameResultsAsPerl) {
    std::vector<std::string> answers = PerlAnswers();
    ASSERT_EQ(answers.size(), std::size(kTable)) << "perl did not answer every row";
    for (size_t i = 0; i < std::size(kTable); ++i) {
        const Row& row = kTable[i];
        SCOPED_TRACE(std::string(row.command) + "(\"" + row.text + "\", \"" + row.expression + "\")");
        ASSERT_NE(answers[i], "ERROR") << "perl rejects the row";
        profile.errors.clear();
        std::string ours = callUtf8(row.command, row.text, row.expression);
        EXPECT_TRUE(profile.errors.empty());
        EXPECT_EQ(ours, Unhex(answers[i]));
    }
}

// A few rows spelled out, so that a wrong Perl setup cannot hide a fault.
TEST_F(RegexCommands, KnownResults) {
    EXPECT_EQ(callUtf8("rematch", "xabcabc", "m/(b)(c)/"), "bc\r\nb\r\nc\r\n");
    EXPECT_EQ(callUtf8("rematch", "abc", "m/z/"), "");
    EXPECT_EQ(callUtf8("rematch", "x日y", "m/x(.)y/"), "x日y\r\n日\r\n");
    EXPECT_EQ(callUtf8("rematch", "ア", "m/A/"), "");
    EXPECT_EQ(callUtf8("rereplace", "abc", "s/x*/-/g"), "-a-b-c-");
    EXPECT_EQ(callUtf8("resplit", "a,b,,c", "m/,/"), "a\r\nb\r\n\r\nc\r\n");
    EXPECT_TRUE(profile.errors.empty());
}

TEST_F(RegexCommands, MalformedExpressionsReportTheEngineMessage) {
    struct Case {
        const char* command;
        const char* expression;
        const char* reason;
    } cases[] = {
        {"rematch", "m/(/", "missing closing parenthesis"},
        {"rematch", "m/a[/", "missing terminating ] for character class"},
        {"resplit", "m/*/", "quantifier does not follow a repeatable item"},
        {"rereplace", "s/(/x/", "missing closing parenthesis"},
        {"rematch", "m/abc", "search pattern not terminated"},
        {"rereplace", "s/a/b", "substitution replacement not terminated"},
        {"rereplace", "s{a}", "substitution replacement not terminated"},
        {"rematch", "m/a/z", "unknown option `z`"},
        {"rematch", "abc", "not a regular expression command"},
        {"rematch", "s/a/b/", "match command expected (m/pattern/)"},
        {"rereplace", "m/a/", "substitution command expected (s/pattern/replacement/)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        profile.errors.clear();
        EXPECT_EQ(call(c.command, "some text", c.expression), "");
        ASSERT_EQ(profile.errors.size(), 1u);
        EXPECT_EQ(profile.errors[0], Utf8ToCp932("`BREGEXP.dll`でエラー\r\n理由は`") + c.reason + "`");
    }
}

TEST_F(RegexCommands, EmptyTextIsReturnedBeforeTheExpressionIsRead) {
    EXPECT_EQ(call("rereplace", "", "s/^/x/"), "");
    EXPECT_EQ(call("rereplace", "", "s/(/x/"), "");
    EXPECT_TRUE(profile.errors.empty());
    // rematch and resplit still read the expression.
    EXPECT_EQ(call("rematch", "", "m/(/"), "");
    EXPECT_EQ(profile.errors.size(), 1u);
}

// Byte sequences that share a Unicode character, or have none, still match
// only themselves: the NEC and JIS forms of the same sign, a lone lead byte at
// the end, an unassigned double-byte code and single bytes without a character.
TEST_F(RegexCommands, EveryByteSequenceIsItsOwnCharacter) {
    const std::string nec = "\x87\x90", jis = "\x81\xE0"; // both U+2252
    EXPECT_EQ(call("rematch", nec, "m/" + jis + "/"), "");
    EXPECT_EQ(call("rematch", jis, "m/" + nec + "/"), "");
    EXPECT_EQ(call("rematch", "a" + nec + "b", "m/" + nec + "/"), nec + "\r\n");
    EXPECT_EQ(call("rematch", "a" + jis + "b", "m/" + jis + "/"), jis + "\r\n");
    EXPECT_EQ(call("rematch", "ab\x82", "m/b(.)$/"), "b\x82\r\n\x82\r\n"); // lone lead byte at the end
    EXPECT_EQ(call("rematch", "\x85\x40z", "m/^.z/"), "\x85\x40z\r\n");    // unassigned code, one character
    EXPECT_EQ(call("rematch", "\x80\xA0\xFD", "m/^...$/"), "\x80\xA0\xFD\r\n");
    EXPECT_EQ(call("rereplace", "\x80x\xFF", "s/./-/g"), "---");
    EXPECT_TRUE(profile.errors.empty());
}

// Results are cut from the original bytes: nothing passes through a
// conversion, so a half-width katakana, a backslash trail byte and a zero byte
// come back as they were.
TEST_F(RegexCommands, ResultsAreTheOriginalBytes) {
    std::string text = std::string("\x95\x5C", 2) + std::string(1, '\0') + "\xB1";
    EXPECT_EQ(call("rematch", text, "m/^(.)(.)(.)$/"),
              text + "\r\n\x95\x5C\r\n" + std::string(1, '\0') + "\r\n\xB1\r\n");
    EXPECT_EQ(call("resplit",
                   "a\x95\x5C"
                   "b",
                   "m/\\\\/"),
              "a\x95\x5C"
              "b\r\n");
    EXPECT_TRUE(profile.errors.empty());
}

TEST_F(RegexCommands, SplitStopsAtTheLimit) {
    std::string text;
    for (int i = 0; i < 2100; ++i) text += "x,";
    std::string result = call("resplit", text, "m/,/");
    size_t lines = 0;
    for (size_t at = result.find("\r\n"); at != std::string::npos; at = result.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 2000u);
    // 1999 separators: the 2000th piece holds the rest of the text, separators and all.
    std::string rest;
    for (int i = 0; i < 2100 - 1999; ++i) rest += "x,";
    EXPECT_EQ(result.substr(0, 3), "x\r\n");
    EXPECT_EQ(result.substr(result.size() - rest.size() - 5), "x\r\n" + rest + "\r\n");
}
