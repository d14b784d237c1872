#include "builtins/Commands.h"
#include "engine/TextHelpers.h"
#include "platform/Encoding.h"

namespace velloc {

TZelmont& Interpreter(TZelSystem& system) { return *system.interpreter; }

bool TakeArg(TZelBase& frame, TZelSystem& system, Value& out, std::string_view displayName) {
    if (frame.mainStack.empty()) {
        Interpreter(system).ReportStackError(displayName);
        out.clear();
        return false;
    }
    out = frame.mainStack.takeFront();
    return true;
}

bool ToInt32(const Value& v, int32_t& out) {
    Number n;
    if (!v.number(n)) return false;
    out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(NumberToInt64(n)) & 0xFFFFFFFFu));
    return true;
}

bool TakeInt(TZelBase& frame, TZelSystem& system, int32_t& out, std::string_view displayName) {
    Value v;
    if (!TakeArg(frame, system, v, displayName)) return false;
    if (!ToInt32(v, out)) {
        Interpreter(system).ReportError(FormatMessage(SJIS("%sの引数には数値を指定してください。"), {displayName}));
        return false;
    }
    return true;
}

void SetResult(TZelBase& frame, Value v) { frame.result = std::move(v); }

} // namespace velloc
