// Text rules every layer shares. Texts are Shift-JIS (code page 932): a
// character is one byte, or two bytes when the first is a lead byte.
#pragma once

namespace velloc {

inline bool IsLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

} // namespace velloc
