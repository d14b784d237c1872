// The text of the editing area and the bytes of a file.
//
// The editing control works in Unicode (UTF-8); files are Shift-JIS, or UTF-8
// as Linux editors write them. A file is split into lines at its bytes (CR,
// LF or CR LF all end a line, as everywhere in the system). A Shift-JIS line
// is converted character by character through the code-point table of
// platform/CodePoints, so bytes that have no Unicode form come back as
// private code points and are written back unchanged; a UTF-8 line is taken
// as it is. Inside the editor every line ends with LF; files are written as
// lines each followed by CR LF, in the encoding they were read in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velloc {

enum class FileEncoding {
    ShiftJis,    // the system's own
    Utf8,        // without a byte-order mark
    Utf8WithBom, // written back with its byte-order mark
};

// The encoding a file's bytes are read in: UTF-8 when they start with the
// UTF-8 byte-order mark and the rest is valid UTF-8, or when they are valid
// UTF-8 holding at least one multi-byte sequence (Shift-JIS Japanese text
// almost never is), as the compiler reads sources; Shift-JIS otherwise.
FileEncoding DetectFileEncoding(std::string_view bytes);

// The editor text (UTF-8, LF line ends) of a file's bytes read in encoding
// (a byte-order mark is not part of the text).
std::string EditorTextFromFile(std::string_view bytes, FileEncoding encoding = FileEncoding::ShiftJis);

// The file bytes of an editor text in encoding: every line followed by CR LF
// (a text that ends with a line break has no empty line after it), after the
// byte-order mark for Utf8WithBom. Characters without a Shift-JIS form are
// written as "?" and counted in *unconverted (always 0 for UTF-8).
std::string FileBytesFromEditorText(std::string_view text, FileEncoding encoding = FileEncoding::ShiftJis,
                                    size_t* unconverted = nullptr);

// Writes a whole file by its operating-system (UTF-8) name; false when it
// cannot be written. (Reading is platform/Files' ReadFileBytes.)
bool WriteWholeFile(const std::string& path, std::string_view bytes);

} // namespace velloc
