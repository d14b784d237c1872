// CButton driven by scripts: a click sent with sendmessage runs the
// button's own handler, events reach the button of a script class derived
// from CButton, and a wrong event receiver is reported.
#include <QTest>

#include "tests/window/WindowClassTestSupport.h"

using namespace velloc;
using namespace velloc::test;

namespace {

using ButtonClass = WindowClassTest;

// The handlers add different amounts, 1 to ca and 10 to cb. A click routed to the wrong button, or
// run twice, therefore shows as a wrong total: two sends to a give ca 2, and one send to b gives
// cb 10.
TEST_F(ButtonClass, AClickSentBySendMessageRunsOnlyThatButtonsHandler) {
    WindowedRun run("a = CButton.create()\nb = CButton.create()\nca = 0\ncb = 0\n"
                    "a.onclick = {\n  ca = ca + 1\n}\nb.onclick = {\n  cb = cb + 10\n}\n"
                    "sendmessage(a.handle, 245, 0, 0)\nsendmessage(a.handle, 245, 0, 0)\n"
                    "sendmessage(b.handle, 245, 0, 0)\n");
    run.run();
    EXPECT_EQ(run.var("ca"), "2");
    EXPECT_EQ(run.var("cb"), "10");
}

TEST_F(ButtonClass, MouseEventsReachTheirHandlers) {
    WindowedRun run("b = CButton.create()\nh = b.handle\nlog = \"\"\n"
                    "b.onmousedown = {\n  log = log + \"d\"\n}\nb.onmouseup = {\n  log = log + \"u\"\n}\n"
                    "b.onclick = {\n  log = log + \"c\"\n}\n");
    run.run();
    auto* button = control<QPushButton>(run, "h");
    ASSERT_NE(button, nullptr);
    // One simulated left click is expected to run all three handlers, so the log "duc" fixes their
    // order: mouse down, then mouse up, then click.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(run.var("log"), "duc");
}

TEST_F(ButtonClass, ADerivedButtonRunsItsHandlerAndKeepsItsCaption) {
    WindowedRun run("class Ok(CButton) {\n  function label() {\n    return super.text\n  }\n}\n"
                    "k = Ok.create()\nk.text = \"決定\"\nk.onclick = {\n  pressed = k.label()\n}\n"
                    "sendmessage(k.handle, 245, 0, 0)\nh = k.handle\n");
    run.run();
    // The handler reads the caption through super.text, so the derived class's own method sees the
    // text set on the base CButton.
    EXPECT_EQ(run.var("pressed"), "決定");
    auto* button = control<QPushButton>(run, "h");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QString::fromUtf8("決定"));
    // A button created from a script is expected to sit inside the fixture's main window.
    EXPECT_EQ(button->parentWidget(), mainWindow());
}

TEST_F(ButtonClass, EventPropertiesAreWriteOnly) {
    WindowedRun run("b = CButton.create()\nb.onclick = {\n  x = 1\n}\ny = b.onclick\nafter = 1\n");
    EXPECT_EQ(RunCatchingErrors(run),
              std::vector<std::string>{
                  "SystemError: 書き込み専用プロパティを読み込むことはできません。`b.onclick`"});
    // after stays unset, so the error on reading b.onclick ends the script at that statement.
    EXPECT_EQ(run.var("after"), "<none>");
}

} // namespace
