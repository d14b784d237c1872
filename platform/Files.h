// File names at the operating system's boundary: a script's or command line's
// name is Shift-JIS with "/" or "\" as separators; the operating system wants
// UTF-8 with "/".
#pragma once

#include <string>
#include <string_view>

namespace velloc {

std::string OsPath(std::string_view name);
// The folder of the running program, with a trailing "/", in Shift-JIS.
std::string ExecutableDirectory();
// The running program's own file, as the operating system names it.
std::string ExecutablePath();
// Reads a whole file, named as the operating system spells it. False for a
// folder, for a file that cannot be opened and for a read that fails.
bool ReadFileBytes(const std::string& osName, std::string& out);
// The temporary directory as the operating system names it: $TMPDIR, else
// "/tmp", with a trailing "/".
std::string TemporaryDirectory();

} // namespace velloc
