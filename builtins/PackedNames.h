// File names that may name a packed file. A stand-alone program extracts the
// files it carries into a private folder; a script still names them as they
// were packed. A name in the extracted-files list (compared without regard to
// case) names the extracted copy, which extraction wrote under its lower-case
// name; every other name is an ordinary file name. `load`, `copyfile`, and
// the picture loaders of the window classes read files this way.
#pragma once

#include <string>

#include "engine/ZelBase.h"

namespace velloc {

struct PackedName {
    std::string os;     // the path to open, as the operating system spells it
    std::string script; // the name for messages (Shift-JIS)
};

PackedName ResolvePackedName(const TZelSystem& system, const std::string& name);

} // namespace velloc
