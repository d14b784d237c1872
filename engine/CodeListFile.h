// Reading and writing code lists as files: one instruction line per text line;
// written with CR LF after every line, read with CR, LF or CR LF as line ends.
#pragma once

#include <string>
#include <vector>

namespace velloc {

// Throws HostFailure when the file cannot be read.
std::vector<std::string> ReadCodeListFile(const std::string& fileName);
// Throws HostFailure when the file cannot be written.
void WriteCodeListFile(const std::string& fileName, const std::vector<std::string>& codeList);
// The code-list file a source compiles to: its extension (the part of the
// file name from its last ".") replaced by ".cvl", or ".cvl" added.
std::string CompiledFileName(const std::string& source);
// Reads a whole file as bytes; throws HostFailure when it cannot be read.
std::string ReadWholeFile(const std::string& fileName);

} // namespace velloc
