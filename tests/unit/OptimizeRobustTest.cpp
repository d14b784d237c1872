// The optimizer on lists that the golden files do not show: generated
// programs whose jumps must still name the same instructions afterwards,
// random and malformed lists, and the choices made where a literal rewrite
// would change what a program does.
#include "optimizer/Optimize.h"

#include "platform/Encoding.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

struct Result {
    Lines code;
    bool hasErrors;
    Lines diagnostics;
};

Result optimize(Lines code) {
    Result r{std::move(code), true, {}};
    velloc::TOptimize(r.code, r.hasErrors, r.diagnostics);
    return r;
}

// ---- generated programs ----

// A body built from anchors (unique lines), jumps, foldable lines and call
// result round trips, with a header of function positions. Every jump and
// position names an anchor, a jump or a line of a round trip.
struct Generated {
    Lines code;
    std::vector<size_t> jumps;   // indexes of jmp/ujp/pos lines
    std::vector<size_t> targets; // the index each of them names
    size_t removableGroups = 0;  // round trips whose lines no jump names
};

Generated generate(std::mt19937& rng) {
    std::uniform_int_distribution<int> units(1, 40);
    std::uniform_int_distribution<int> kind(0, 3);
    int count = units(rng);

    // Body first, with placeholder operands; then the header in front.
    Lines body;
    std::vector<size_t> bodyJumps;
    std::vector<std::pair<size_t, size_t>> groups; // body index of "gvr:%sys%" and group number
    int anchor = 0;
    for (int u = 0; u < count; ++u) {
        switch (kind(rng)) {
        case 0:
            body.push_back("cmd:anchor" + std::to_string(anchor++));
            break;
        case 1:
            bodyJumps.push_back(body.size());
            body.push_back(rng() % 2 ? "jmp:" : "ujp:");
            break;
        case 2:
            body.push_back("exp:1 2 + ");
            break;
        default:
            body.insert(body.end(), {"cmd:f", "arg:0", "gvr:%sys%", "exp:%sys% ", "arg:0", "gvr:v"});
            groups.emplace_back(body.size() - 4, groups.size());
            break;
        }
    }
    body.push_back("ujp:close");

    std::uniform_int_distribution<size_t> anyBodyLine(0, body.size() - 1);
    size_t functions = rng() % 4;
    size_t header = functions * 2 + 1;
    Generated g;
    std::vector<size_t> bodyTargets;
    for (size_t f = 0; f < functions; ++f) {
        size_t t = anyBodyLine(rng);
        g.code.push_back("pos:" + std::to_string(t));
        g.code.push_back("sys:fn" + std::to_string(f));
        g.jumps.push_back(f * 2);
        bodyTargets.push_back(t);
    }
    g.code.push_back("hed:" + std::to_string(header));
    for (size_t j : bodyJumps) {
        size_t t = anyBodyLine(rng);
        body[j] += std::to_string(t);
        g.jumps.push_back(j + header);
        bodyTargets.push_back(t);
    }
    g.code.insert(g.code.end(), body.begin(), body.end());
    for (size_t t : bodyTargets) g.targets.push_back(t + header);

    // A round trip goes when none of its three lines is named; its fold is
    // not disturbed by the lines around it, which are never "exp:%sys% ".
    for (const auto& group : groups) {
        size_t first = group.first + header;
        bool named = false;
        for (size_t t : g.targets) named = named || (t >= first && t < first + 3);
        if (!named) ++g.removableGroups;
    }
    return g;
}

// Maps every surviving input line to its output index, using the fact that the
// optimizer only removes the three middle lines of unnamed round trips.
std::vector<long> survivorMap(const Generated& g) {
    std::vector<long> map(g.code.size(), -1);
    long out = 0;
    for (size_t i = 0; i < g.code.size(); ++i) {
        if (g.code[i] == "exp:%sys% ") {
            bool named = false;
            for (size_t t : g.targets) named = named || (t + 1 >= i && t <= i + 1);
            if (!named) {
                map[i - 1] = -1;
                --out;
                ++i; // the arg line
                continue;
            }
        }
        map[i] = out++;
    }
    return map;
}

