// Border styles of forms ("style") and their Qt equivalents:
//   sizeable     a normal window, resizable
//   single       a window with a fixed size
//   dialog       a dialog frame (title and close button only), fixed size
//   toolwindow   a tool window, fixed size
//   sizetoolwin  a tool window, resizable
//   none         no frame at all
// A fixed size is kept as the window's minimum and maximum, and follows the
// size the script gives the window.
#pragma once

#include <string_view>

class QWidget;

namespace velloc {

enum class BorderStyle { Sizeable, Single, Dialog, ToolWindow, SizeToolWin, None };

// The style a script names (lower case); any other text is Sizeable.
BorderStyle ReadBorderStyle(std::string_view lowered);
// "Sizeable", "Single", "dialog", "ToolWindow", "SizeToolWin", "None".
const char* BorderStyleName(BorderStyle style);

BorderStyle BorderStyleOf(const QWidget* window);
void SetBorderStyle(QWidget* window, BorderStyle style);
// Whether the window's style keeps its size fixed.
bool HasFixedSize(const QWidget* window);

} // namespace velloc
