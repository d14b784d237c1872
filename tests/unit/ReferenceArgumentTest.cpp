// By-reference arguments: the dispatcher takes a command's "v" references
// off the reference stack as its signature says, hands them to the body in
// the call context and releases them however the body leaves (writing back,
// returning early, reporting a run-time error, throwing a host failure), so
// that the next call's reference is its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins/Commands.h"
#include "compiler/Compiler.h"
#include "engine/HostFailure.h"
#include "tests/unit/TestSupport.h"

using namespace velloc;
using namespace velloc::test;

namespace {

// What peek saw of each reference: the text written, the name, the
// subscripts, and how deep the reference stack still was inside the body.
struct Peeked {
    std::string written;
    std::string name;
    std::vector<std::string> subscripts;
    size_t stackDepth;
};
std::vector<Peeked> peeked;

void Record(CallContext& c) {
    Peeked p{std::string(c.reference().written()),
             std::string(c.reference().name()),
             {},
             c.system.referenceStack.size()};
    for (const Value& s : c.reference().subscripts) p.subscripts.push_back(s.str());
    peeked.push_back(std::move(p));
}

// peek(v): records its reference and leaves without writing back.
void Cmd_Peek(CallContext& c) {
    Record(c);
    Value unused;
    TakeArg(c, unused, "Peek");
}

// mark(v, n): writes n into the variable, or leaves early when n is "skip".
void Cmd_Mark(CallContext& c) {
    Value value, current;
    if (!TakeArg(c, value, "Mark") || !TakeArg(c, current, "Mark")) return;
    if (value.str() == "skip") return;
    c.interpreter.WriteBack(c.reference(), value);
}

// fail(v): reports a run-time error before using its reference.
void Cmd_Fail(CallContext& c) {
    Record(c);
    c.interpreter.ReportError("fail");
}

// throwing(v): leaves by a host failure.
void Cmd_Throwing(CallContext& c) {
    Record(c);
    throw HostFailure("thrown");
}

const CommandEntry kFamily[] = {
    Command("peek", "v", Cmd_Peek),
    Command("mark", "vn", Cmd_Mark),
    Command("fail", "v", Cmd_Fail),
    Command("throwing", "v", Cmd_Throwing),
};

std::vector<std::string> Compile(const RuntimeProfile& profile, const std::string& source) {
    TSyntax syntax(profile);
    std::vector<std::string> diagnostics;
    syntax.SetDiagnosticsSink([&](const TErrorList& e) { diagnostics = e.Lines(); });
    std::vector<std::string> code;
    syntax.Compile(code, source);
    EXPECT_FALSE(code.empty()) << source << (diagnostics.empty() ? "" : diagnostics[0]);
    return code;
}

struct ReferenceArguments : ::testing::Test {
    ReferenceArguments() {
        profile.addCommands(kFamily);
        peeked.clear();
    }
    CapturingProfile profile;
};

TEST_F(ReferenceArguments, EachBodyGetsItsOwnReferenceWithTheElementsSubscripts) {
    TZelmont z(Compile(profile, "var a = 1\n"
                                "var b = \"\"\n"
                                "b[2] = \"q\"\n"
                                "var h = \"\"\n"
                                "h[\"key\"] = \"v\"\n"
                                "var i = 2\n"
                                "var made = \"\"\n"
                                "peek(a)\n"
                                "peek(b[i])\n"
                                "peek(h[\"key\"])\n"
                                "peek(h[b[i]])\n"
                                "mark(a, \"skip\")\n"
                                "mark(b[i], \"x\")\n"
                                "mark(h[\"q\"], \"y\")\n"
                                "mark(made, \"z\")\n"
                                "println(a + \" \" + b[2] + \" \" + h[\"q\"] + \" \" + made)\n"),
               profile);
    z.Run();
    ASSERT_TRUE(profile.errors.empty()) << profile.errors[0];
    EXPECT_EQ(profile.written, "1 x y z\r\n");
    ASSERT_EQ(peeked.size(), 4u);
    const struct {
        const char* name;
        std::vector<std::string> subscripts;
    } expected[] = {{"a", {}}, {"b", {"2"}}, {"h", {"key"}}, {"h", {"q"}}};
    for (size_t i = 0; i < peeked.size(); ++i) {
        EXPECT_EQ(peeked[i].name, expected[i].name) << i;
        EXPECT_EQ(peeked[i].subscripts, expected[i].subscripts) << i;
        // Taken before the body ran: nothing of it is left on the stack.
        EXPECT_EQ(peeked[i].stackDepth, 0u) << i;
    }
    EXPECT_EQ(peeked[1].written, "#1:b");
    EXPECT_EQ(z.system().referenceStack.size(), 0u);
}

TEST_F(ReferenceArguments, ARunTimeErrorOrAHostFailureInTheBodyLeavesNoReferenceBehind) {
    const struct {
        const char* call;
        bool throws;
    } cases[] = {{"fail(a[1])", false}, {"throwing(a)", true}};
    for (const auto& c : cases) {
        peeked.clear();
        profile.errors.clear();
        TZelmont z(Compile(profile, std::string("var a = \"\"\n"
                                                "a[1] = 1\n"
                                                "var b = 2\n"
                                                "var after = {\n"
                                                "  peek(b)\n"
                                                "  mark(b, \"3\")\n"
                                                "}\n") +
                                        c.call + "\nmark(b, \"no\")\n"),
                   profile);
        bool threw = false;
        try {
            z.Run();
        } catch (const HostFailure&) {
            threw = true;
        }
        EXPECT_EQ(threw, c.throws) << c.call;
        EXPECT_EQ(profile.errors.size(), c.throws ? 0u : 1u) << c.call;
        EXPECT_EQ(z.system().referenceStack.size(), 0u) << c.call;
        ASSERT_EQ(peeked.size(), 1u) << c.call;
        EXPECT_EQ(peeked[0].name, "a");
        if (c.throws) continue;
        EXPECT_EQ(peeked[0].subscripts, std::vector<std::string>{"1"});
        // The program stopped before its last line; a handler run afterwards
        // gets its own reference and writes its own variable.
        EXPECT_EQ(z.FindVisible("b")->value.str(), "2");
        InvocationResult r = z.InvokeCode(z.FindVisible("after")->value.str());
        EXPECT_TRUE(r.completed);
        ASSERT_EQ(peeked.size(), 2u);
        EXPECT_EQ(peeked[1].name, "b");
        EXPECT_EQ(z.FindVisible("b")->value.str(), "3");
        EXPECT_EQ(z.system().referenceStack.size(), 0u);
    }
}

} // namespace