TEST(OptimizeGenerated, JumpsNameTheSameInstructions) {
    std::mt19937 rng(20261212);
    for (int round = 0; round < 500; ++round) {
        Generated g = generate(rng);
        Result r = optimize(g.code);
        ASSERT_FALSE(r.hasErrors) << "round " << round;
        ASSERT_EQ(r.code.size(), g.code.size() - 3 * g.removableGroups) << "round " << round;
        std::vector<long> map = survivorMap(g);
        size_t header = 0;
        while (header < g.code.size() && g.code[header].rfind("hed:", 0) != 0) ++header;
        ++header;
        for (size_t k = 0; k < g.jumps.size(); ++k) {
            long from = map[g.jumps[k]];
            long to = map[g.targets[k]];
            ASSERT_GE(from, 0);
            ASSERT_GE(to, 0) << "round " << round << ": a named line was removed";
            const std::string& line = r.code[static_cast<size_t>(from)];
            ASSERT_EQ(line.substr(0, 4), g.code[g.jumps[k]].substr(0, 4));
            EXPECT_EQ(line.substr(4), std::to_string(to - static_cast<long>(header)))
                << "round " << round << " jump " << k << ": " << g.code[g.jumps[k]];
        }
        // Unnamed constant lines are folded, named ones kept as they are.
        for (size_t i = 0; i < g.code.size(); ++i) {
            if (g.code[i] != "exp:1 2 + " || map[i] < 0) continue;
            bool named = false;
            for (size_t t : g.targets) named = named || t == i;
            EXPECT_EQ(r.code[static_cast<size_t>(map[i])], named ? "exp:1 2 + " : "exp:3 ");
        }
    }
}

// Many jumps to one line: marks are stacked per line, so this stays linear.
TEST(OptimizeGenerated, ManyJumpsToOneLine) {
    Lines code{"hed:1", "cmd:f", "arg:0", "gvr:%sys%", "exp:%sys% ", "arg:0", "gvr:x"};
    const size_t jumps = 100000;
    for (size_t i = 0; i < jumps; ++i) code.push_back("ujp:5");
    Result r = optimize(code);
    ASSERT_FALSE(r.hasErrors);
    ASSERT_EQ(r.code.size(), 4 + jumps);
    EXPECT_EQ(r.code[3], "gvr:x");
    EXPECT_EQ(r.code[4], "ujp:2");
    EXPECT_EQ(r.code.back(), "ujp:2");
}

// ---- malformed input ----

TEST(OptimizeMalformed, RandomListsNeverBreakIt) {
    const std::vector<std::string> tags{"exp", "jmp", "ujp", "pos", "hed", "tgt",
                                        "jid", "gvr", "arg", "cmd", "",    "ex"};
    const std::vector<std::string> operands{"0",
                                            "1",
                                            "-1",
                                            "2",
                                            "7",
                                            "99",
                                            "-9223372036854775808",
                                            "9223372036854775807",
                                            "return",
                                            "x",
                                            "\"a",
                                            "'b",
                                            "%sys% ",
                                            "1 0 / ",
                                            "1 2 + ",
                                            "tgt:",
                                            "jid:",
                                            "0:",
                                            ":",
                                            "",
                                            "\"a\" 'b' + ",
                                            "\\",
                                            "5:jmp:1",
                                            "abc:tgt:0:x"};
    std::mt19937 rng(7);
    const std::string errorKind = velloc::Utf8ToCp932("[エラー]: ");
    for (int round = 0; round < 3000; ++round) {
        Lines code;
        size_t n = rng() % 12;
        for (size_t i = 0; i < n; ++i) {
            std::string line = tags[rng() % tags.size()];
            if (rng() % 5) line += ":";
            size_t parts = rng() % 3;
            for (size_t p = 0; p < parts; ++p) line += operands[rng() % operands.size()];
            code.push_back(line);
        }
        Result r = optimize(code);
        EXPECT_EQ(r.hasErrors, !r.diagnostics.empty()) << "round " << round;
        for (const std::string& d : r.diagnostics) EXPECT_EQ(d.rfind(errorKind, 0), 0u) << d;
        if (!r.hasErrors) {
            for (const std::string& line : r.code) {
                EXPECT_NE(line.rfind("tgt", 0), 0u) << "marker left in " << line;
                EXPECT_NE(line.rfind("jid", 0), 0u) << "marker left in " << line;
            }
        }
    }
}

struct Case {
    const char* name;
    Lines before;
    Lines after;
};

class OptimizeChoice : public ::testing::TestWithParam<Case> {};

