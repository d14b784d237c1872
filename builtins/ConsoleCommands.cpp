// print, println, read and readln: the console runtime's standard input and
// output. println ends its line with CR LF on every platform.
#include "builtins/Commands.h"
#include "platform/Console.h"

namespace velloc {

namespace {

void Cmd_Print(TZelBase& f, TZelSystem& s) {
    Value text;
    if (!TakeArg(f, s, text, "Print")) return;
    Interpreter(s).profile().write(text.str(), true);
}

void Cmd_Println(TZelBase& f, TZelSystem& s) {
    Value text;
    if (!TakeArg(f, s, text, "Println")) return;
    const RuntimeProfile& profile = Interpreter(s).profile();
    profile.write(text.str(), false);
    profile.write("\r\n", false);
}

void Cmd_Read(TZelBase& f, TZelSystem&) {
    std::string line;
    console::ReadLine(line, false);
    SetResult(f, Value(std::move(line)));
}

void Cmd_Readln(TZelBase& f, TZelSystem&) {
    std::string line;
    console::ReadLine(line, true);
    SetResult(f, Value(std::move(line)));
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
