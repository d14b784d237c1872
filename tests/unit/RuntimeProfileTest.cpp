// A runtime assembled from outside the core: the console profile with one more
// command family and one more library class, compiled and run through the
// same profile.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "builtins/Commands.h"
#include "classlib/CObject.h"
#include "classlib/ClassFramework.h"
#include "compiler/Compiler.h"
#include "tests/unit/TestSupport.h"

using namespace velloc;
using namespace velloc::test;

namespace {

// Takes one integer argument and sets twice its value as the result, leaving with no result when
// TakeInt fails; n is widened to int64_t first so that doubling cannot overflow, e.g. 2000000000
// gives "4000000000".
void Cmd_Twice(CallContext& c) {
    int32_t n;
    if (!TakeInt(c, n, "Twice")) return;
    SetResult(c, Value(std::to_string(2 * static_cast<int64_t>(n))));
}

// Appends its second argument to the variable named by the first.
void Cmd_Append(CallContext& c) {
    Value target, tail;
    // The last argument comes off first, so tail is taken before target; with s = "ab" and "cd"
    // the reference is written back as "abcd".
    if (!TakeArg(c, tail, "Append") || !TakeArg(c, target, "Append")) return;
    c.interpreter.WriteBack(c.reference(), Value(target.str() + tail.str()));
}

// In a signature, "n" is a plain value and "v" a variable passed by reference, so append's first
// argument is the variable that WriteBack changes.
const CommandEntry kExtraFamily[] = {
    Command("twice", "n", Cmd_Twice),
    Command("append", "vn", Cmd_Append),
};

// CCounter: each instance counts the calls of its "next".
class TObj_CCounter : public TObj_CObject {
  public:
    explicit TObj_CCounter(TZel_Object* descriptor) : TObj_CObject(descriptor) {}
    // Each instance starts at zero, so its first "next" gives "1".
    int64_t count = 0;
};

void CounterCreate(CallContext& c, MemberResult& result) {
    // Builds a counter peer for the calling class and enters it as the new instance in the result.
    EnterInstance(c.system, NewWithObjectPeer<TObj_CCounter>(c.owner), result);
}

// Increments before appending, so successive calls give "1", "2", and so on; it leaves with no
// result when ClassPart finds no counter part.
void CounterNext(CallContext& c, MemberResult&) {
    auto* counter = ClassPart<TObj_CCounter>(c, "CCounter");
    if (!counter) return;
    c.frame.result.append(std::to_string(++counter->count));
}

// Adds its one argument to the count and appends the new total: with the count at 2, step(10)
// gives "12".
void CounterStep(CallContext& c, MemberResult&) {
    auto* counter = ClassPart<TObj_CCounter>(c, "CCounter");
    Value by;
    if (!counter || !c.interpreter.TakeArgument(by, "CCounter.Step")) return;
    counter->count += std::stoll(by.str());
    c.frame.result.append(std::to_string(counter->count));
}

// Both "step:0" and "step:1" are listed as overloads, so step() and step(10) reach different
// bodies by argument count, and step:0 reuses CounterNext.
LibraryClassEntry CounterClass() {
    LibraryClassEntry entry;
    entry.name = "CCounter";
    entry.parent = "CObject";
    entry.makeDescriptor = [] {
        auto d = std::make_unique<TZel_Object>();
        d->AddMember("create", "pbc", "constructor", 0, CounterCreate);
        d->AddMember("free", "pbc", "destructor", 0, StandardFree);
        d->AddMember("next", "pbc", "function", 0, CounterNext);
        d->AddMember("step:0", "pbc", "function", 0, CounterNext);
        d->AddMember("step:1", "pbc", "function", 1, CounterStep);
        return d;
    };
    // Creates the same peer type as create, for whatever descriptor it is given.
    entry.makePeer = [](TZel_Object* descriptor) -> TZel_ObjectBase* {
        return NewWithObjectPeer<TObj_CCounter>(descriptor);
    };
    entry.overloads = {"step:0", "step:1"};
    return entry;
}

struct Outcome {
    std::vector<std::string> diagnostics;
    std::string written;
    std::vector<std::string> errors;
};

// Runs only when compilation gives code; written and errors are copied from the profile
// afterwards, so they hold everything the profile gathered.
Outcome compileAndRun(CapturingProfile& profile, const std::string& source) {
    Outcome out;
    TSyntax syntax(profile);
    syntax.SetDiagnosticsSink([&](const TErrorList& e) { out.diagnostics = e.Lines(); });
    std::vector<std::string> code;
    syntax.Compile(code, source);
    if (!code.empty()) {
        TZelmont interpreter(code, profile);
        interpreter.Run();
    }
    out.written = profile.written;
    out.errors = profile.errors;
    return out;
}

TEST(RuntimeProfile, ExtraFamilyAndClassReachCompilerAndInterpreter) {
    CapturingProfile profile;
    profile.addCommands(kExtraFamily);
    profile.addClass(CounterClass());
    const Outcome out =
        compileAndRun(profile, "var s = \"ab\"\n"
                               "append(s, \"cd\")\n"
                               "println(twice(21) + \" \" + s)\n"
                               "var c = CCounter.create()\n"
                               "c.next()\n"
                               "println(c.next())\n"
                               "println(c.step(10))\n"
                               "println(c.step())\n"
                               "class Tally(CCounter) {\n"
                               "  function twiceNext() {\n"
                               "    return twice(super.next())\n"
                               "  }\n"
                               "}\n"
                               "var t = Tally.create()\n"
                               "t.next()\n"
                               "println(t.twiceNext() + \" \" + getobject(t) + \" \" + c.classname())\n"
                               "c.free()\n");
    EXPECT_TRUE(out.diagnostics.empty()) << (out.diagnostics.empty() ? "" : out.diagnostics[0]);
    EXPECT_TRUE(out.errors.empty()) << (out.errors.empty() ? "" : out.errors[0]);
    // Traced: 21 doubled is 42 and s becomes "abcd"; c counts 1, 2, then step(10) 12 and step()
    // 13; t counts 1, so super.next() gives 2 and twiceNext 4.
    EXPECT_EQ(out.written, "42 abcd\r\n2\r\n12\r\n13\r\n4 tally CCounter\r\n");
}

TEST(RuntimeProfile, WithoutTheFamilyTheCompilerRejectsItsCommands) {
    CapturingProfile profile; // the plain console runtime
    const Outcome out = compileAndRun(profile, "println(twice(1))\n");
    // Without the family, twice is unknown to the compiler: one diagnostic, no code, nothing run.
    ASSERT_EQ(out.diagnostics.size(), 1u);
    EXPECT_EQ(out.written, "");
}

TEST(RuntimeProfile, ALaterFamilyReplacesACommandOfAnEarlierOne) {
    // Puts Cmd_Twice under the name println, so println(5) writes nothing and returns "10", which
    // print writes without a line end.
    static const CommandEntry kLoud[] = {Command("println", "n", Cmd_Twice)};
    CapturingProfile profile;
    profile.addCommands(kLoud);
    const Outcome out = compileAndRun(profile, "var x = println(5)\nprint(x)\n");
    EXPECT_TRUE(out.errors.empty());
    EXPECT_EQ(out.written, "10");
}

TEST(RuntimeProfile, SetClassPutsAClassInThePlaceOfItsNamesake) {
    CapturingProfile profile;
    LibraryClassEntry bare;
    bare.name = "ccounter";
    bare.parent = "CObject";
    profile.addClass(std::move(bare));
    LibraryClassEntry after;
    after.name = "CAfter";
    profile.addClass(std::move(after));
    // setClass replaces the entry whose name matches regardless of case, keeping its place before
    // CAfter instead of appending.
    profile.setClass(CounterClass());
    std::vector<std::string> names;
    for (const LibraryClassEntry& c : profile.classes()) names.push_back(c.name);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()),
              std::vector<std::string>({"CCounter", "CAfter"}));
    const Outcome out = compileAndRun(profile, "var c = CCounter.create()\nc.next()\nprintln(c.next())\n");
    EXPECT_TRUE(out.errors.empty()) << (out.errors.empty() ? "" : out.errors[0]);
    EXPECT_EQ(out.written, "2\r\n");
}

TEST(RuntimeProfile, ConstantsComeFromTheProfile) {
    CapturingProfile profile;
    profile.addConstant("answer", "42");
    // red is not defined by the script, so its 255 comes from the console profile, and answer from
    // addConstant.
    const Outcome out = compileAndRun(profile, "print(red + \"/\" + answer)\n");
    EXPECT_EQ(out.written, "255/42");
}

} // namespace
