// The desktop's terminal, for console programs started from a window: the
// program named by $TERMINAL, else x-terminal-emulator, else a known terminal
// found on PATH. Each terminal takes the command to run after its own option
// ("-e" for most, "-x" or "--" for some).
#pragma once

#include <string>
#include <vector>

namespace velloc {

// The full command (terminal, its option, then the words) that runs `words`
// in a terminal window; empty when no terminal is found.
std::vector<std::string> TerminalCommand(const std::vector<std::string>& words);

// The path of a program found on PATH (or the name itself when it holds a
// "/" and is executable); empty when there is none.
std::string FindProgramOnPath(const std::string& name);

} // namespace velloc
