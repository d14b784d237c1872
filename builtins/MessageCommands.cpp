// error, systemtime and sendmessage.
#include "builtins/Commands.h"
#include "platform/Clock.h"

namespace velloc {

namespace {

void Cmd_Error(CallContext& c) {
    Value text;
    if (!TakeArg(c, text, "Error")) return;
    c.interpreter.ReportError(text.str());
}

void Cmd_SystemTime(CallContext& c) {
    SetResult(c, Value(std::to_string(MillisecondClock())));
}

// The console runtime has no windows of its own and delivers no window
// messages: after the argument checks the message goes nowhere and the result
// is 0, as for window 0.
void Cmd_SendMessage(CallContext& c) {
    Value lparam, wparam;
    int32_t message, window;
    if (!TakeArg(c, lparam, "SendMessage") || !TakeArg(c, wparam, "SendMessage")) return;
    if (!TakeInt(c, message, "SendMessage")) return;
    if (!TakeInt(c, window, "SendMessage")) return;
    SetResult(c, Value("0"));
}

} // namespace

std::span<const FamilyBody> MessageFamily() {
    static const FamilyBody bodies[] = {
        {"error", Cmd_Error},
        {"systemtime", Cmd_SystemTime},
        {"sendmessage", Cmd_SendMessage},
    };
    return bodies;
}

} // namespace velloc
