// The host's re-entrant invocation: handlers run while a command body is
// suspended, nest, keep a run-time error to themselves, and leave the
// suspended program's state as it was. The commands that invoke are added
// through the profile, as a windowed host adds its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins/Commands.h"
#include "compiler/Compiler.h"
#include "tests/unit/TestSupport.h"

using namespace velloc;
using namespace velloc::test;

namespace {

// What the test commands saw; reset by each test.
struct Seen {
    // Code texts handed to keep, in call order, for a test to run with InvokeCode once Run has
    // ended.
    std::vector<std::string> kept;
    // One flag per InvokeCode made by pump or pumpas, pushed as each returns, so a nested
    // handler's flag comes before the flag of the handler around it.
    std::vector<bool> completed;
    // Set by a test before it runs a handler that calls pumpas.
    TZel_ObjectBase* nestedSender = nullptr;
};
// Global because the commands are plain functions that get only a CallContext; SetUp resets it for
// each test.
Seen seen;

// pump(tail, code): runs code as a handler while this body is suspended;
// its tail argument is taken only afterwards, and its result text is begun
// before, so both must survive the handler.
void Cmd_Pump(CallContext& c) {
    Value code, tail;
    // The first TakeArg yields the last script argument, the handler, so the tail stays untaken on
    // the suspended body while the handler runs; on failure nothing is appended.
    if (!TakeArg(c, code, "pump")) return;
    // Begun before the handler runs: the expected "[t1]" shows this partial result outlives the
    // nested run.
    c.frame.result.append("[");
    // A run-time error in the handler ends only the handler and gives completed false; this body
    // goes on, as "main got [t3]" after bad shows.
    InvocationResult r = c.interpreter.InvokeCode(code.str());
    seen.completed.push_back(r.completed);
    if (!TakeArg(c, tail, "pump")) return;
    c.frame.result.append(tail.str() + "]");
}

// pumpas(code): runs code with the nested sender as its event sender.
void Cmd_PumpAs(CallContext& c) {
    Value code;
    if (!TakeArg(c, code, "pumpas")) return;
    // Runs code with seen.nestedSender as its event sender and records completion as pump does.
    seen.completed.push_back(c.interpreter.InvokeCode(code.str(), seen.nestedSender).completed);
}

// keep(code): the host keeps a handler to run later.
void Cmd_Keep(CallContext& c) {
    Value code;
    if (TakeArg(c, code, "keep")) seen.kept.push_back(code.str());
}

// senderof(): the event sender's object number, or "none".
void Cmd_SenderOf(CallContext& c) {
    TZel_ObjectBase* sender = c.interpreter.eventSender();
    // Gives the sender's object number as text, or "none" when eventSender returns null.
    SetResult(c, Value(sender ? std::to_string(sender->objectNumber()) : std::string("none")));
}

// The length of each kind string matches the command's argument count: pump takes two, senderof
// none.
const CommandEntry kHostFamily[] = {
    Command("pump", "nn", Cmd_Pump),
    Command("pumpas", "n", Cmd_PumpAs),
    Command("keep", "n", Cmd_Keep),
    Command("senderof", "", Cmd_SenderOf),
};

class Invocation : public ::testing::Test {
  protected:
    void SetUp() override {
        // Clears what earlier tests saw and adds the commands before load compiles, since both the
        // compiler and the interpreter take this profile.
        seen = Seen{};
        profile.addCommands(kHostFamily);
    }
    // Compiles source and makes its interpreter (not yet run).
    std::unique_ptr<TZelmont> load(const std::string& source) {
        TSyntax syntax(profile);
        std::vector<std::string> diagnostics;
        // The sink keeps the last error list it gets; an empty list after Compile means the source
        // compiled.
        syntax.SetDiagnosticsSink([&](const TErrorList& e) { diagnostics = e.Lines(); });
        std::vector<std::string> code;
        syntax.Compile(code, source);
        // EXPECT lets the test go on while reporting the first diagnostic line.
        EXPECT_TRUE(diagnostics.empty()) << (diagnostics.empty() ? "" : diagnostics[0]);
        EXPECT_FALSE(code.empty());
        return std::make_unique<TZelmont>(code, profile);
    }
    // Collects the program's written text, with CR LF line ends, and each reported error.
    CapturingProfile profile;
};

TEST_F(Invocation, HandlersNestWhileSuspendedAndAnErrorEndsOnlyItsHandler) {
    // x is shared by every handler, so inner adds 10 on each run: 10 nested in outer, then 20 and
    // 30 in the loop; local stays inside clean, so typeof(local) is undefined at the end.
    auto z = load("var x = 0\n"
                  "var inner = {\n"
                  "  x = x + 10\n"
                  "  println(\"inner \" + x)\n"
                  "}\n"
                  "var outer = {\n"
                  "  println(\"outer start \" + x)\n"
                  "  println(\"outer got \" + pump(\"t1\", inner))\n"
                  "  println(\"outer end \" + x)\n"
                  "}\n"
                  "var bad = {\n"
                  "  println(\"bad start\")\n"
                  "  nothing.call()\n"
                  "  println(\"bad unreachable\")\n"
                  "}\n"
                  "var clean = {\n"
                  "  var local = 5\n"
                  "  println(\"clean \" + (x + local))\n"
                  "}\n"
                  "println(\"main start\")\n"
                  "println(\"main got \" + pump(\"t2\", outer) + \" \" + x)\n"
                  "println(\"main got \" + pump(\"t3\", bad))\n"
                  "println(\"main got \" + pump(\"t4\", clean))\n"
                  "for (var i = 0; i < 2; i = i + 1) {\n"
                  "  println(\"loop \" + i + pump(\"t5\", inner))\n"
                  "}\n"
                  "println(\"main end \" + x + \" \" + typeof(local))\n");
    // Run returns only after main and every handler pumped during it have ended.
    z->Run();
    EXPECT_EQ(profile.written, "main start\r\n"
                               "outer start 0\r\n"
                               "inner 10\r\n"
                               "outer got [t1]\r\n"
                               "outer end 10\r\n"
                               "main got [t2] 10\r\n"
                               "bad start\r\n"
                               "main got [t3]\r\n"
                               "clean 15\r\n"
                               "main got [t4]\r\n"
                               "inner 20\r\n"
                               "loop 0[t5]\r\n"
                               "inner 30\r\n"
                               "loop 1[t5]\r\n"
                               "main end 30 undefined\r\n");
    // inner (nested), outer, bad, clean, inner, inner: in the order they ended.
    EXPECT_EQ(seen.completed, (std::vector<bool>{true, true, false, true, true, true}));
    // The only error is from bad's nothing.call(), and its text names nothing.
    ASSERT_EQ(profile.errors.size(), 1u);
    EXPECT_NE(profile.errors[0].find("nothing"), std::string::npos) << profile.errors[0];
    // Depth back at zero shows each nested invocation unwound.
    EXPECT_EQ(z->invocationDepth(), 0u);
    EXPECT_TRUE(z->finished());
}

TEST_F(Invocation, HostRunsHandlersAndFunctionsAfterTheProgramEnded) {
    // total becomes 2 from add(1, 1) in main; the later add("2", "3") raises it to 7, which the
    // third run of the second handler prints.
    auto z = load("var total = 0\n"
                  "function add(a, b) {\n"
                  "  total = total + a + b\n"
                  "  return a + b\n"
                  "}\n"
                  "function fails(a) {\n"
                  "  var n = a\n"
                  "  nothing.call()\n"
                  "  return n\n"
                  "}\n"
                  "keep({\n"
                  "  println(\"first \" + total)\n"
                  "  nothing.call()\n"
                  "  println(\"first unreachable\")\n"
                  "})\n"
                  "keep({ println(\"second \" + total) })\n"
                  "println(\"main \" + add(1, 1))\n");
    z->Run();
    ASSERT_EQ(seen.kept.size(), 2u);
    // Runs after Run has ended: first stops at nothing.call() before its second println.
    const InvocationResult first = z->InvokeCode(seen.kept[0]);
    const InvocationResult second = z->InvokeCode(seen.kept[1]);
    const Value arguments[] = {Value("2"), Value("3")};
    const InvocationResult sum = z->InvokeFunction("add", arguments);
    // A span of the first argument only, so fails gets a = "2" and ends with an empty value.
    const InvocationResult failed = z->InvokeFunction("fails", std::span(arguments, 1));
    // A built-in command is invoked by name too: length of "3" gives "1".
    const InvocationResult command = z->InvokeFunction("length", std::span(arguments + 1, 1));
    // An unknown name is not completed; it is the third error, with first and failed.
    const InvocationResult missing = z->InvokeFunction("nosuch", {});
    const InvocationResult third = z->InvokeCode(seen.kept[1]);

    EXPECT_FALSE(first.completed);
    EXPECT_TRUE(second.completed);
    EXPECT_TRUE(sum.completed);
    EXPECT_EQ(sum.value.str(), "5");
    EXPECT_FALSE(failed.completed);
    EXPECT_EQ(failed.value.str(), "");
    EXPECT_TRUE(command.completed);
    EXPECT_EQ(command.value.str(), "1");
    EXPECT_FALSE(missing.completed);
    EXPECT_TRUE(third.completed);
    EXPECT_EQ(profile.written, "main 2\r\nfirst 2\r\nsecond 2\r\nsecond 7\r\n");
    EXPECT_EQ(profile.errors.size(), 3u);
    EXPECT_EQ(z->system().frames.size(), 1u);
}

TEST_F(Invocation, TheEventSenderIsSetForItsHandlerAndRestoredAfter) {
    auto z = load("keep({\n"
                  "  println(\"a \" + senderof())\n"
                  "  pumpas({ println(\"b \" + senderof()) })\n"
                  "  println(\"a \" + senderof())\n"
                  "})\n");
    z->Run();
    ASSERT_EQ(seen.kept.size(), 1u);
    // Two distinct objects whose numbers the handlers print through senderof.
    TZel_ObjectBase a(nullptr), b(nullptr);
    seen.nestedSender = &b;
    // a is the sender of the kept handler; the nested pumpas swaps in b, and a is back once it
    // ends.
    EXPECT_TRUE(z->InvokeCode(seen.kept[0], &a).completed);
    // After the outermost invocation the sender is null again.
    EXPECT_EQ(z->eventSender(), nullptr);
    const std::string an = std::to_string(a.objectNumber()), bn = std::to_string(b.objectNumber());
    EXPECT_EQ(profile.written, "a " + an + "\r\nb " + bn + "\r\na " + an + "\r\n");
}

TEST_F(Invocation, ExitInAHandlerEndsEveryRunItInterrupted) {
    // exit(5) in quit, two invocations deep inside f, ends quit, nested, f and main at once: only
    // "main" and "handler" are written.
    auto z = load("var quit = {\n"
                  "  println(\"handler\")\n"
                  "  exit(5)\n"
                  "  println(\"handler unreachable\")\n"
                  "}\n"
                  "var nested = {\n"
                  "  var r = pump(\"n\", quit)\n"
                  "  println(\"nested unreachable\")\n"
                  "}\n"
                  "function f() {\n"
                  "  var r = pump(\"t\", nested)\n"
                  "  println(\"f unreachable\")\n"
                  "}\n"
                  "println(\"main\")\n"
                  "f()\n"
                  "println(\"main unreachable\")\n");
    z->Run();
    EXPECT_EQ(profile.written, "main\r\nhandler\r\n");
    EXPECT_EQ(seen.completed, (std::vector<bool>{false, false}));
    ASSERT_TRUE(z->requestedExit());
    EXPECT_EQ(*z->requestedExit(), 5);
    // An exit is not an error: no error flag and no error reported.
    EXPECT_FALSE(z->hadError());
    EXPECT_TRUE(profile.errors.empty());
    EXPECT_TRUE(z->finished());
}

TEST_F(Invocation, AHandlerAfterTheRunMayExitToo) {
    // A resident program: the host runs a kept handler after Run has ended.
    auto z = load("keep({\n"
                  "  println(\"before\")\n"
                  "  exit(9)\n"
                  "  println(\"after\")\n"
                  "})\n");
    z->Run();
    ASSERT_EQ(seen.kept.size(), 1u);
    // An exit in a handler after Run also reports not completed and records its code.
    EXPECT_FALSE(z->InvokeCode(seen.kept[0]).completed);
    EXPECT_EQ(profile.written, "before\r\n");
    ASSERT_TRUE(z->requestedExit());
    EXPECT_EQ(*z->requestedExit(), 9);
}

} // namespace
