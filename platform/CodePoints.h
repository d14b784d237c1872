// Shift-JIS characters as Unicode code points, with every byte sequence kept.
//
// Each Shift-JIS character (one byte, or a lead byte with the byte after it)
// becomes one code point. A character whose Unicode form would not convert
// back to the same bytes (a lone lead byte, an unassigned code, or the second
// of two codes that share one Unicode character) gets a private-use code point
// of its own: 0xF0000 + byte for a single byte, 0x100000 + lead * 256 + trail
// for a pair. Every distinct byte sequence thus stays a distinct character, and
// converting the code points back gives exactly the bytes they came from. The
// regular-expression commands match over this form, and the editor edits it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velloc {

// A Shift-JIS text as UTF-8 code points, and, when asked for, the Shift-JIS
// offset of every UTF-8 byte (each byte of a character leads back to the
// character's first Shift-JIS byte) followed by the offset of the end.
struct CodePointText {
    std::string utf8;
    std::vector<uint32_t> offsets;
};

CodePointText Cp932ToCodePoints(std::string_view sjis, bool withOffsets = false);

// The Shift-JIS bytes of one code point, or "" when it has none.
std::string CodePointToCp932(uint32_t cp);

// UTF-8 text (as made by Cp932ToCodePoints, or typed by a user) back to
// Shift-JIS. A character without a Shift-JIS form becomes "?" and is counted in
// *unconverted; a malformed UTF-8 byte is kept as it is.
std::string CodePointsToCp932(std::string_view utf8, size_t* unconverted = nullptr);

} // namespace velloc
