// The library classes that every interpreter enters into its class table at
// creation, in registration order. Their members are added by the class
// modules as each class is built.
#pragma once

#include <span>

#include "engine/ObjectModel.h"

namespace velloc {

// The names of the library classes a runtime offers, in registration order.
std::span<const char* const> LibraryClassNames(bool windowed);

void RegisterLibraryClasses(TZel_ObjectList& classes, bool windowed);

} // namespace velloc
