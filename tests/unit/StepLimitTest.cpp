// The interpreter's step limit, which lets a caller run any code list to an
// end, and a profile without shared libraries: what the interpreter fuzz
// target builds its runtime from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/Compiler.h"
#include "platform/Encoding.h"
#include "tests/unit/TestSupport.h"

using namespace velloc;
using namespace velloc::test;

namespace {

// Compiles source under profile, discarding compile diagnostics; a failed compile shows up to
// callers only as an empty code list, which each test asserts against.
std::vector<std::string> Compile(const RuntimeProfile& profile, const std::string& source) {
    TSyntax syntax(profile);
    syntax.SetDiagnosticsSink([](const TErrorList&) {});
    std::vector<std::string> code;
    syntax.Compile(code, source);
    return code;
}

TEST(StepLimit, EndsEveryProgramQuietly) {
    const struct {
        const char* shape;
        const char* source;
    } cases[] = {
        {"endless loop", "i = 0\nwhile (1) {\n  i = i + 1\n}\n"},
        {"endless recursion", "function f(n) {\n  return f(n + 1)\n}\nf(0)\n"},
        {"endless method recursion",
         "class C() {\n  constructor create() {\n  }\n  function f(n) {\n    return self.f(n + 1)\n  }\n}\n"
         "var c = C.create()\nc.f(0)\n"},
        {"endless loop in a code block", "var b = {\n  while (1) {\n    x = 1\n  }\n}\nb.call()\n"},
        {"endless printing", "while (1) {\n  print(\"x\")\n}\n"},
    };
    for (const auto& c : cases) {
        // A fresh profile per case keeps one case's captured errors and output out of the next
        // case's checks.
        CapturingProfile profile;
        std::vector<std::string> code = Compile(profile, c.source);
        ASSERT_FALSE(code.empty()) << c.shape;
        TZelmont interpreter(code, profile);
        // 500 steps is far too few for any of these programs to end on its own, so every case must
        // stop at the limit.
        interpreter.SetStepLimit(500);
        interpreter.Run();
        EXPECT_TRUE(interpreter.StepLimitReached()) << c.shape;
        // Stopping at the limit must not count as a run-time error; the first captured message is
        // shown if one appears.
        EXPECT_TRUE(profile.errors.empty())
            << c.shape << ": " << (profile.errors.empty() ? "" : profile.errors[0]);
        // Each print writes one byte, so under a 500-step limit fewer than 500 bytes means no
        // print ran without using up steps.
        EXPECT_LT(profile.written.size(), 500u) << c.shape;
    }
}

TEST(StepLimit, AProgramWithinTheLimitRunsToItsEnd) {
    CapturingProfile profile;
    std::vector<std::string> code =
        Compile(profile, "for (i = 1; i <= 3; i = i + 1) {\n  println(i)\n}\nprint(\"end\")\n");
    ASSERT_FALSE(code.empty());
    // A limit of 0 is expected to act as no limit: like 10000, it lets the program print
    // everything.
    for (uint64_t limit : {0u, 10000u}) {
        // The same profile serves both runs, so the first run's output is cleared before the
        // second.
        profile.written.clear();
        TZelmont interpreter(code, profile);
        interpreter.SetStepLimit(limit);
        interpreter.Run();
        EXPECT_FALSE(interpreter.StepLimitReached()) << limit;
        // println ends its line with "\r\n"; print adds nothing.
        EXPECT_EQ(profile.written, "1\r\n2\r\n3\r\nend") << limit;
    }
}

TEST(StepLimit, CountsLinesRun) {
    // Each round of the loop runs several lines: a limit stops it part way,
    // a larger one later.
    CapturingProfile profile;
    std::vector<std::string> code = Compile(profile, "while (1) {\n  print(\"x\")\n}\n");
    ASSERT_FALSE(code.empty());
    size_t printed[2];
    for (int i = 0; i < 2; ++i) {
        profile.written.clear();
        TZelmont interpreter(code, profile);
        interpreter.SetStepLimit(i == 0 ? 100 : 400);
        interpreter.Run();
        printed[i] = profile.written.size();
    }
    EXPECT_GT(printed[0], 0u);
    // Four times the steps must give more than three times the output: if 100 steps print 20
    // bytes, 400 must print over 60.
    EXPECT_GT(printed[1], 3 * printed[0]);
}

TEST(SharedLibraries, AProfileWithoutThemFindsNone) {
    for (bool allowed : {true, false}) {
        CapturingProfile profile;
        // Only this flag differs between the two runs.
        profile.sharedLibraries = allowed;
        std::vector<std::string> code =
            Compile(profile, "external \"libc.so.6\"\nimport int abs(int)\nprintln(abs(-3))\n");
        ASSERT_FALSE(code.empty());
        TZelmont interpreter(code, profile);
        interpreter.Run();
        if (allowed) {
            EXPECT_TRUE(profile.errors.empty());
            EXPECT_EQ(profile.written, "3\r\n");
        } else {
            ASSERT_EQ(profile.errors.size(), 1u);
            // The expected message is converted with Utf8ToCp932 before the comparison.
            EXPECT_EQ(profile.errors[0], Utf8ToCp932("DLL`libc.so.dll`が見つかりません。"));
            EXPECT_EQ(profile.written, "");
        }
    }
}

} // namespace
