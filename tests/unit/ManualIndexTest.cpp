// The manual's indexes against the system: every built-in command of the
// catalogue and every library class has its entry in the manual, with the
// runtime that offers it and, for a command, one signature per catalogue
// signature with the same number of arguments. A command added to the
// catalogue without its entry fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "TestSupport.h"
#include "builtins/Catalogue.h"

using namespace velloc;

namespace {

// Each index and page is read from docs/manual under the source directory the build defines.
const std::filesystem::path kManual = std::filesystem::path(VELLOC_SOURCE_DIR) / "docs" / "manual";

// anchor is empty when the link has no # part.
struct IndexRow {
    std::string page;
    std::string anchor;
    std::string runtime;
};

// The rows of an index table: "| [`name`](page.md#anchor) | runtime | ...".
std::map<std::string, IndexRow> ReadIndex(const std::filesystem::path& file, std::vector<std::string>& twice) {
    // A row like "| [`len`](text.md#len) | both | ..." gives name len, page text.md, anchor len,
    // runtime both; other lines, such as headers and separators, do not match and are skipped.
    static const std::regex row(R"(^\| \[`([A-Za-z0-9]+)`\]\(([a-z0-9-]+\.md)(?:#([a-z0-9-]+))?\) \| ([a-z]+) \|.*)");
    std::map<std::string, IndexRow> rows;
    std::istringstream in(test::ReadBytes(file));
    std::string line;
    std::smatch m;
    // emplace keeps the first row of a name; a later one is not stored and its name goes to twice.
    while (std::getline(in, line))
        if (std::regex_match(line, m, row) && !rows.emplace(m[1], IndexRow{m[2], m[3], m[4]}).second)
            twice.push_back(m[1]);
    return rows;
}

std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::istringstream in(test::ReadBytes(file));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The argument counts of the signature lines ("`name(a, b)`...") of the entry
// headed "## name", or nothing when there is no such heading.
std::optional<std::multiset<size_t>> EntrySignatures(const std::vector<std::string>& lines, const std::string& name) {
    // The heading must be the whole line, so "## name" followed by other text does not count.
    auto start = std::find(lines.begin(), lines.end(), "## " + name);
    if (start == lines.end()) return std::nullopt;
    std::multiset<size_t> counts;
    std::string opening = "`" + name + "(";
    // Scans the entry up to the next "## " heading; rfind at 0 tests for a prefix.
    for (auto it = start + 1; it != lines.end() && it->rfind("## ", 0) != 0; ++it) {
        if (it->rfind(opening, 0) != 0) continue;
        size_t close = it->find(')');
        std::string args = it->substr(opening.size(), close - opening.size());
        // Counts commas plus one: "`f(a, b)`" gives 2 and "`f()`" gives 0; with no ')' the rest of
        // the line is taken.
        counts.insert(args.empty() ? 0 : std::count(args.begin(), args.end(), ',') + 1);
    }
    return counts;
}

} // namespace

TEST(ManualIndex, EveryCommandHasItsEntryWithItsSignatures) {
    std::vector<std::string> twice;
    auto rows = ReadIndex(kManual / "commands" / "index.md", twice);
    // The message, and so front(), is built only when the check fails, that is when twice is not
    // empty.
    EXPECT_TRUE(twice.empty()) << "listed twice in the command index: " << twice.front();
    std::set<std::string> known;
    std::vector<std::pair<CommandEntry, std::string>> commands;
    // Each catalogue family paired with the runtime word its commands must have in the index.
    for (const auto& [family, runtime] :
         {std::pair{SharedCommands(), "both"}, std::pair{ConsoleCommands(), "console"},
          std::pair{WindowedCommands(), "windowed"}, std::pair{AddedCommands(), "both"},
          std::pair{ConsoleAddedCommands(), "console"}})
        for (const CommandEntry& e : family) commands.emplace_back(e, runtime);
    for (const auto& [e, runtime] : commands) {
        std::string name(e.name);
        known.insert(name);
        auto row = rows.find(name);
        if (row == rows.end()) {
            ADD_FAILURE() << "the command " << name << " has no row in docs/manual/commands/index.md";
            continue;
        }
        EXPECT_EQ(row->second.anchor, name) << "the index links " << name << " to another anchor";
        EXPECT_EQ(row->second.runtime, runtime) << "the runtime of " << name;
        auto page = kManual / "commands" / row->second.page;
        // ASSERT ends the whole test, not just this command, when the linked page is missing.
        ASSERT_TRUE(std::filesystem::exists(page)) << page;
        auto counts = EntrySignatures(Lines(page), name);
        if (!counts) {
            ADD_FAILURE() << row->second.page << " has no heading \"## " << name << "\"";
            continue;
        }
        std::multiset<size_t> expected;
        // Signatures compare as multisets of argument counts: order is free, but two signatures of
        // equal count need two lines.
        for (int i = 0; i < e.signatureCount; ++i) expected.insert(e.signatures[i].kinds.size());
        EXPECT_EQ(*counts, expected) << "the argument counts of the signature lines of " << name;
    }
    // The reverse check: an index row naming no catalogue command fails.
    for (const auto& [name, row] : rows)
        EXPECT_TRUE(known.count(name)) << "the command index lists " << name << ", which is no built-in command";
}

TEST(ManualIndex, EveryLibraryClassHasItsPage) {
    std::vector<std::string> twice;
    auto rows = ReadIndex(kManual / "classes" / "index.md", twice);
    EXPECT_TRUE(twice.empty()) << "listed twice in the class index: " << twice.front();
    std::set<std::string> known, console;
    // Names from Profile(false); a class of Profile(true) also found here must be listed as both,
    // otherwise as windowed.
    for (const LibraryClassEntry& c : test::Profile(false).classes()) console.insert(c.name);
    for (const LibraryClassEntry& c : test::Profile(true).classes()) {
        const std::string& name = c.name;
        known.insert(name);
        auto row = rows.find(name);
        if (row == rows.end()) {
            ADD_FAILURE() << "the class " << name << " has no row in docs/manual/classes/index.md";
            continue;
        }
        EXPECT_EQ(row->second.runtime, console.count(name) ? "both" : "windowed")
            << "the runtime of " << name;
        auto lines = Lines(kManual / "classes" / row->second.page);
        // A row without an anchor points at a page whose title is the class, one with an anchor at
        // a section heading; the anchor's text itself is not compared.
        std::string heading = row->second.anchor.empty() ? "# " + name : "## " + name;
        EXPECT_NE(std::find(lines.begin(), lines.end(), heading), lines.end())
            << row->second.page << " has no heading \"" << heading << "\"";
    }
    for (const auto& [name, row] : rows)
        EXPECT_TRUE(known.count(name)) << "the class index lists " << name << ", which is no library class";
}
