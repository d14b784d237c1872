// Text rules every layer shares. Texts are Shift-JIS (code page 932): a
// character is one byte, or two bytes when the first is a lead byte.
#pragma once

namespace velloc {

inline bool IsLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Whether b can be the second byte of a double-byte character. A quotation
// mark, a blank or a control character never can: a lead byte before one is
// a lone byte, and the mark keeps its meaning (the compiler reads source text
// so, byte by byte, and code lists must read back the same way).
inline bool CanBeTrailByte(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

} // namespace velloc
