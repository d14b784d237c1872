// Regular-expression commands.
#include "builtins/Commands.h"

namespace velloc {

std::span<const FamilyBody> RegexFamily() { return {}; }

} // namespace velloc
