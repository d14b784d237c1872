// File and directory commands.
#include "builtins/Commands.h"

namespace velloc {

std::span<const FamilyBody> FileFamily() { return {}; }

} // namespace velloc
