// Building a stand-alone program: the running runtime's own file followed by a
// container holding the packed files, the compiled program "Velloc.cvl" and
// the list "PackedFiles.pfl", every entry enciphered.
#pragma once

#include <string>
#include <vector>

namespace velloc {

// arguments: the command line after the program name, in Shift-JIS: source,
// options, output, files to pack. The compiled program is read from the
// source's name with the extension ".cvl", which the caller has just written.
// runtimeImage is the runtime's own file (an OS path); the output is
// outputFolder followed by the output argument ("" keeps it relative to the
// current directory). The working files go into a private folder of the
// temporary directory and are removed at the end.
// messages receives the texts to show the user (Shift-JIS, CR LF inside);
// returns true when the executable was written. A partly written executable is
// removed.
bool BuildExecutable(const std::vector<std::string>& arguments, const std::string& runtimeImage,
                     const std::string& outputFolder, std::vector<std::string>& messages);

// Writes target as every byte of first followed by every byte of second, with
// the executable bits set where the reading bits are. False (target removed)
// when anything fails or target is the same file as first or second.
bool JoinFiles(const std::string& target, const std::string& first, const std::string& second);

} // namespace velloc
