// Two interpreters in one process keep their own state: each numbers its
// objects from the same start, and one run inside a command body of the
// other leaves the outer run's variables, objects and frames as they were.
#include <gtest/gtest.h>

#include <memory>
#include <string>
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

} // namespace
