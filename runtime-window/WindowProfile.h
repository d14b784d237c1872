// The windowed runtime as a profile: the shared and the windowed command
// families, the non-visual library classes and the window classes. Here the
// window classes are descriptors without members, so that the compiler (and
// the core's tests) can name them and derive from them; the windowed runtime
// (VellocProfile) puts the classes with their members (windowclasses/) in
// their place, with the windowed commands' bodies and windows.
#pragma once

#include "engine/RuntimeProfile.h"

namespace velloc {

RuntimeProfile WindowProfile();

} // namespace velloc
