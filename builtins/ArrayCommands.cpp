// Array, hash and variable commands.
#include "builtins/Commands.h"

namespace velloc {

std::span<const FamilyBody> ArrayFamily() { return {}; }

} // namespace velloc
