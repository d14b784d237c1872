// CMemo driven by scripts: the whole text with CR LF line ends, scroll bars
// and wrapping, and the change, key and mouse events.
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include "tests/window/WindowClassTestSupport.h"

using namespace velloc;
using namespace velloc::test;

namespace {

using MemoClass = WindowClassTest;

// A script \n inside the text makes three blocks in the edit. Reading the text back joins those
// lines with CR LF.
TEST_F(MemoClass, TextKeepsItsLinesWithCrLf) {
    WindowedRun run("m = CMemo.create()\nm.text = \"一行目\\n二行目\\nthree\"\nt = m.text\nh = m.handle\n"
                    "n = length(t)\n");
    run.run();
    // Finds the native widget through the handle stored in h. The result is null if that widget is
    // not a QPlainTextEdit.
    auto* edit = control<QPlainTextEdit>(run, "h");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->blockCount(), 3);
    EXPECT_EQ(run.var("t"), "一行目\r\n二行目\r\nthree");
}

// A new memo reads "none". Written values match without regard to case and read back in lower
// case, while unknown or empty values read as "none". A named bar is set to always on, and
// wrapping is off exactly when the horizontal bar is shown.
TEST_F(MemoClass, ScrollBarsReadBackAndShow) {
    struct Case {
        const char* written;
        const char* read;
        bool horizontal;
        bool vertical;
    };
    const Case cases[] = {
        {"BOTH", "both", true, true},
        {"vertical", "vertical", false, true},
        {"Horizontal", "horizontal", true, false},
        {"up", "none", false, false},
        {"", "none", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        WindowedRun run(std::string("m = CMemo.create()\nbefore = m.scrollbars\nm.scrollbars = \"") +
                        c.written + "\"\nr = m.scrollbars\nh = m.handle\n");
        run.run();
        EXPECT_EQ(run.var("before"), "none");
        EXPECT_EQ(run.var("r"), c.read);
        auto* edit = control<QPlainTextEdit>(run, "h");
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, c.horizontal);
        EXPECT_EQ(edit->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, c.vertical);
        // Long lines scroll sideways only where there is a bar to scroll them.
        EXPECT_EQ(edit->lineWrapMode() == QPlainTextEdit::NoWrap, c.horizontal);
    }
}

// Typing two characters runs the change, key-down and key-up handlers twice each. The click goes
// to the viewport, the child that takes the memo's mouse input, and runs the click handler once.
TEST_F(MemoClass, TypingRunsChangeAndKeyHandlers) {
    WindowedRun run("m = CMemo.create()\nh = m.handle\nchanges = 0\ndowns = 0\nups = 0\nclicks = 0\n"
                    "m.onchange = {\n  changes = changes + 1\n}\nm.onkeydown = {\n  downs = downs + 1\n}\n"
                    "m.onkeyup = {\n  ups = ups + 1\n}\nm.onclick = {\n  clicks = clicks + 1\n}\n");
    run.run();
    auto* edit = control<QPlainTextEdit>(run, "h");
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "ab");
    EXPECT_EQ(edit->toPlainText(), "ab");
    EXPECT_EQ(run.var("changes"), "2");
    EXPECT_EQ(run.var("downs"), "2");
    EXPECT_EQ(run.var("ups"), "2");
    QTest::mouseClick(edit->viewport(), Qt::LeftButton);
    EXPECT_EQ(run.var("clicks"), "1");
}

} // namespace
