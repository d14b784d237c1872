/*
 * Resolves a script argument to a library object. The value must convert to a 32-bit number; its
 * integer text is then looked up among the live instances, and the object's part of the wanted
 * class is returned. Each failure gives one error report.
 */
#include "windowclasses/ObjectArguments.h"

#include "builtins/Commands.h"
#include "platform/Encoding.h"

namespace velloc {

TZel_ObjectBase* TakeObjectArgument(CallContext& c, std::string_view displayName, std::string_view className,
                                    const std::string& classMessage) {
    Value v;
    if (!TakeArg(c, v, displayName)) return nullptr;
    int32_t ignored;
    if (!ToInt32(v, ignored)) {
        c.interpreter.ReportError(FormatMessage(SJIS("%sの引数には数値を指定してください。"), {displayName}));
        return nullptr;
    }
    int64_t number;
    TZel_ObjectBase* object = nullptr;
    if (v.integerText(number)) {
        auto it = c.system.instances.find(number);
        if (it != c.system.instances.end()) object = it->second;
    }
    TZel_ObjectBase* part =
        object && BelongsTo(object, className) ? FindClassPart(object, className) : nullptr;
    if (!part) c.interpreter.ReportError(classMessage);
    return part;
}

void ReportNoClassPart(CallContext& c, std::string_view className) {
    c.interpreter.ReportError(FormatMessage(SJIS("プロパティ呼び出しに失敗。`%s`"), {className}));
}

} // namespace velloc
