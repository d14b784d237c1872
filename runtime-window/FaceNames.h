// The Windows face names the windows are designed with ("ＭＳ Ｐゴシック",
// "ＭＳ ゴシック", "MS UI Gothic") resolved to installed Japanese fonts: each
// name is asked of fontconfig with the Japanese language, proportional or
// fixed as the face is, and the family found becomes Qt's substitute for it.
#pragma once

#include <QFont>

namespace velloc {

inline constexpr const char* kFacePGothic = "ＭＳ Ｐゴシック";
inline constexpr const char* kFaceGothic = "ＭＳ ゴシック";
inline constexpr const char* kFaceUIGothic = "MS UI Gothic";

// Installs the substitutes once; call after the QApplication exists.
void MapWindowsFaceNames();

// The face at a point size, or a pixel size when pixels is true.
QFont WindowsFont(const char* face, int size, bool pixels = false);

} // namespace velloc
