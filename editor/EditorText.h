// The text of the editing area and the Shift-JIS bytes of a file.
//
// The editing control works in Unicode (UTF-8), the files are Shift-JIS. A
// file is split into lines at its bytes (CR, LF or CR LF all end a line, as
// everywhere in the system), then each line is converted character by
// character through the code-point table of platform/CodePoints, so bytes
// that have no Unicode form come back as private code points and are written
// back unchanged. Inside the editor every line ends with LF; files are written
// as lines each followed by CR LF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velloc {

// The editor text (UTF-8, LF line ends) of a file's bytes.
std::string EditorTextFromFile(std::string_view bytes);

// The file bytes of an editor text: every line followed by CR LF (a text that
// ends with a line break has no empty line after it). Characters without a
// Shift-JIS form are written as "?" and counted in *unconverted.
std::string FileBytesFromEditorText(std::string_view text, size_t* unconverted = nullptr);

// Writes a whole file by its operating-system (UTF-8) name; false when it
// cannot be written. (Reading is platform/Files' ReadFileBytes.)
bool WriteWholeFile(const std::string& path, std::string_view bytes);

} // namespace velloc
