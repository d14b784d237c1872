// The console runtime as a profile: the shared and the console command
// families, the non-visual library classes, the standard constants, standard
// output for what scripts write and "%d 行目で例外発生" for run-time errors.
#pragma once

#include "engine/RuntimeProfile.h"

namespace velloc {

RuntimeProfile ConsoleProfile();

} // namespace velloc
