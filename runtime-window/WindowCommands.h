// The windowed runtime's command bodies: mes, confirm, wait, opendialog,
// savedialog and close, and the windowed forms of error and sendmessage.
// VellocProfile() is the windowed profile with these bodies, the window
// classes' members, the exception window for run-time errors and the compile
// error window for diagnostics.
#pragma once

#include <span>
#include <string>

#include "engine/RuntimeProfile.h"

namespace velloc {

std::span<const CommandEntry> WindowCommandBodies();

// The profile Velloc runs with.
const RuntimeProfile& VellocProfile();

// The windowed `error`'s message: the text used as a format with no values
// ("%%" is one "%", a "%" at the very end is dropped). False when a "%" is
// followed by anything else, which has no value to format.
bool FormatWithoutValues(const std::string& text, std::string& out);

} // namespace velloc
