// Field values live with their instance: they are released when it is freed,
// the leak counter sees them while they are alive, and a field used through
// its class keeps one value of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins/Commands.h"
#include "compiler/Compiler.h"
#include "tests/unit/TestSupport.h"

using namespace velloc;
using namespace velloc::test;

namespace {

// live(): the engine's heap blocks alive now.
void Cmd_Live(CallContext& c) {
    // The count goes back as a decimal string. The scripts subtract two such readings to see how
    // many engine blocks a step added or dropped.
    SetResult(c, Value(std::to_string(LeakCounter::Live())));
}

// Registering the probe under "live" is what lets every script run by run() call live() alongside
// the engine's own commands.
const CommandEntry kProbe[] = {Command("live", "", Cmd_Live)};

// run() compiles source with the probe added and expects the compiler to report nothing. It then
// runs the code and returns all printed text. When errors is given, it also receives the runtime
// errors the profile captured.
std::string run(const std::string& source, std::vector<std::string>* errors = nullptr) {
    CapturingProfile profile;
    profile.addCommands(kProbe);
    TSyntax syntax(profile);
    std::vector<std::string> diagnostics;
    // The sink keeps only the lines of the last error list it receives. An empty vector after
    // Compile therefore means no diagnostics were reported.
    syntax.SetDiagnosticsSink([&](const TErrorList& e) { diagnostics = e.Lines(); });
    std::vector<std::string> code;
    syntax.Compile(code, source);
    EXPECT_TRUE(diagnostics.empty()) << (diagnostics.empty() ? "" : diagnostics[0]);
    {
        // The interpreter lives in its own block, so it is destroyed before profile.errors and
        // profile.written are read. Anything it reports while being torn down is then already in
        // the profile.
        TZelmont interpreter(code, profile);
        interpreter.Run();
    }
    if (errors) *errors = profile.errors;
    return profile.written;
}

// Class K with two fields. It is put in front of the scripts that need instances holding two
// values.
const char* const kClass = "class K() {\n"
                           "  field v\n"
                           "  field w\n"
                           "}\n";

TEST(FieldStorage, FieldsAreCountedWhileAliveAndReleasedWithTheirInstance) {
    std::vector<std::string> errors;
    // All four readings are declared before the first live() call. Assigning to them later then
    // creates no new script variable between two readings.
    const std::string out = run(std::string(kClass) + "var made = 0\n"
                                                      "var filled = 0\n"
                                                      "var refilled = 0\n"
                                                      "var freed = 0\n"
                                                      "var a = K.create()\n"
                                                      "var b = K.create()\n"
                                                      "made = live()\n"
                                                      "a.v = \"x\"\n"
                                                      "a.w = \"y\"\n"
                                                      "b.v = \"z\"\n"
                                                      "filled = live()\n"
                                                      "a.v = \"again\"\n"
                                                      "a.w[2] = \"q\"\n"
                                                      "refilled = live()\n"
                                                      "a.free()\n"
                                                      "freed = live()\n"
                                                      "println(b.v + \" \" + (filled - made) + \" \" + "
                                                      "(refilled - filled) + \" \" + (filled - freed))\n"
                                                      "b.free()\n",
                                &errors);
    // Errors are checked first, so a runtime failure shows its message and not only a mismatched
    // output line.
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
    // Three values filled; refilling adds none; freeing a drops it and its two.
    EXPECT_EQ(out, "z 3 0 3\r\n");
}

// Doubling big ten times gives a 1024-character string, so each round stores a large value in v
// and a number in w[3] before freeing the object. churn(10) runs before the reading, so only the
// 2000 later rounds are measured. A difference of 0 means no round leaves a block alive.
TEST(FieldStorage, ALoopOfFilledAndFreedObjectsLeavesNothingBehind) {
    const std::string out = run(std::string(kClass) + "var big = \"x\"\n"
                                                      "for (var k = 0; k < 10; k = k + 1) {\n"
                                                      "  big = big + big\n"
                                                      "}\n"
                                                      "function churn(n) {\n"
                                                      "  for (var i = 0; i < n; i = i + 1) {\n"
                                                      "    var o = K.create()\n"
                                                      "    o.v = big + i\n"
                                                      "    o.w[3] = i\n"
                                                      "    o.free()\n"
                                                      "  }\n"
                                                      "}\n"
                                                      "var before = 0\n"
                                                      "churn(10)\n"
                                                      "before = live()\n"
                                                      "churn(2000)\n"
                                                      "println(live() - before)\n");
    EXPECT_EQ(out, "0\r\n");
}

// S.setcount(5) sets count through self in a static function, which is the class's own value.
// p.count = 1 is p's value, and q.count was never set.
TEST(FieldStorage, InstancesKeepTheirOwnValuesAndTheClassItsOwn) {
    std::vector<std::string> errors;
    const std::string out =
        run("class S() {\n"
            "  field count\n"
            "  field name\n"
            "  static function setcount(v) {\n"
            "    self.count = v\n"
            "  }\n"
            "  static function getcount() {\n"
            "    return self.count\n"
            "  }\n"
            "}\n"
            "S.setcount(5)\n"
            "var p = S.create()\n"
            "var q = S.create()\n"
            "p.name = \"p\"\n"
            "q.name = \"q\"\n"
            "p.count = 1\n"
            "println(p.name + q.name + \" \" + S.getcount() + \" \" + p.count + \" [\" + q.count + \"]\")\n"
            "p.free()\n"
            "var r = S.create()\n"
            "println(\"[\" + r.name + \"] \" + q.name + \" \" + S.getcount())\n",
            &errors);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
    // Trace: "p"+"q", the class count 5, p's 1, and q's empty count in brackets. After p.free(),
    // the new r has an empty name, q keeps "q", and the class still holds 5.
    EXPECT_EQ(out, "pq 5 1 []\r\n[] q 5\r\n");
}

} // namespace
