/*
 * Converts colours between script text, the 32-bit integer form and Qt colours. ReadColourText
 * parses what a script writes. ColourText turns an integer back into a table name or a "$"
 * hexadecimal form. ToQColor resolves the integer for drawing and looks system colours up in the
 * application palette through a fixed mapping from index to role.
 */
#include "windowclasses/Colours.h"

#include <QApplication>
#include <QPalette>
#include <cstdio>

#include "classlib/CStruct.h"

namespace velloc {

namespace {

struct NamedColour {
    const char* name;
    uint32_t value;
};

constexpr uint32_t S = kSystemColour;

// ColourText returns the first entry whose value matches, so a value listed twice would print
// under the earlier name.
constexpr NamedColour kNames[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
    {"clScrollBar", S + 0},
    {"clBackground", S + 1},
    {"clActiveCaption", S + 2},
    {"clInactiveCaption", S + 3},
    {"clMenu", S + 4},
    {"clWindow", S + 5},
    {"clWindowFrame", S + 6},
    {"clMenuText", S + 7},
    {"clWindowText", S + 8},
    {"clCaptionText", S + 9},
    {"clActiveBorder", S + 10},
    {"clInactiveBorder", S + 11},
    {"clAppWorkSpace", S + 12},
    {"clHighlight", S + 13},
    {"clHighlightText", S + 14},
    {"clBtnFace", S + 15},
    {"clBtnShadow", S + 16},
    {"clGrayText", S + 17},
    {"clBtnText", S + 18},
    {"clInactiveCaptionText", S + 19},
    {"clBtnHighlight", S + 20},
    {"cl3DDkShadow", S + 21},
    {"cl3DLight", S + 22},
    {"clInfoText", S + 23},
    {"clInfoBk", S + 24},
    {"clGradientActiveCaption", S + 27},
    {"clGradientInactiveCaption", S + 28},
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// This reads two hexadecimal digits starting at at. A pair that runs past the end, or that holds a
// character that is not a hex digit, gives 0. For example, in "#FF8" the pair at 3 needs index 4
// and gives 0.
uint32_t hexPair(std::string_view text, size_t at) {
    if (at + 1 >= text.size()) return 0;
    int high = hexDigit(text[at]), low = hexDigit(text[at + 1]);
    return high < 0 || low < 0 ? 0 : static_cast<uint32_t>(high * 16 + low);
}

// The palette role that stands for a system colour index.
QPalette::ColorRole systemRole(uint32_t index) {
    switch (index) {
    case 4:
    case 15:
    case 22:
        return QPalette::Button;
    case 5:
        return QPalette::Base;
    case 7:
    case 8:
    case 9:
        return QPalette::WindowText;
    case 13:
    case 2:
    case 27:
        return QPalette::Highlight;
    case 14:
        return QPalette::HighlightedText;
    case 16:
        return QPalette::Mid;
    case 17:
        return QPalette::PlaceholderText;
    case 18:
        return QPalette::ButtonText;
    case 20:
        return QPalette::Light;
    case 21:
        return QPalette::Shadow;
    case 23:
        return QPalette::ToolTipText;
    case 24:
        return QPalette::ToolTipBase;
    default:
        // Every index not listed above falls back to the window background role.
        return QPalette::Window;
    }
}

} // namespace

uint32_t ReadColourText(std::string_view text) {
    if (!text.empty() && text[0] == '#')
        return hexPair(text, 1) + hexPair(text, 3) * 256 + hexPair(text, 5) * 65536;
    int32_t value;
    // A negative integer converts to its unsigned bit pattern, so one with the top bit set comes
    // out as a system colour.
    if (ReadIntegerText(text, value)) return static_cast<uint32_t>(value);
    return 0;
}

std::string ColourText(uint32_t colour) {
    for (const NamedColour& named : kNames)
        if (named.value == colour) return named.name;
    char text[12];
    // Eight digits cover any 32-bit value, so the nine characters and the terminator fit in the
    // buffer; 0x123456 prints as "$00123456".
    std::snprintf(text, sizeof text, "$%08X", colour);
    return text;
}

QColor ToQColor(uint32_t colour) {
    // The system flag is tested first, and only the low byte chooses the role. For example,
    // 0x8000000F (clBtnFace) gives the palette's Button colour.
    if (colour & kSystemColour) return QApplication::palette().color(systemRole(colour & 0xFF));
    if (colour > 0xFFFFFF) return QColor();
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

} // namespace velloc
