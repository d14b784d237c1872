// Golden-file tests of the compiler. Every X.vel under tests/compiler/console
// (console compiler) and tests/compiler/windowed (windowed compiler) is
// compiled from its file; the result must equal X.cvl (the code list, every
// line followed by CR LF) or X.diag (the console form of the diagnostics)
// byte for byte. A .vel with neither is a plug-in used by another test and
// must live in a "plugins" folder.
#include "compiler/Compiler.h"
#include "tests/unit/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path goldenRoot() {
    // The source tree's path: __FILE__ may be relative when the compile cache
    // rewrote the paths.
    return fs::path(VELLOC_SOURCE_DIR) / "tests" / "compiler";
}

struct GoldenCase {
    fs::path source;
    bool windowed;
};

std::vector<GoldenCase> collectCases() {
    std::vector<GoldenCase> cases;
    for (const char* folder : {"console", "windowed"}) {
        fs::path dir = goldenRoot() / folder;
        if (!fs::exists(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().extension() == ".vel")
                cases.push_back({entry.path(), std::string(folder) == "windowed"});
    }
    std::sort(cases.begin(), cases.end(), [](const auto& a, const auto& b) { return a.source < b.source; });
    return cases;
}

// What the compiler produced, in the form of the expected file.
std::string compileToText(const GoldenCase& c, bool& failed) {
    velloc::TSyntax syntax(velloc::test::Profile(c.windowed));
    std::string diagnostics;
    syntax.SetDiagnosticsSink(
        [&](const velloc::TErrorList& e) { diagnostics = velloc::ConsoleDiagnostics(e); });
    syntax.LoadSource(c.source.string());
    std::vector<std::string> list;
    syntax.Compile(list);
    failed = syntax.Errors().HasDiagnostics();
    if (failed) {
        EXPECT_TRUE(list.empty()) << "a failed compilation must leave the code list empty";
        return diagnostics;
    }
    std::string text;
    for (const auto& line : list) text += line + "\r\n";
    return text;
}

class CompilerGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(CompilerGolden, MatchesExpectedFile) {
    const GoldenCase& c = GetParam();
    fs::path cvl = c.source, diag = c.source;
    cvl.replace_extension(".cvl");
    diag.replace_extension(".diag");
    const bool expectList = fs::exists(cvl), expectDiag = fs::exists(diag);
    ASSERT_TRUE(expectList != expectDiag) << c.source << " needs exactly one of X.cvl and X.diag";
    bool failed = false;
    const std::string actual = compileToText(c, failed);
    EXPECT_EQ(failed, expectDiag) << c.source;
    EXPECT_EQ(actual, velloc::test::ReadBytes(expectList ? cvl : diag)) << c.source;
}

std::string caseName(const ::testing::TestParamInfo<GoldenCase>& info) {
    std::string name =
        std::string(info.param.windowed ? "windowed_" : "console_") + info.param.source.stem().string();
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, CompilerGolden, ::testing::ValuesIn(collectCases()), caseName);

TEST(CompilerGoldenFiles, CorpusIsPresent) {
    EXPECT_GE(collectCases().size(), 20u);
}

// An expected file whose source was renamed or removed would check nothing.
TEST(CompilerGoldenFiles, EveryExpectedFileHasItsSource) {
    for (const char* folder : {"console", "windowed"}) {
        fs::path dir = goldenRoot() / folder;
        if (!fs::exists(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            fs::path source = entry.path();
            if (source.extension() != ".cvl" && source.extension() != ".diag") continue;
            EXPECT_TRUE(fs::exists(source.replace_extension(".vel")))
                << entry.path() << " has no program beside it";
        }
    }
}

} // namespace
