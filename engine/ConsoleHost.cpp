/*
 * Reports run-time errors on the console: the failing line number always goes to standard output,
 * and the message goes to standard error only under the errors debug flag.
 */
#include "engine/ConsoleHost.h"

#include "engine/Debug.h"
#include "platform/Console.h"
#include "platform/Encoding.h"

namespace velloc {

void ConsoleHost::ShowRuntimeError(TZelmont&, int64_t line, const std::string& message) {
    console::Write(FormatMessage(SJIS("%d 行目で例外発生"), {std::to_string(line)}) + "\r\n");
    if (Debug::Enabled(Debug::Errors)) console::WriteError(message + "\r\n");
}

void ConsoleHost::ShowDeleteFailures(const std::string& report) { console::Write(report + "\r\n"); }

} // namespace velloc
