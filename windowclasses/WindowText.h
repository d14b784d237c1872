// Texts at the boundary with Qt: the system keeps Shift-JIS bytes, Qt wants
// Unicode. A byte sequence that does not convert passes through unchanged
// (Cp932ToUtf8 and Utf8ToCp932 keep it).
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "platform/Encoding.h"

namespace velloc {

inline QString ToQt(std::string_view sjis) {
    return QString::fromStdString(Cp932ToUtf8(sjis));
}
inline std::string FromQt(const QString& text) {
    return Utf8ToCp932(text.toStdString());
}
// A message of the system's own (UTF-8 in the source) for a Qt widget.
inline QString Ui(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace velloc
