/*
 * Implements the property protocol helpers declared in WindowClass.h and the window-class
 * descriptor's destructor. The Return helpers append text to the frame's result, so a reading body
 * may call them more than once and the pieces are joined. The Take helpers read the written value
 * and always clear property-set mode, whether or not the take succeeded.
 */
#include "windowclasses/WindowClass.h"

#include "builtins/Commands.h"
#include "engine/TextHelpers.h"
#include "platform/Encoding.h"
#include "windowclasses/EventDispatcher.h"

namespace velloc {

TZel_WindowClass::~TZel_WindowClass() {
    // Cuts off controls that still point at this table, so they do not reach it after the
    // descriptor is gone.
    DisconnectTable(events);
}

void ReturnText(CallContext& c, std::string_view text) {
    c.frame.result.append(text);
}

void ReturnNumber(CallContext& c, int64_t number) {
    c.frame.result.append(std::to_string(number));
}

void ReturnTruth(CallContext& c, bool flag) {
    c.frame.result.append(BoolText(flag));
}

bool TakeText(CallContext& c, std::string& out, std::string_view displayName) {
    Value v;
    bool taken = TakeArg(c, v, displayName);
    // Cleared even on failure, so a failed write still leaves property-set mode.
    c.frame.propertySet = false;
    // On failure, out keeps its previous value.
    if (taken) out = v.str();
    return taken;
}

bool TakeNumber(CallContext& c, int32_t& out, std::string_view displayName) {
    bool taken = TakeInt(c, out, displayName);
    c.frame.propertySet = false;
    return taken;
}

bool TakeTruth(CallContext& c, bool& out, std::string_view displayName) {
    std::string text;
    if (!TakeText(c, text, displayName)) return false;
    // The argument's text decides the flag through IsTrue.
    out = IsTrue(text);
    return true;
}

void Assigned(MemberResult& result) {
    result.code = MemberResult::PropertyAssigned;
}

void NothingProperty(CallContext& c, MemberResult& result) {
    // A read appends nothing, so the result stays empty.
    if (!IsWrite(c)) return;
    std::string ignored;
    // The value is taken and dropped, and the write counts as assigned only when the take
    // succeeded.
    if (TakeText(c, ignored, c.name)) Assigned(result);
}

} // namespace velloc
