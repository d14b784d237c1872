// The library classes that every interpreter enters into its class table at
// creation, in registration order. Their members are added by the class
// modules as each class is built.
#pragma once

#include "engine/ObjectModel.h"

namespace velloc {

void RegisterLibraryClasses(TZel_ObjectList& classes, bool windowed);

} // namespace velloc
