// The windowed runtime as a profile: the shared and the windowed command
// families, the non-visual library classes and the window classes. The window
// classes are descriptors without members for now, so that programs can name
// them and derive from them; their members, the windowed commands' bodies and
// the output and error windows come with the windowed runtime itself.
#pragma once

#include "engine/RuntimeProfile.h"

namespace velloc {

RuntimeProfile WindowProfile();

} // namespace velloc
