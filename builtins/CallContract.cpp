/*
 * Helpers of the calling contract: they reach the interpreter through the system, take arguments
 * with error reporting and store a body's result in its frame.
 */
#include "builtins/Commands.h"
#include "engine/TextHelpers.h"
#include "platform/Encoding.h"

namespace velloc {

TZelmont& Interpreter(TZelSystem& system) {
    return *system.interpreter;
}

bool TakeArg(TZelBase& frame, TZelSystem& system, Value& out, std::string_view displayName) {
    return Interpreter(system).TakeArgument(frame, out, displayName);
}

bool TakeInt(TZelBase& frame, TZelSystem& system, int32_t& out, std::string_view displayName) {
    Value v;
    if (!TakeArg(frame, system, v, displayName)) return false;
    // A value that does not convert reports an error with the display name and returns false, so
    // the calling body stops.
    if (!ToInt32(v, out)) {
        Interpreter(system).ReportError(
            FormatMessage(SJIS("%sの引数には数値を指定してください。"), {displayName}));
        return false;
    }
    return true;
}

void SetResult(TZelBase& frame, Value v) {
    frame.result = std::move(v);
}

} // namespace velloc
