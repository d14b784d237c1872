// The event framework: control identities, event tables, native events
// reaching their own handler through the interpreter, an error confined to
// one handler, and a click ending a running wait.
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "runtime-window/ZelErrorWin.h"
#include "tests/window/WindowTestSupport.h"
#include "windowclasses/ControlIdentity.h"
#include "windowclasses/EventDispatcher.h"
#include "windowclasses/EventTable.h"

using namespace velloc;
using namespace velloc::test;

namespace {

TEST(EventFramework, IdentitiesArePositiveUniqueAndNeverReused) {
    auto first = std::make_unique<QWidget>();
    int32_t a = RegisterControl(first.get());
    QWidget second;
    int32_t b = RegisterControl(&second);
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a);
    // Registering the same widget again returns its existing identity instead of a new one.
    EXPECT_EQ(RegisterControl(first.get()), a); // a control keeps its identity
    EXPECT_EQ(ControlIdentity(first.get()), a);
    EXPECT_EQ(FindControl(a), first.get());
    first.reset();
    // Destroying the widget removes it from the lookup, so a stale identity yields nullptr rather
    // than a dangling pointer.
    EXPECT_EQ(FindControl(a), nullptr);
    EXPECT_EQ(ControlInstance(a), nullptr);
    QWidget third;
    EXPECT_GT(RegisterControl(&third), b); // the freed number is not given again
    // Zero and negative numbers never name a control.
    EXPECT_EQ(FindControl(0), nullptr);
    EXPECT_EQ(FindControl(-5), nullptr);
}

TEST(EventFramework, TableKeepsOneEntryPerKeyInOrder) {
    TEventTable table;
    table.set(12, EventWord::Click, "exp:1 ");
    table.set(3, EventWord::KeyDown, "exp:2 ");
    // Setting an existing key replaces its body but keeps the key's first position, which is why
    // 12 is still listed before 3.
    table.set(12, EventWord::Click, "exp:3 ");
    // Each line is the identity, the lower-case event word, "=" and the body.
    EXPECT_EQ(table.lines(), std::vector<std::string>({"12click=exp:3 ", "3keydown=exp:2 "}));
    ASSERT_NE(table.find(12, EventWord::Click), nullptr);
    EXPECT_EQ(*table.find(12, EventWord::Click), "exp:3 ");
    EXPECT_EQ(table.find(12, EventWord::MouseUp), nullptr);
    EXPECT_EQ(table.find(1, EventWord::Click), nullptr);
    // An empty body removes the entry instead of storing an empty handler.
    table.set(12, EventWord::Click, "");
    EXPECT_EQ(table.find(12, EventWord::Click), nullptr);
    EXPECT_EQ(table.size(), 1u);
    // Forgetting a control removes all its entries and no other control's,
    // even one whose identity starts with the same digits.
    table.set(12, EventWord::Click, "exp:4 ");
    table.set(12, EventWord::MouseMove, "exp:5 ");
    table.set(123, EventWord::Click, "exp:6 ");
    table.forget(12);
    EXPECT_EQ(table.lines(), std::vector<std::string>({"3keydown=exp:2 ", "123click=exp:6 "}));
    EXPECT_EQ(EventKey(7, EventWord::MouseMove), "7mousemove");
}

// Two buttons in one shown window share one event table. The right one is moved 100 pixels so the
// two do not overlap for simulated mouse clicks.
struct TwoButtons {
    QWidget window;
    QPushButton* left = new QPushButton("L", &window);
    QPushButton* right = new QPushButton("R", &window);
    TEventTable table;
    TwoButtons(const std::string& leftBody, const std::string& rightBody) {
        right->move(100, 0);
        table.set(RegisterControl(left), EventWord::Click, HandlerText(leftBody));
        table.set(RegisterControl(right), EventWord::Click, HandlerText(rightBody));
        ConnectEvent(left, EventWord::Click, table);
        ConnectEvent(right, EventWord::Click, table);
        window.show();
    }
};

