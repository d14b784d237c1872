// The runtime's own main window as the window classes see it: the parent of
// every control a script creates, the window of the main-form object and the
// area that docked controls share. The windowed runtime sets it when its main
// window is made and clears it when the window goes; tests set a window of
// their own.
#pragma once

class QWidget;

namespace velloc {

QWidget* MainWindow();
void SetMainWindow(QWidget* window);

} // namespace velloc
