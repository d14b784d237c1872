/*
 * Keeps the main window in a function-local QPointer, so MainWindow() gives null once that widget
 * is destroyed.
 */
#include "windowclasses/MainWindow.h"

#include <QPointer>
#include <QWidget>

namespace velloc {

namespace {

QPointer<QWidget>& mainWindow() {
    static QPointer<QWidget> window;
    return window;
}

} // namespace

QWidget* MainWindow() {
    return mainWindow().data();
}

void SetMainWindow(QWidget* window) {
    mainWindow() = window;
}

} // namespace velloc
