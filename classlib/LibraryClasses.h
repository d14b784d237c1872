// The non-visual library classes every runtime offers, in the order a
// profile lists them (a parent before the classes derived from it).
#pragma once

#include "engine/RuntimeProfile.h"

namespace velloc {

// CObject, CProcess, CStruct and CDate.
void AddNonVisualClasses(RuntimeProfile& profile);

} // namespace velloc
