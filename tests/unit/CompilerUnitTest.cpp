// Unit tests of the compiler's parts that a golden file cannot show: the
// diagnostics list rules, source loading, the default diagnostics output, and
// survival on hostile input.
#include "compiler/Compiler.h"
#include "compiler/Diagnostics.h"
#include "engine/HostFailure.h"
#include "platform/Encoding.h"

#include <gtest/gtest.h>

#include "tests/unit/TestSupport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using velloc::TErrorList;
using velloc::TSyntax;

// Compiles text with a sink that drops the diagnostics, so nothing is printed, and copies the
// diagnostics out when errors is given; a failed compilation gives an empty list.
std::vector<std::string> compileText(const std::string& text, bool windowed = false,
                                     TErrorList* errors = nullptr) {
    TSyntax syntax(velloc::test::Profile(windowed));
    syntax.SetDiagnosticsSink([](const TErrorList&) {});
    std::vector<std::string> list;
    // With the text as its second argument, Compile works on that text directly, without
    // LoadSource.
    syntax.Compile(list, text);
    if (errors) *errors = syntax.Errors();
    return list;
}

// The diagnostics are compared as bytes, so the expected UTF-8 literals are converted to CP932
// first.
std::string u(const char* utf8) {
    return velloc::Utf8ToCp932(utf8);
}

// Of the six added, only "b" repeats the line of the one just before it, so five remain, each
// printed as its own CR LF line with its line number.
TEST(CompilerDiagnostics, OneDiagnosticPerLineInARowOnly) {
    TErrorList e;
    e.AddError(3, "a");
    e.AddError(3, "b"); // same line as the last one: dropped
    e.AddError(5, "c");
    e.AddError(3, "d"); // an earlier line after a later one: kept
    e.AddError(0, "e");
    e.AddError(0, "f"); // line 0 (final pass) is never merged
    ASSERT_EQ(e.Count(), 5);
    EXPECT_EQ(e.Text(),
              u("[エラー]: 3 a\r\n[エラー]: 5 c\r\n[エラー]: 3 d\r\n[エラー]: 0 e\r\n[エラー]: 0 f\r\n"));
}

// A hint alone already counts as a diagnostic. The console form counts it with the errors (3 for
// one hint and two errors), lists them in the order added and ends with an empty line.
TEST(CompilerDiagnostics, HintsFailAndCountWithErrors) {
    TErrorList e;
    EXPECT_FALSE(e.HasDiagnostics());
    e.AddHint(2, "h");
    EXPECT_TRUE(e.HasDiagnostics());
    e.AddError(4, "x");
    e.AddError(6, "y");
    EXPECT_EQ(velloc::ConsoleDiagnostics(e), u("エラー: 3 個のエラーが見つかりました。\r\n[ヒント]: 2 h\r\n"
                                               "[エラー]: 4 x\r\n[エラー]: 6 y\r\n\r\n"));
}

TEST(CompilerDiagnostics, PluginLinesAreSubtracted) {
    TErrorList e;
    e.SetLineOffset(10);
    e.AddError(25, "late");
    EXPECT_EQ(e.Text(), u("[エラー]: 15 late\r\n"));
}

// Arguments fill the places in order whatever their letter, and a place left without an argument
// stays as written.
TEST(CompilerDiagnostics, FormatFillsPlacesInOrder) {
    EXPECT_EQ(velloc::FormatMessage("%s-%d-%s", {"a", "2", "c"}), "a-2-c");
    EXPECT_EQ(velloc::FormatMessage("%s and %s", {"only"}), "only and %s");
}

// A missing source file is thrown as HostFailure rather than turned into a diagnostic.
TEST(CompilerSource, MissingFileIsAHostFailure) {
    TSyntax syntax(velloc::test::Profile(false));
    EXPECT_THROW(syntax.LoadSource("/nonexistent/folder/none.vel"), velloc::HostFailure);
}

