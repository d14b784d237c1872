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
    AddNonVisualClasses(profile);
    AddStandardConstants(profile);
    profile.output = [](std::string_view text, bool flush) {
        console::Write(text);
        if (flush) console::Flush();
    };
    profile.runtimeError = [](TZelmont&, int64_t line, const std::string& message) {
        console::Write(FormatMessage(SJIS("%d 行目で例外発生"), {std::to_string(line)}) + "\r\n");
        if (Debug::Enabled(Debug::Errors)) console::WriteError(message + "\r\n");
    };
    return profile;
}

} // namespace velloc
