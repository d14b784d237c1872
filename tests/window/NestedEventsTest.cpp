// Events that arrive while the program, or one of its handlers, waits in a
// modal window (a message box, the run-time error report): their handlers
// run nested inside that window's loop, an error in one of them ends only
// that handler, and the program or handler that waits goes on afterwards
// with its state as it was.
#include <QMessageBox>
#include <QPushButton>
#include <memory>

#include "runtime-window/ZelErrorWin.h"
#include "tests/window/WindowTestSupport.h"
#include "windowclasses/ControlIdentity.h"
#include "windowclasses/EventDispatcher.h"
#include "windowclasses/EventTable.h"

using namespace velloc;
using namespace velloc::test;

namespace {

// Buttons, each clicking runs its own handler text.
struct Buttons {
    QWidget window;
    TEventTable table;
    std::vector<QPushButton*> buttons;
    explicit Buttons(const std::vector<std::string>& bodies) {
        for (const std::string& body : bodies) {
            auto* button = new QPushButton(&window);
            button->move(static_cast<int>(buttons.size()) * 60, 0);
            std::string handler = HandlerText(body);
            EXPECT_FALSE(handler.empty()) << "the handler does not compile: " << body;
            table.set(RegisterControl(button), EventWord::Click, handler);
            ConnectEvent(button, EventWord::Click, table);
            buttons.push_back(button);
        }
        window.show();
    }
    QPushButton* operator[](size_t i) { return buttons[i]; }
};

void PressOk(QWidget* w) {
    auto* box = dynamic_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    box->buttons().first()->click();
}

void CloseReport(QWidget* w) {
    auto* report = dynamic_cast<TZel_ErrorWin*>(w);
    ASSERT_NE(report, nullptr);
    report->closeButton->click();
}

TEST(NestedEvents, HandlersRunWhileTheMainProgramWaitsInAMessageBox) {
    Buttons b({"clicks = clicks + 1", "before = 1\nbad = 1 / 0\nafter = 1"});
    WindowedRun run("clicks = 0\nbefore = 0\nafter = 0\nx = 40\nmes(\"main\")\nx = x + 2\nend = x\n");
    std::string countInside;
    int reports = 0;
    WhenModal([&](QWidget* box) {
        b[0]->click();
        b[0]->click();
        countInside = run.var("clicks");
        WhenModal([&](QWidget* report) {
            ++reports;
            CloseReport(report);
        });
        b[1]->click(); // an error inside the box's loop
        b[0]->click(); // and a clean handler after it
        PressOk(box);
    });
    run.run();
    EXPECT_EQ(countInside, "2");
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(run.var("clicks"), "3");
    EXPECT_EQ(run.var("before"), "1");
    EXPECT_EQ(run.var("after"), "0");
    // The main program went on after its box with its own state.
    EXPECT_EQ(run.var("end"), "42");
}

TEST(NestedEvents, AHandlerWaitingInAMessageBoxGoesOnAfterNestedHandlers) {
    Buttons b(
        {"step = 1\nmes(\"hold\")\nstep = step + 1\nlocalDone = step", "other = other + 1", "bad = 3 / 0"});
    WindowedRun run("other = 0\nstep = 0\n");
    run.run();
    int reports = 0;
    WhenModal([&](QWidget* box) {
        b[1]->click();
        WhenModal([&](QWidget* report) {
            ++reports;
            CloseReport(report);
        });
        b[2]->click();
        b[1]->click();
        PressOk(box);
    });
    b[0]->click();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(run.var("other"), "2");
    EXPECT_EQ(run.var("localDone"), "2"); // the waiting handler finished
    // Later events run as usual.
    b[1]->click();
    EXPECT_EQ(run.var("other"), "3");
}

TEST(NestedEvents, HandlersRunWhileAnErrorReportIsOpen) {
    Buttons b({"first = 1\nbad = 1 / 0\nfirstAfter = 1", "second = second + 1",
               "inner = 1\nbad = 2 / 0\ninnerAfter = 1"});
    WindowedRun run("second = 0\nfirstAfter = 0\ninnerAfter = 0\n");
    run.run();
    int reports = 0;
    std::string secondInside;
    WhenModal([&](QWidget* report) {
        ++reports;
        b[1]->click(); // runs inside the report's loop
        secondInside = run.var("second");
        WhenModal([&](QWidget* nested) {
            ++reports;
            CloseReport(nested);
        });
        b[2]->click(); // a second error while the first is reported
        b[1]->click();
        CloseReport(report);
    });
    b[0]->click();
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(secondInside, "1");
    EXPECT_EQ(run.var("second"), "2");
    EXPECT_EQ(run.var("firstAfter"), "0");
    EXPECT_EQ(run.var("innerAfter"), "0");
    EXPECT_EQ(run.var("inner"), "1");
    // After both reports the next events run from their first line to
    // their last.
    b[1]->click();
    EXPECT_EQ(run.var("second"), "3");
    WhenModal(CloseReport);
    b[0]->click();
    EXPECT_EQ(reports, 2); // this report was closed by the plain closer
    EXPECT_EQ(run.var("firstAfter"), "0");
}

} // namespace
