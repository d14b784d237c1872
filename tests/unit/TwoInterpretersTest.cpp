// Two interpreters in one process keep their own state: each numbers its
// objects from the same start, and one run inside a command body of the
// other leaves the outer run's variables, objects and frames as they were;
// names, class changes and random sequences are each one's own, and two run
// side by side on two threads as each runs alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "builtins/Commands.h"
#include "compiler/Compiler.h"
#include "tests/unit/TestSupport.h"

using namespace velloc;
using namespace velloc::test;

namespace {

std::vector<std::string> Compile(const RuntimeProfile& profile, const std::string& source) {
    TSyntax syntax(profile);
    std::vector<std::string> code;
    syntax.Compile(code, source);
    EXPECT_FALSE(code.empty());
    return code;
}

const char* const kProgram = "class K() {\n"
                             "  field v\n"
                             "}\n"
                             "var x = \"outer\"\n"
                             "var k = K.create()\n"
                             "k.v = \"kept\"\n"
                             "println(\"number \" + k)\n"
                             "other()\n"
                             "println(x + \" \" + k.v + \" \" + typeof(k))\n";

CapturingProfile* innerProfile = nullptr;

// other(): runs a second interpreter to its end while this one waits.
void Cmd_Other(CallContext&) {
    TZelmont inner(Compile(*innerProfile, "var x = \"inner\"\n"
                                          "var j = K2.create()\n"
                                          "println(\"number \" + j)\n"
                                          "class K2() {\n"
                                          "}\n"),
                   *innerProfile);
    inner.Run();
}

const CommandEntry kOther[] = {Command("other", "", Cmd_Other)};

TEST(TwoInterpreters, EachKeepsItsOwnStateWhenOneRunsInsideTheOther) {
    CapturingProfile outerProfile, inner;
    outerProfile.addCommands(kOther);
    innerProfile = &inner;
    TZelmont outer(Compile(outerProfile, kProgram), outerProfile);
    outer.Run();
    innerProfile = nullptr;
    EXPECT_TRUE(outerProfile.errors.empty()) << (outerProfile.errors.empty() ? "" : outerProfile.errors[0]);
    EXPECT_TRUE(inner.errors.empty()) << (inner.errors.empty() ? "" : inner.errors[0]);
    const std::string first = std::to_string(int64_t{1} << 40);
    EXPECT_EQ(outerProfile.written, "number " + first + "\r\nouter kept number\r\n");
    EXPECT_EQ(inner.written, "number " + first + "\r\n");
}

// The program each interpreter of the separation tests runs: names, a class
// with members, objects made and freed, a hash, random numbers from a seed.
std::string SeparateProgram(const std::string& tag, int seed, int rounds) {
    return "class Box" + tag +
           "() {\n"
           "  field x\n"
           "  constructor create(a) {\n"
           "    x = a\n"
           "  }\n"
           "  function add(n) {\n"
           "    x = x + n\n"
           "    return x\n"
           "  }\n"
           "}\n"
           "randomize(" +
           std::to_string(seed) +
           ")\n"
           "var total" +
           tag +
           " = 0\n"
           "var h = \"\"\n"
           "var i = 0\n"
           "while (i < " +
           std::to_string(rounds) +
           ") {\n"
           "  var b = Box" +
           tag +
           ".create(i)\n"
           "  total" +
           tag + " = total" + tag +
           " + b.add(1) + random(1000)\n"
           "  h[\"k\" + i] = i\n"
           "  b.free()\n"
           "  i = i + 1\n"
           "}\n"
           "println(total" +
           tag + " + \" \" + count(h))\n";
}

// What a program prints when it runs alone.
std::string RunAlone(const std::string& source) {
    CapturingProfile profile;
    TZelmont z(Compile(profile, source), profile);
    z.Run();
    EXPECT_TRUE(profile.errors.empty()) << (profile.errors.empty() ? "" : profile.errors[0]);
    return profile.written;
}

TEST(TwoInterpreters, NamesClassChangesAndRandomNumbersAreEachInterpretersOwn) {
    CapturingProfile first, second;
    TZelmont a(Compile(first, "randomize(7)\n"
                              "var r = random(1000000)\n"
                              "var p = r\n"
                              "println(r + \" \" + random(1000000))\n"),
               first);
    const size_t namesOfA = a.names().size();
    const uint64_t changesOfA = a.classes().changes;
    ASSERT_EQ(a.names().Identity("onlyinb"), 0u);
    {
        // The second interpreter makes names, a class with members and a
        // random sequence of its own while the first one waits.
        TZelmont b(Compile(second, "randomize(99)\n"
                                   "var onlyinb = random(5)\n" +
                                       SeparateProgram("B", 3, 20)),
                   second);
        b.Run();
        EXPECT_TRUE(second.errors.empty()) << (second.errors.empty() ? "" : second.errors[0]);
        EXPECT_NE(b.names().Identity("onlyinb"), 0u);
        EXPECT_GT(b.classes().changes, 1u);
    }
    // Nothing the second one did reached the first one's tables.
    EXPECT_EQ(a.names().size(), namesOfA);
    EXPECT_EQ(a.names().Identity("onlyinb"), 0u);
    EXPECT_EQ(a.classes().changes, changesOfA);
    a.Run();
    EXPECT_TRUE(first.errors.empty()) << (first.errors.empty() ? "" : first.errors[0]);
    // The seed of the second did not move the first one's sequence.
    EXPECT_EQ(first.written, RunAlone("randomize(7)\n"
                                      "var r = random(1000000)\n"
                                      "println(r + \" \" + random(1000000))\n"));
}

TEST(TwoInterpreters, RunSideBySideOnTwoThreads) {
    // Each thread makes and runs interpreters over programs that name new
    // variables and classes every time, so both keep meeting names while the
    // other does.
    constexpr int kPrograms = 12;
    auto program = [](int thread, int k) {
        const std::string tag = std::string(1, static_cast<char>('A' + thread)) + std::to_string(k);
        std::string source = SeparateProgram(tag, 10 * thread + k, 200);
        for (int n = 0; n < 40; ++n)
            source += "var v" + tag + "x" + std::to_string(n) + " = " + std::to_string(n) + "\n";
        return source;
    };
    std::vector<std::string> alone[2];
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < kPrograms; ++k) alone[t].push_back(RunAlone(program(t, k)));
    std::vector<std::string> written[2];
    std::vector<std::string> errors[2];
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t) {
            threads.emplace_back([&, t] {
                for (int k = 0; k < kPrograms; ++k) {
                    CapturingProfile profile;
                    TZelmont z(Compile(profile, program(t, k)), profile);
                    z.Run();
                    written[t].push_back(profile.written);
                    // The other thread's names (met by its interpreters, and
                    // by the runs alone above) are not in this one's table.
                    const std::string other =
                        std::string(1, static_cast<char>('A' + (1 - t))) + std::to_string(k);
                    if (z.names().Identity("v" + other + "x0") != 0 ||
                        z.names().Identity("v" + other + "x39") != 0)
                        errors[t].push_back("shares names with the other thread: " + other);
                    errors[t].insert(errors[t].end(), profile.errors.begin(), profile.errors.end());
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
    }
    for (int t = 0; t < 2; ++t) {
        EXPECT_TRUE(errors[t].empty()) << t << (errors[t].empty() ? "" : errors[t][0]);
        EXPECT_EQ(written[t], alone[t]) << t;
        EXPECT_EQ(written[t].size(), static_cast<size_t>(kPrograms));
    }
}

} // namespace
