// Colour values of the window classes: a 24-bit integer with red in the low
// byte, green in the middle and blue in the high byte; the platform's system
// colours are 0x80000000 plus a system colour index, and "clNone" and
// "clDefault" are markers above the 24 bits.
#pragma once

#include <QColor>
#include <cstdint>
#include <string>
#include <string_view>

namespace velloc {

// The colour a script writes: "#RRGGBB" (a pair that is not hexadecimal
// counts as 0), an integer (decimal, or hexadecimal after "$"), anything
// else black.
uint32_t ReadColourText(std::string_view text);
// The colour's name when the table has one ("clRed", "clBtnFace"), else "$"
// and eight upper-case hexadecimal digits.
std::string ColourText(uint32_t colour);
// The colour on screen: system colours from the application's palette;
// clNone and clDefault give an invalid QColor (the widget's own).
QColor ToQColor(uint32_t colour);

inline constexpr uint32_t kSystemColour = 0x80000000u;
inline constexpr uint32_t kClWindowText = kSystemColour + 8;

} // namespace velloc
