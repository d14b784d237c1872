// error, systemtime and sendmessage.
#include "builtins/Commands.h"
#include "platform/Clock.h"

namespace velloc {

namespace {

void Cmd_Error(TZelBase& f, TZelSystem& s) {
    Value text;
    if (!TakeArg(f, s, text, "Error")) return;
    Interpreter(s).ReportError(text.str());
}

void Cmd_SystemTime(TZelBase& f, TZelSystem&) { SetResult(f, Value(std::to_string(MillisecondClock()))); }

// The console runtime has no windows of its own and delivers no window
// messages: after the argument checks the message goes nowhere and the result
// is 0, as for window 0.
void Cmd_SendMessage(TZelBase& f, TZelSystem& s) {
    Value lparam, wparam;
    int32_t message, window;
    if (!TakeArg(f, s, lparam, "SendMessage") || !TakeArg(f, s, wparam, "SendMessage")) return;
    if (!TakeInt(f, s, message, "SendMessage")) return;
    if (!TakeInt(f, s, window, "SendMessage")) return;
    SetResult(f, Value("0"));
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
