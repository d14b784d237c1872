// print, println, read and readln: the console runtime's standard input and
// output. println ends its line with CR LF on every platform.
#include "builtins/Commands.h"
#include "platform/Console.h"

namespace velloc {

namespace {

void Cmd_Print(CallContext& c) {
    Value text;
    if (!TakeArg(c, text, "Print")) return;
    c.interpreter.profile().write(text.str(), true);
}

void Cmd_Println(CallContext& c) {
    Value text;
    if (!TakeArg(c, text, "Println")) return;
    const RuntimeProfile& profile = c.interpreter.profile();
    profile.write(text.str(), false);
    profile.write("\r\n", false);
}

void Cmd_Read(CallContext& c) {
    std::string line;
    console::ReadLine(line, false);
    SetResult(c, Value(std::move(line)));
}

void Cmd_Readln(CallContext& c) {
    std::string line;
    console::ReadLine(line, true);
    SetResult(c, Value(std::move(line)));
}

} // namespace

std::span<const FamilyBody> ConsoleFamily() {
    static const FamilyBody bodies[] = {
        {"print", Cmd_Print},
        {"println", Cmd_Println},
        {"read", Cmd_Read},
        {"readln", Cmd_Readln},
    };
    return bodies;
}

} // namespace velloc
