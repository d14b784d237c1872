// What the window classes' member bodies share: the descriptor of a class
// with events (its event table), the property protocol in small steps, and
// finding the part of a receiver that holds the class's native object.
//
// A member may be called on the library instance itself or on a script
// object whose class derives from the library class; the script object
// carries the library instance as its peer. NativePart follows peers from the
// receiver to the first part of the wanted instance type, so a member of
// CControl reaches the control of a CButton, and one of CForm the window of a
// CMainForm.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/CallContext.h"
#include "engine/ObjectModel.h"
#include "windowclasses/EventTable.h"
#include "windowclasses/ObjectArguments.h"

namespace velloc {

// A window class's descriptor: the members and the table of handler texts
// of every control of the class. The table goes with the descriptor (one
// interpreter's); controls that outlive it stop reaching it.
class TZel_WindowClass : public TZel_Object {
  public:
    ~TZel_WindowClass() override;
    TEventTable events;
};

// The receiver's part of instance type T, found by following peers; null
// (after the report above, naming className) when there is none.
template <typename T> T* NativePart(CallContext& c, std::string_view className) {
    for (TZel_ObjectBase* o = c.receiver; o; o = o->peer())
        if (auto* part = dynamic_cast<T*>(o)) return part;
    ReportNoClassPart(c, className);
    return nullptr;
}

// --- the property protocol ---------------------------------------------
// A property body reads when IsWrite is false: it appends its value with
// ReturnText. A write takes the value with one of the Take... helpers (each
// ends property-set mode; false after an error has been reported, and then
// nothing may change) and ends with Assigned.
inline bool IsWrite(const CallContext& c);
void ReturnText(CallContext& c, std::string_view text);
void ReturnNumber(CallContext& c, int64_t number);
void ReturnTruth(CallContext& c, bool flag);
bool TakeText(CallContext& c, std::string& out, std::string_view displayName);
// The numeric check: "%sの引数には数値を指定してください。" with the display name.
bool TakeNumber(CallContext& c, int32_t& out, std::string_view displayName);
bool TakeTruth(CallContext& c, bool& out, std::string_view displayName);
void Assigned(MemberResult& result);

// A property that does nothing either way (a placeholder "text").
void NothingProperty(CallContext& c, MemberResult& result);

} // namespace velloc

#include "engine/ZelBase.h"

inline bool velloc::IsWrite(const CallContext& c) {
    return c.frame.propertySet;
}