TEST(EventFramework, EachButtonRunsOnlyItsOwnHandler) {
    TwoButtons buttons("lefts = lefts + 1", "rights = rights + 1");
    WindowedRun run("lefts = 0\nrights = 0\n");
    run.run();
    // The script has already finished; the click still runs its handler in the same interpreter,
    // as the counters read back from run show.
    QTest::mouseClick(buttons.left, Qt::LeftButton);
    EXPECT_EQ(run.var("lefts"), "1");
    EXPECT_EQ(run.var("rights"), "0");
    QTest::mouseClick(buttons.right, Qt::LeftButton);
    QTest::mouseClick(buttons.right, Qt::LeftButton);
    EXPECT_EQ(run.var("lefts"), "1");
    EXPECT_EQ(run.var("rights"), "2");
}

TEST(EventFramework, AnErrorEndsOnlyItsHandler) {
    // The left handler sets before, then divides by zero. The error should end that handler alone,
    // leaving after at 0, while the right handler keeps working on every later click.
    TwoButtons buttons("before = 1\nbad = 1 / 0\nafter = 1", "good = good + 1\nalso = also + 2");
    WindowedRun run("good = 0\nalso = 0\nbefore = 0\nafter = 0\n");
    run.run();
    int windows = 0;
    WhenModal([&](QWidget* w) {
        auto* window = dynamic_cast<TZel_ErrorWin*>(w);
        ASSERT_NE(window, nullptr);
        ++windows;
        window->closeButton->click();
    });
    buttons.left->click();
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(run.var("before"), "1");
    EXPECT_EQ(run.var("after"), "0");
    buttons.right->click();
    EXPECT_EQ(run.var("good"), "1");
    EXPECT_EQ(run.var("also"), "2");
    buttons.right->click();
    EXPECT_EQ(run.var("good"), "2");
    EXPECT_EQ(run.var("also"), "4");
}

TEST(EventFramework, AClickEndsAWait) {
    TwoButtons buttons("clicked = 1", "other = 1");
    // wait(20000) would last 20 seconds. The click scheduled at 200 ms should end it early: the
    // whole run must finish within 10 seconds, and waited must be at least 150.
    WindowedRun run("clicked = 0\nstart = systemtime()\nwait(20000)\nwaited = systemtime() - start\n");
    QTimer::singleShot(200, [&] { QTest::mouseClick(buttons.left, Qt::LeftButton); });
    QElapsedTimer clock;
    clock.start();
    run.run();
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(run.var("clicked"), "1");
    EXPECT_NE(run.var("waited"), "<none>"); // the program went on after the wait
    EXPECT_GE(std::stoi(run.var("waited")), 150);
}

TEST(EventFramework, AWaitRunsItsCourseWithoutEvents) {
    // A negative argument still waits its full length: -300 is expected to take between 290 and
    // 5000 milliseconds.
    WindowedRun run("start = systemtime()\nwait(-300)\nwaited = systemtime() - start\n");
    run.run();
    int waited = std::stoi(run.var("waited"));
    EXPECT_GE(waited, 290);
    EXPECT_LT(waited, 5000);
}

TEST(EventFramework, TheSenderCannotBeFreedByItsOwnHandler) {
    WindowedRun run("o = CObject.create()\nother = CObject.create()\n");
    run.run();
    auto& instances = run.interpreter().system().instances;
    const int64_t sender = std::stoll(run.var("o")), other = std::stoll(run.var("other"));
    ASSERT_EQ(instances.count(sender), 1u);
    QPushButton button("B");
    TEventTable table;
    // Passing the instance ties the button to o, so o is the sender while the handler runs.
    table.set(RegisterControl(&button, instances.at(sender)), EventWord::Click,
              HandlerText("other.free()\no.free()\nafter = 1"));
    ConnectEvent(&button, EventWord::Click, table);
    QString message;
    WhenModal([&](QWidget* w) {
        auto* window = dynamic_cast<TZel_ErrorWin*>(w);
        ASSERT_NE(window, nullptr);
        message = window->messageMemo->toPlainText();
        window->closeButton->click();
    });
    button.click();
    EXPECT_EQ(message,
              QString::fromUtf8(
                  "SystemError: イベント実行中にインスタンスの解放が要求されました。\nクラス `CObject`"));
    EXPECT_EQ(instances.count(sender), 1u); // refused
    EXPECT_EQ(instances.count(other), 0u);  // any other object is freed
    // Freeing the sender raises the error, so the handler stops before after is set.
    EXPECT_EQ(run.var("after"), "<none>");
}

} // namespace
