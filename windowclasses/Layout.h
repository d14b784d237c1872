// Docking controls in their parent's client area ("layout"). Each parent
// keeps the controls docked in it in the order they were docked; docking
// lays them out again: first every top control (full free width, its own
// height, from the top down), then bottom, left and right, each taking its
// side of what is left, and last the client controls, which fill the rest.
// Hidden controls take no room. The parent's client area is its contents
// rectangle, so a window that shows a menu bar above its controls keeps the
// bar out of it with a top contents margin. Resizing the parent docks again.
#pragma once

#include <string_view>

class QWidget;

namespace velloc {

enum class Align { None, Top, Bottom, Left, Right, Client };

// "top", "bottom", "left", "right", "client" (lower case); anything else None.
Align ReadAlign(std::string_view lowered);
// "None", "Top", "Bottom", "Left", "Right", "Client".
const char* AlignName(Align align);

Align AlignOf(const QWidget* control);
// Docks the control to a side of its parent (None: undocks it, leaving it
// where it stands) and lays the parent's docked controls out again. A
// control without a parent only remembers the alignment.
void SetAlign(QWidget* control, Align align);
// Lays out the docked controls of parent again (after a docked control's
// size or visibility changed).
void Redock(QWidget* parent);

} // namespace velloc