// CR LF, LF alone and CR alone, with or without a final line end, must give the same code list for
// the same two assignments.
TEST(CompilerSource, AnyLineEndReadsTheSame) {
    const auto dir = std::filesystem::temp_directory_path() / "velloc_compiler_unit";
    std::filesystem::create_directories(dir);
    std::vector<std::vector<std::string>> results;
    for (const char* text : {"x = 1\r\ny = 2\r\n", "x = 1\ny = 2", "x = 1\ry = 2\r"}) {
        const auto path = dir / "endings.vel";
        std::ofstream(path, std::ios::binary) << text;
        TSyntax syntax(velloc::test::Profile(false));
        syntax.LoadSource(path.string());
        std::vector<std::string> list;
        syntax.Compile(list);
        results.push_back(list);
    }
    const std::vector<std::string> expected = {"hed:1",  "exp:1 ", "arg:0", "gvr:x",
                                               "exp:2 ", "arg:0",  "gvr:y", "ujp:close"};
    for (const auto& r : results) EXPECT_EQ(r, expected);
    std::filesystem::remove_all(dir);
}

// No sink is set here, so this checks the default output: the console profile prints the
// diagnostics to standard output, the windowed profile prints nothing, and both leave the list
// empty.
TEST(CompilerOutput, ConsoleCompilerPrintsDiagnosticsWindowedDoesNot) {
    for (bool windowed : {false, true}) {
        testing::internal::CaptureStdout();
        TSyntax syntax(velloc::test::Profile(windowed));
        std::vector<std::string> list{};
        syntax.Compile(list, "x = a b\n");
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(list.empty());
        if (windowed)
            EXPECT_EQ(printed, "");
        else
            EXPECT_EQ(printed, u("エラー: 1 個のエラーが見つかりました。\r\n"
                                 "[エラー]: 1 `b`の前に演算子が存在しません。\r\n\r\n"));
    }
}

// Each shape nests far past the limit, unclosed brackets and braces among them, and each must come
// back as an empty list with a diagnostic.
TEST(CompilerRobustness, DeepNestingIsADiagnostic) {
    const int n = 20000; // far beyond any stack the nesting guard allows
    const std::vector<std::string> sources = {
        "x = " + std::string(n, '(') + "1" + std::string(n, ')'),
        std::string(n, '{') + std::string(n, '}'),
        [&] {
            std::string s;
            // A quarter of n: 5000 if statements, each nesting the next.
            for (int i = 0; i < n / 4; ++i) s += "if (a) ";
            return s + "x = 1";
        }(),
        "x = " + std::string(n, '['),
        "f(" + std::string(n, '{'),
    };
    for (const std::string& s : sources) {
        TErrorList errors;
        EXPECT_TRUE(compileText(s, false, &errors).empty());
        EXPECT_TRUE(errors.HasDiagnostics());
    }
    TErrorList errors;
    compileText(sources[0], false, &errors);
    EXPECT_EQ(errors.Text(), u("[エラー]: 1 入れ子が深すぎます。\r\n"));
}

// The nesting limit on both sides of its boundary, as docs/language-notes.md
// states it: 250 levels, a statement at the top taking one, a parenthesis or
// a bare block one more, a block of an if (statement and body) two.
TEST(CompilerRobustness, NestingLimitStandsOnItsBoundary) {
    // n blocks opened by `open`, one inside the other, around one statement.
    auto nested = [](const char* open, int n, const std::string& inner) {
        // Every opener, of either kind, is closed by a line holding a single brace.
        std::string s;
        for (int i = 0; i < n; ++i) s += open;
        s += inner + "\r\n";
        for (int i = 0; i < n; ++i) s += "}\r\n";
        return s;
    };
    auto parentheses = [](int n) { return "x = " + std::string(n, '(') + "1" + std::string(n, ')'); };
    auto ifBlocks = [&](int n) { return nested("if (1) {\r\n", n, "x = 1"); };
    auto bareBlocks = [&](int n) { return nested("{\r\n", n, "x = 1"); };
    auto parenthesesInTenBlocks = [&](int n) { return nested("if (1) {\r\n", 10, parentheses(n)); };
    const struct {
        const char* shape;
        std::function<std::string(int)> make;
        int deepest; // the deepest nesting that compiles
    } cases[] = {
        {"if blocks", ifBlocks, 124},
        {"bare blocks", bareBlocks, 248},
        {"parentheses", parentheses, 248},
        {"parentheses in ten if blocks", parenthesesInTenBlocks, 228},
    };
    // By the counting above, each deepest value reaches 249 levels. An if block takes two, so 1 +
    // 2 × 124 = 249; ten if blocks take 1 + 20 = 21 and leave room for 228 parentheses. One level
    // more must be refused with the nesting message.
    for (const auto& c : cases) {
        TErrorList errors;
        EXPECT_FALSE(compileText(c.make(c.deepest), false, &errors).empty()) << c.shape << " " << c.deepest;
        EXPECT_FALSE(errors.HasDiagnostics()) << c.shape << " " << c.deepest;
        TErrorList refused;
        EXPECT_TRUE(compileText(c.make(c.deepest + 1), false, &refused).empty()) << c.shape;
        EXPECT_NE(refused.Text().find(u("入れ子が深すぎます。")), std::string::npos) << c.shape;
    }
}

