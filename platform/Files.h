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

} // namespace velloc
