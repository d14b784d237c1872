/*
 * Helpers shared by the library classes. A new instance is stored under its object number and
 * handed back to the member call as a made object. The standard destructor only asks the caller to
 * free the receiver. The class test and the class-part lookup both walk the peer chain starting at
 * the object itself.
 */
#include "classlib/ClassFramework.h"

#include "engine/TextHelpers.h"

namespace velloc {

void EnterInstance(TZelSystem& system, TZel_ObjectBase* instance, MemberResult& result, bool freeIfUnused) {
    // Storing under the object number replaces whatever the table held for that number.
    system.instances[instance->objectNumber()] = instance;
    result.code = MemberResult::ObjectMade;
    result.object = instance;
    result.freeIfUnused = freeIfUnused;
}

void StandardFree(CallContext&, MemberResult& result) {
    result.code = MemberResult::FreeReceiver;
}

bool BelongsTo(const TZel_ObjectBase* object, std::string_view className) {
    std::string folded = LowerText(className);
    // The match ignores case, because both sides go through LowerText; a null descriptor is
    // skipped rather than ending the walk.
    for (const TZel_ObjectBase* o = object; o; o = o->peer())
        if (o->descriptor() && LowerText(o->descriptor()->className) == folded) return true;
    return false;
}

TZel_ObjectBase* FindClassPart(TZel_ObjectBase* receiver, std::string_view className) {
    // Unlike BelongsTo, this comparison is exact, so className must be spelled as the descriptor's
    // className is.
    for (TZel_ObjectBase* o = receiver; o; o = o->peer())
        if (o->descriptor() && o->descriptor()->className == className) return o;
    return nullptr;
}

} // namespace velloc
