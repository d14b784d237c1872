// The windowed examples of examples/windowed/, run as a user runs them:
// the test plays the user (clicks the button, answers the boxes) and checks
// what the program did.
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <sstream>

#include "tests/window/WindowClassTestSupport.h"

using namespace velloc;
using namespace velloc::test;

namespace {

// An example's source as UTF-8 with LF line ends.
std::string ExampleSource(const char* name) {
    std::ifstream in(std::string(VELLOC_SOURCE_DIR) + "/examples/windowed/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string text;
    for (char c : Cp932ToUtf8(bytes.str()))
        if (c != '\r') text += c;
    return text;
}

class WindowedExamples : public WindowClassTest {};

TEST_F(WindowedExamples, AButtonEndsTheWaitingLoop) {
    const std::string source = ExampleSource("waitbutton.vel");
    ASSERT_FALSE(source.empty());
    WindowedRun run(source);
    ErrorCatcher errors;
    QPushButton* button = nullptr;
    // The loop waits; after a while the user clicks the button.
    QTimer::singleShot(400, [&] {
        button = mainWindow()->findChild<QPushButton*>();
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    });
    QString told;
    WhenModal([&](QWidget* w) {
        auto* box = dynamic_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        told = box->text();
        box->buttons().first()->click();
    });
    run.run();
    EXPECT_TRUE(errors.messages.empty());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("終わる"));
    EXPECT_EQ(mainWindow()->windowTitle(), QStringLiteral("ボタンを待っています"));
    EXPECT_EQ(run.var("done"), "1");
    const int rounds = std::stoi(run.var("rounds"));
    EXPECT_GE(rounds, 1);
    EXPECT_EQ(told, QStringLiteral("ボタンが押されました(%1 回待ちました)。").arg(rounds));
}

} // namespace
