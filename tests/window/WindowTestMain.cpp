// The windowed tests run with Qt's offscreen platform (CTest sets it; set
// here too so that the binary runs the same by hand).
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "runtime-window/FaceNames.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    velloc::MapWindowsFaceNames();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
