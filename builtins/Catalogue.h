// The built-in commands of the language library as families a runtime adds to
// its profile: every command's name, its compile-time parameter kinds and its
// body. The shared family is offered by every runtime; the console and the
// windowed runtime each add their own family after it.
#pragma once

#include <span>

#include "engine/RuntimeProfile.h"

namespace velloc {

// The commands of every runtime, in registration order.
std::span<const CommandEntry> SharedCommands();
// print, println, read and readln.
std::span<const CommandEntry> ConsoleCommands();
// The additions to the language (getenv, args, exit, sqrt, sort, urlencode,
// listfiles, toutf8 ...), offered by both runtimes. A runtime adds them as
// hideable: a script's own name of the same spelling wins.
std::span<const CommandEntry> AddedCommands();
// eof, an addition only the console runtime offers.
std::span<const CommandEntry> ConsoleAddedCommands();
// mes, confirm, wait, opendialog, savedialog and close, without bodies: known
// to the compiler; the windowed runtime adds the bodies with a family of its own.
std::span<const CommandEntry> WindowedCommands();

// true, false and the colour names.
void AddStandardConstants(RuntimeProfile& profile);

} // namespace velloc