// The seed is fixed, so every run sees the same 1500 inputs of 1 to 60 pieces, with odd rounds
// going through the windowed profile. The pieces include quotes left open, a zero byte and
// non-ASCII bytes.
TEST(CompilerRobustness, RandomInputNeverBreaksTheCompiler) {
    const std::vector<std::string> pieces = {"if",
                                             "else",
                                             "while",
                                             "for",
                                             "loop",
                                             "foreach",
                                             "switch",
                                             "case",
                                             "default",
                                             ":",
                                             "break",
                                             "continue",
                                             "function",
                                             "constructor",
                                             "class",
                                             "field",
                                             "property",
                                             "return",
                                             "var",
                                             "const",
                                             "use",
                                             "external",
                                             "import",
                                             "int",
                                             "static",
                                             "overload",
                                             "public:",
                                             "(",
                                             ")",
                                             "{",
                                             "}",
                                             "[",
                                             "]",
                                             ",",
                                             ";",
                                             "\n",
                                             "\r\n",
                                             "\r",
                                             "=",
                                             "==",
                                             "+",
                                             "-",
                                             "*",
                                             "/",
                                             "!",
                                             "&&",
                                             "\"a\"",
                                             "'b'",
                                             "\"",
                                             "'",
                                             "x",
                                             "f",
                                             "a.b",
                                             "self",
                                             "super",
                                             ".",
                                             "1",
                                             "2.5",
                                             "#",
                                             "\\x",
                                             "print",
                                             "inc",
                                             "//c",
                                             " ",
                                             "\t",
                                             "A",
                                             "B.c",
                                             "getA",
                                             "%",
                                             "<",
                                             std::string("\x82\xa0"),
                                             std::string(1, '\0'),
                                             "\x81\\\""};
    std::mt19937 rng(20261212);
    for (int round = 0; round < 1500; ++round) {
        std::string s;
        // rng() % 60 is 0 to 59, so n is 1 to 60.
        const int n = 1 + static_cast<int>(rng() % 60);
        for (int i = 0; i < n; ++i) s += pieces[rng() % pieces.size()] + (rng() % 2 ? " " : "");
        TErrorList errors;
        std::vector<std::string> list = compileText(s, round % 2 == 1, &errors);
        // Either a finished program (its last main line is the end) or nothing.
        if (errors.HasDiagnostics()) {
            EXPECT_TRUE(list.empty()) << s;
        } else {
            ASSERT_FALSE(list.empty()) << s;
            // A line starting with byte 0x01 is taken as an unresolved label, which a successful
            // compilation must not contain.
            for (const std::string& line : list) EXPECT_NE(line[0], '\x01') << "unresolved label in: " << s;
        }
    }
}

// main.vel uses loop.vel, which uses itself. The compilation must end with an empty list and
// exactly one diagnostic instead of loading loop.vel without end.
TEST(CompilerRobustness, APluginThatUsesItselfEnds) {
    const auto dir = std::filesystem::temp_directory_path() / "velloc_compiler_use";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "main.vel", std::ios::binary) << "use loop\n";
    std::ofstream(dir / "loop.vel", std::ios::binary) << "x = 1\nuse loop\n";
    TSyntax syntax(velloc::test::Profile(false));
    syntax.SetDiagnosticsSink([](const TErrorList&) {});
    syntax.LoadSource((dir / "main.vel").string());
    std::vector<std::string> list;
    syntax.Compile(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(syntax.Errors().Count(), 1);
    std::filesystem::remove_all(dir);
}

} // namespace
