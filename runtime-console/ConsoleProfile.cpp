#include "runtime-console/ConsoleProfile.h"

#include "builtins/Catalogue.h"
#include "classlib/LibraryClasses.h"
#include "engine/Debug.h"
#include "engine/Zelmont.h"
#include "platform/Console.h"
#include "platform/Encoding.h"

namespace velloc {

RuntimeProfile ConsoleProfile() {
    RuntimeProfile profile(false);
    profile.addCommands(SharedCommands());
    profile.addCommands(ConsoleCommands());
    profile.addCommands(AddedCommands(), true);
    profile.addCommands(ConsoleAddedCommands(), true);
    AddNonVisualClasses(profile);
    AddStandardConstants(profile);
    profile.output = [](std::string_view text, bool flush) {
        console::Write(text);
        if (flush) console::Flush();
    };
    profile.runtimeError = [](TZelmont& interpreter, int64_t line, const std::string& message) {
        console::Write(FormatMessage(SJIS("%d 行目で例外発生"), {std::to_string(line)}) + "\r\n");
        // Standard error names the place: the source file and line when the
        // program was compiled in this run, else the code-list line. The debug
        // switch's "errors" keeps its own form, the message alone.
        if (Debug::Enabled(Debug::Errors))
            console::WriteError(message + "\r\n");
        else
            console::WriteError(DescribeLine(interpreter.profile().origin, line) + ": " + message + "\r\n");
    };
    return profile;
}

} // namespace velloc
