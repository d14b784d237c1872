// A stand-alone program at interpreter start-up and end: the container
// appended to the running executable supplies the program ("Velloc.cvl") and
// the packed files, which are extracted into a private folder made with
// mkdtemp in the temporary directory and removed again when the interpreter
// ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velloc {

struct ExtractedFiles;

// When the running executable carries a container holding "Velloc.cvl",
// replaces codeList by that program, extracts "PackedFiles.pfl" and the files
// it lists, and records them and the folder in files. False (nothing changed) without such a program.
// A damaged container throws HostFailure, after removing what was written.
bool LoadAttachedProgram(std::vector<std::string>& codeList, ExtractedFiles& files);
// The same for any executable file.
bool LoadAttachedProgramFrom(const std::string& executablePath, std::vector<std::string>& codeList,
                             ExtractedFiles& files);

// Whether the running executable (or the one at executablePath) carries a
// container after its image, without reading the container: such a program
// reads no command line of its own, every argument is its script's.
bool CarriesAttachedProgram();
bool CarriesAttachedProgramIn(const std::string& executablePath);

// Deletes the extracted files and the private folder; returns the report of
// what could not be deleted ("ファイルの削除に失敗: " name CR LF each), or "".
std::string DeleteExtractedFiles(ExtractedFiles& files);

// Whether a packed name may become a file of the private folder: not empty,
// no path separator ("/", or "\" that is not the second byte of a double-byte
// character), not "." or "..", not one of the folder's own working names.
bool IsSafeEntryName(std::string_view name);

} // namespace velloc
