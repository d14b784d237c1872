// The common pattern of the library classes: one descriptor (TZel_C<Name>)
// per class for the whole program, instances (TObj_C<Name>) that hold the
// native thing, the standard constructor and destructor, the class test, and
// finding the part of an object that belongs to a given library class.
#pragma once

#include <string_view>

#include "engine/CallContext.h"
#include "engine/ObjectModel.h"
#include "engine/ZelBase.h"

namespace velloc {

// Enters a new instance into the instance table and reports it as made.
void EnterInstance(TZelSystem& system, TZel_ObjectBase* instance, MemberResult& result, bool freeIfUnused = false);

// The standard destructor: the member call frees the receiver.
void StandardFree(CallContext& c, MemberResult& result);

// Whether an object, or any instance reached by following its peers, has a
// class of that name (any case).
bool BelongsTo(const TZel_ObjectBase* object, std::string_view className);

// Follows peers from the receiver to the instance whose class is exactly the
// named library class; null when the chain ends first.
TZel_ObjectBase* FindClassPart(TZel_ObjectBase* receiver, std::string_view className);

// The receiver's part of the named library class, as T; null when it has none.
template <typename T> T* ClassPart(CallContext& c, std::string_view className) {
    return dynamic_cast<T*>(FindClassPart(c.receiver, className));
}

} // namespace velloc
