// The script's environment: environment variables (getenv), its own
// arguments (args), its exit code (exit) and the end of standard input (eof).
#include <cstdlib>

#include "builtins/Commands.h"
#include "platform/Console.h"
#include "platform/Encoding.h"

namespace velloc {

namespace {

// The value of an environment variable, "" when it is not set. Names and
// values cross the boundary to the operating system, so they are converted
// like file names.
void Cmd_GetEnv(CallContext& c) {
    Value name;
    if (!TakeArg(c, name, "GetEnv")) return;
    const char* value = std::getenv(Cp932ToUtf8(name.str()).c_str());
    SetResult(c, Value(value ? Utf8ToCp932(value) : std::string()));
}

// The script's arguments, one per line.
void Cmd_Args(CallContext& c) {
    std::string lines;
    for (const std::string& argument : c.interpreter.profile().scriptArguments) {
        lines += argument;
        lines += "\r\n";
    }
    SetResult(c, Value(std::move(lines)));
}

// Ends the program as its end does; the runtime exits with the code's low
// eight bits, as the operating system keeps them.
void Cmd_Exit(CallContext& c) {
    int32_t code = 0;
    if (!TakeInt(c, code, "Exit")) return;
    c.interpreter.EndProgram(code & 0xFF);
}

// "1" when no further byte can be read from standard input. It waits for the
// next byte (or the end) and leaves it to be read.
void Cmd_Eof(CallContext& c) {
    SetResult(c, Value::FromBool(console::AtEnd()));
}

} // namespace

std::span<const FamilyBody> EnvironmentFamily() {
    static const FamilyBody bodies[] = {
        {"getenv", Cmd_GetEnv},
        {"args", Cmd_Args},
        {"exit", Cmd_Exit},
        {"eof", Cmd_Eof},
    };
    return bodies;
}

} // namespace velloc
