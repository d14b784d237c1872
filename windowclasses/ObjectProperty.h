// The getter side of object-valued properties ("font", and "menu",
// "images", "disabledimages" where they give wrappers): a new instance that
// wraps the native object in use (marked as not owning it), entered as a
// wrapper entry and freed at once when the reading is a statement of its
// own (free-if-unused). The setter side is TakeObjectArgument
// (ObjectArguments.h).
#pragma once

#include "engine/CallContext.h"
#include "engine/ObjectModel.h"

namespace velloc {

// Enters wrapper as a wrapper entry and reports it as the getter's new
// object, to be freed when the result is not used.
void ReturnWrapper(CallContext& c, MemberResult& result, TZel_ObjectBase* wrapper);

} // namespace velloc
