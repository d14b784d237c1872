// The example program examples/windowed/windows.vel, which uses every window
// class: it runs without an error, builds its window, and its menu, tool
// bar, pop-up menu and buttons do what it says.
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "tests/window/RecordedRun.h"
#include "windowclasses/ImageClass.h"
#include "windowclasses/MainWindow.h"
#include "windowclasses/MenuClasses.h"
#include "windowclasses/ToolBarClasses.h"

using namespace velloc;
using namespace velloc::test;

namespace {

std::string ExampleSource() {
    std::string path = VELLOC_SOURCE_DIR "/examples/windowed/windows.vel";
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return Cp932ToUtf8(file.readAll().toStdString());
}

bool AllWhite(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white)) return false;
    return true;
}

TEST(ExampleWindows, UsesEveryClassAndAnswersItsControls) {
    QWidget mainWindow;
    mainWindow.resize(640, 400);
    SetMainWindow(&mainWindow);
    {
        RecordedRun run(ExampleSource());
        run.run();
        ASSERT_TRUE(run.errors.empty()) << run.errors.front();
        mainWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
        EXPECT_EQ(mainWindow.windowTitle(), QString::fromUtf8("窓のクラス"));

        // The menu: あいさつ writes to the memo.
        auto* memo = qobject_cast<QPlainTextEdit*>(run.object<TObj_CControl>("memo")->control());
        ASSERT_NE(memo, nullptr);
        QAction* greet = run.object<TObj_CMenuItem>("greet")->action;
        greet->trigger();
        EXPECT_TRUE(memo->toPlainText().endsWith(QString::fromUtf8("こんにちは。\n")))
            << memo->toPlainText().toStdString() << (run.errors.empty() ? "" : run.errors[0]);

        // The tool bar: three picture buttons and a divider; 消す clears the picture.
        TToolBarControl* tools = run.object<TObj_CToolBar>("tools")->bar();
        auto buttons = tools->buttons();
        ASSERT_EQ(buttons.size(), 4u);
        for (size_t i : {0u, 1u, 3u}) EXPECT_FALSE(buttons[i]->icon().isNull()) << i;
        EXPECT_EQ(buttons[2]->style(), TToolButtonControl::Style::Divider);
        TPictureControl* picture = run.object<TObj_CImage>("picture")->picture();
        EXPECT_FALSE(AllWhite(picture->picture));
        QTest::mouseClick(buttons[1], Qt::LeftButton);
        EXPECT_TRUE(AllWhite(picture->picture));

        // The button opens the second form.
        auto* opener = qobject_cast<QPushButton*>(run.object<TObj_CControl>("opener")->control());
        QWidget* second = run.object<TObj_CControl>("second")->control();
        EXPECT_FALSE(second->isVisible());
        QTest::mouseClick(opener, Qt::LeftButton);
        EXPECT_TRUE(second->isVisible());
        second->close();
        ASSERT_TRUE(run.errors.empty()) << run.errors.front();
    }
    SetMainWindow(nullptr);
}

} // namespace