TEST_P(OptimizeChoice, Rewrites) {
    Result r = optimize(GetParam().before);
    EXPECT_FALSE(r.hasErrors);
    EXPECT_EQ(r.code, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, OptimizeChoice,
    ::testing::Values(
        // A jump or position outside the list names no instruction: kept as written.
        Case{"JumpOutsideList",
             {"pos:50", "sys:f", "hed:3", "cmd:f", "arg:0", "gvr:%sys%", "exp:%sys% ", "arg:0", "gvr:x",
              "jmp:99", "ujp:-5"},
             {"pos:50", "sys:f", "hed:3", "cmd:f", "arg:0", "gvr:x", "jmp:99", "ujp:-5"}},
        // A "return f()" inside a block still returns the call's result.
        Case{"ReturnInsideBlock",
             {"hed:1", "clv:2", "cmd:f", "arg:0", "gvr:%sys%", "exp:%sys% ", "arg:return", "flv:2",
              "arg:null", "ujp:return"},
             {"hed:1", "clv:2", "cmd:f", "arg:return", "flv:2", "arg:null", "ujp:return"}},
        // A round trip whose argument line is a jump target stays whole, so the
        // jump keeps its instruction.
        Case{"RoundTripNextToTarget",
             {"hed:1", "cmd:f", "arg:0", "gvr:%sys%", "exp:%sys% ", "arg:0", "gvr:x", "ujp:4"},
             {"hed:1", "cmd:f", "arg:0", "gvr:%sys%", "exp:%sys% ", "arg:0", "gvr:x", "ujp:4"}},
        // Only a true round trip is removed: other neighbours stay.
        Case{"NotARoundTrip",
             {"hed:1", "cmd:f", "arg:0", "gvr:y", "exp:%sys% ", "arg:0", "exp:%sys% ", "gvr:z", "ujp:close"},
             {"hed:1", "cmd:f", "arg:0", "gvr:y", "exp:%sys% ", "arg:0", "exp:%sys% ", "gvr:z", "ujp:close"}},
        // A single-quoted text that means something else between double quotes
        // is not joined to a double-quoted one.
        Case{"NoRequoteWithQuoteOrBrace",
             {"exp:'a\"b' \"c\" + ", "exp:\"c\" '{x}' + ", "exp:'{x}' '{y}' + "},
             {"exp:'a\"b' \"c\" + ", "exp:\"c\" '{x}' + ", "exp:'{x}{y}' "}},
        // Literals are folded only where the interpreter, which compares and
        // adds the texts between the quotation marks (as numbers when both
        // read as numbers), gives the same value.
        Case{"LiteralsAsTheInterpreterSeesThem",
             {"exp:\"ab\" 'ab' == ", "exp:\"a \" \"a\" > ", "exp:\"1.4!\" 1.40 < ", "exp:\"1\" \"a\" + ",
              "exp:\"10\" \"9\" < ", "exp:\"5\" 5 == ", "exp:\"5\" 1 + ", "exp:\"1\" \"2\" + ",
              "exp:'1' '2' + "},
             {"exp:1 ", "exp:1 ", "exp:1 ", "exp:\"1a\" ", "exp:\"10\" \"9\" < ",
              "exp:\"5\" 5 == ", "exp:\"5\" 1 + ", "exp:\"1\" \"2\" + ", "exp:'1' '2' + "}},
        // Escapes and brace references make the value differ from the text.
        Case{"LiteralsWithRunTimeParts",
             {"exp:\"{x}\" \"{y}\" + ", "exp:\"{x}\" 1 + ",
              "exp:\"{x}\" \"a\" == ", "exp:\"a\\\"\" 'a\"' == ", "exp:\"a\\n\" 1 + "},
             {"exp:\"{x}\" \"{y}\" + ", "exp:\"{x}\" 1 + ",
              "exp:\"{x}\" \"a\" == ", "exp:\"a\\\"\" 'a\"' == ", "exp:\"a\\n1\" "}},
        // A literal glued to a word is no constant.
        Case{"GluedLiteral",
             {"exp:\"a\"b \"c\" + ", "exp:\"a  b\" "},
             {"exp:\"a\"b \"c\" + ", "exp:\"a  b\" "}},
        // A result that does not read back as a number is not folded: written as
        // a word it would be read as a name.
        Case{"InfinityIsText", {"exp:1E4000 1E4000 * 1 + "}, {"exp:1E4000 1E4000 * 1 + "}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
