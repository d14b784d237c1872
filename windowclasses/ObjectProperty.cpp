/*
 * Flags the instance as a non-owning wrapper, then enters it free-if-unused.
 */
#include "windowclasses/ObjectProperty.h"

#include "classlib/ClassFramework.h"

namespace velloc {

void ReturnWrapper(CallContext& c, MemberResult& result, TZel_ObjectBase* wrapper) {
    wrapper->wrapper = true;
    EnterInstance(c.system, wrapper, result, true);
}

} // namespace velloc
