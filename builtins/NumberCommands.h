// The number commands (inc and dec, rounding, trigonometry) are registered
// with the string family: StringFamily() lists these bodies after its own.
#pragma once

#include <span>

#include "builtins/Commands.h"

namespace velloc {

std::span<const FamilyBody> NumberBodies(); // NumberCommands.cpp

} // namespace velloc
