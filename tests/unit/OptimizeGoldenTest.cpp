// Golden files of the optimizer, in tests/optimizer/: X.in.cvl is a code list
// before optimisation; X.cvl, when present, the list expected after it; X.diag,
// when present, the expected diagnostic lines. A case with a .cvl file and no
// .diag file must produce no diagnostics; a case with a .diag file must report
// errors. All files are Shift-JIS with CR LF line ends.
#include "optimizer/Optimize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Beside this file; when the compiler recorded a relative source path, the
// folder is looked for from the working directory upwards.
fs::path goldenDirectory() {
    if (const char* dir = std::getenv("VELLOC_OPTIMIZER_GOLDEN")) return dir;
    fs::path beside = fs::path(__FILE__).parent_path().parent_path() / "optimizer";
    if (beside.is_absolute() || fs::is_directory(beside)) return beside;
    std::error_code error;
    for (fs::path dir = fs::current_path(error); !dir.empty(); dir = dir.parent_path()) {
        if (fs::is_directory(dir / "tests" / "optimizer")) return dir / "tests" / "optimizer";
        if (dir == dir.parent_path()) break;
    }
    return beside;
}

// A line ends at CR, LF or CR LF; the end of the file ends the last line.
std::vector<std::string> readLines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string data = buffer.str();
    std::vector<std::string> lines;
    std::string current;
    for (size_t i = 0; i < data.size(); ++i) {
        char c = data[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
        } else {
            current += c;
        }
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

std::vector<std::string> caseNames() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(goldenDirectory(), error)) {
        std::string file = entry.path().filename().string();
        const std::string suffix = ".in.cvl";
        if (file.size() > suffix.size() &&
            file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(file.substr(0, file.size() - suffix.size()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

class OptimizeGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(OptimizeGolden, MatchesExpected) {
    const fs::path dir = goldenDirectory();
    const std::string& name = GetParam();
    const fs::path expectedList = dir / (name + ".cvl");
    const fs::path expectedDiag = dir / (name + ".diag");
    ASSERT_TRUE(fs::exists(expectedList) || fs::exists(expectedDiag)) << name << " has no expected file";

    std::vector<std::string> code = readLines(dir / (name + ".in.cvl"));
    std::vector<std::string> diagnostics;
    bool hasErrors = false;
    velloc::TOptimize(code, hasErrors, diagnostics);

    if (fs::exists(expectedDiag)) {
        EXPECT_TRUE(hasErrors);
        EXPECT_EQ(diagnostics, readLines(expectedDiag));
    } else {
        EXPECT_FALSE(hasErrors);
        EXPECT_TRUE(diagnostics.empty());
    }
    if (fs::exists(expectedList)) {
        EXPECT_EQ(code, readLines(expectedList));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, OptimizeGolden, ::testing::ValuesIn(caseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// Guards against a moved or empty folder, which would otherwise pass silently.
TEST(OptimizeGoldenFolder, HasCases) {
    EXPECT_GE(caseNames().size(), 10u) << goldenDirectory();
}

// An expected file whose input was renamed or removed would check nothing.
TEST(OptimizeGoldenFolder, EveryExpectedFileHasItsInput) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(goldenDirectory(), error)) {
        std::string file = entry.path().filename().string();
        std::string stem = entry.path().stem().string();
        if (entry.path().extension() != ".cvl" && entry.path().extension() != ".diag") continue;
        if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, ".in") == 0) continue;
        EXPECT_TRUE(fs::exists(goldenDirectory() / (stem + ".in.cvl"))) << file << " has no input beside it";
    }
}

} // namespace
