// The windowed tests run with Qt's offscreen platform (CTest sets it; set
// here too so that the binary runs the same by hand).
#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "runtime-window/FaceNames.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt keeps the file dialog's history in the user's settings; each run
    // starts from none, so that folders of earlier runs (removed since) do
    // not come back, and nothing is left in the user's settings.
    char settings[] = "/tmp/velloc-window-tests-XXXXXX";
    if (mkdtemp(settings)) setenv("XDG_CONFIG_HOME", settings, 1);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    velloc::MapWindowsFaceNames();
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    std::filesystem::remove_all(settings);
    return result;
}
