// The manual's code for the windowed runtime (blocks marked
// "velloc-windowed") compiles with Velloc's profile without a diagnostic, so
// that no fragment drifts from the language and the window classes as they
// are. The console fragments are checked by the manual's own tests.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/window/WindowTestSupport.h"

using namespace velloc;

namespace {

struct Fragment {
    std::string where; // page:line of the opening fence
    std::string text;  // UTF-8, LF line ends
};

std::vector<Fragment> WindowedFragments(const std::filesystem::path& manual) {
    std::vector<Fragment> fragments;
    std::vector<std::filesystem::path> pages;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(manual))
        if (entry.path().extension() == ".md") pages.push_back(entry.path());
    std::sort(pages.begin(), pages.end());
    for (const auto& page : pages) {
        std::ifstream in(page);
        std::string line;
        int number = 0;
        Fragment* open = nullptr;
        while (std::getline(in, line)) {
            ++number;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (open) {
                if (line.rfind("```", 0) == 0)
                    open = nullptr;
                else
                    open->text += line + "\n";
            } else if (line == "```velloc-windowed") {
                std::string where =
                    std::filesystem::relative(page, manual).string() + ":" + std::to_string(number);
                fragments.push_back({where, ""});
                open = &fragments.back();
            }
        }
        EXPECT_EQ(open, nullptr) << page << ": a velloc-windowed block is not closed";
    }
    return fragments;
}

TEST(ManualFragments, WindowedCodeCompilesWithoutDiagnostics) {
    const std::vector<Fragment> fragments =
        WindowedFragments(std::filesystem::path(VELLOC_SOURCE_DIR) / "docs/manual");
    // The manual shows windowed code on several pages; none found means the
    // marker or the folder changed, not that there is nothing to check.
    ASSERT_GE(fragments.size(), 3u);
    for (const Fragment& fragment : fragments) {
        std::string diagnostics;
        const std::vector<std::string> code = test::CompileWindowed(fragment.text, &diagnostics);
        EXPECT_TRUE(diagnostics.empty()) << fragment.where << ":\n" << diagnostics;
        EXPECT_FALSE(code.empty()) << fragment.where << ": no code was made";
    }
}

// A fragment with a fault is reported through the same sink, so the check
// above can fail.
TEST(ManualFragments, AWrongFragmentIsReported) {
    std::string diagnostics;
    test::CompileWindowed("var b = CButton.create()\nnosuchcommand(b)\n", &diagnostics);
    EXPECT_FALSE(diagnostics.empty());
}

} // namespace
