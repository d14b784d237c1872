// Helpers of the window class tests: a main window for the controls that
// scripts create, and a catcher that answers every exception window a run
// opens and keeps its message.
#pragma once

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <vector>

#include "runtime-window/ZelErrorWin.h"
#include "tests/window/WindowTestSupport.h"
#include "windowclasses/ControlIdentity.h"
#include "windowclasses/MainWindow.h"

namespace velloc::test {

// The runtime's main window stand-in, 400 x 300, shown; controls made by a
// script become its children.
class WindowClassTest : public ::testing::Test {
  protected:
    WindowClassTest() {
        main_ = std::make_unique<QWidget>();
        main_->resize(400, 300);
        main_->show();
        SetMainWindow(main_.get());
    }
    ~WindowClassTest() override { SetMainWindow(nullptr); }
    QWidget* mainWindow() { return main_.get(); }

    // The control a script holds by its handle, found by identity.
    template <typename W = QWidget> W* control(WindowedRun& run, const char* handleVariable) {
        return qobject_cast<W*>(FindControl(std::stoi(run.var(handleVariable))));
    }

  private:
    std::unique_ptr<QWidget> main_;
};

// Answers every exception window while alive, keeping the messages (UTF-8,
// CR LF shown as LF).
class ErrorCatcher {
  public:
    ErrorCatcher() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* window = dynamic_cast<TZel_ErrorWin*>(top);
                if (!window || !window->isVisible()) continue;
                messages.push_back(window->messageMemo->toPlainText().toStdString());
                window->closeButton->click();
            }
        });
        timer_.start(10);
    }
    std::vector<std::string> messages;

  private:
    QTimer timer_;
};

// Runs the program, answering every exception window it opens; gives their
// messages.
inline std::vector<std::string> RunCatchingErrors(WindowedRun& run) {
    ErrorCatcher errors;
    run.run();
    QTest::qWait(50);
    return errors.messages;
}

} // namespace velloc::test
