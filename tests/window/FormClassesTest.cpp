// CControl, CForm and CMainForm driven by scripts: a new form's size and
// hidden state, property read-backs (layout, style), docking in the main
// window, argument errors that change nothing, the read-only handle,
// onclose with canclose, and the main-form object that cannot be freed.
#include <QPlainTextEdit>
#include <QTest>
#include <fstream>
#include <iterator>

#include "tests/window/WindowClassTestSupport.h"

using namespace velloc;
using namespace velloc::test;

namespace {

using FormClasses = WindowClassTest;

// The script reads the size and visibility of a fresh form before showing it, so w, h and v
// describe the hidden state and v2 the state after visible is set to 1.
TEST_F(FormClasses, NewFormIsHiddenAt500By350UntilMadeVisible) {
    WindowedRun run("f = CForm.create()\nw = f.width\nh = f.height\nv = f.visible\nhd = f.handle\n"
                    "f.visible = 1\nv2 = f.visible\n");
    run.run();
    EXPECT_EQ(run.var("w"), "500");
    EXPECT_EQ(run.var("h"), "350");
    EXPECT_EQ(run.var("v"), "0");
    EXPECT_EQ(run.var("v2"), "1");
    // The widget is found from the handle number the script stored in hd.
    QWidget* window = control(run, "hd");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isWindow());
    // No parent widget means the form is a top-level window of its own, not a control docked
    // inside the main window.
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_TRUE(window->isVisible());
}

// Each case runs a script of its own, so no property write can leak into another case.
TEST_F(FormClasses, PropertiesReadBackAsWritten) {
    struct Case {
        const char* object;
        const char* property;
        const char* written;
        const char* read;
    };
    // Layout and style names match in any case. An unknown layout such as middle, or an empty one,
    // reads back as None. The style frame reads back as Sizeable, and dialog reads back in lower
    // case while the other styles come back capitalised. Non-numeric text for enabled and visible
    // turns into 1 or 0: yes gives 1 and an empty string gives 0.
    const Case cases[] = {
        {"CControl", "layout", "\"CLIENT\"", "Client"},
        {"CControl", "layout", "\"top\"", "Top"},
        {"CControl", "layout", "\"Bottom\"", "Bottom"},
        {"CControl", "layout", "\"left\"", "Left"},
        {"CControl", "layout", "\"right\"", "Right"},
        {"CControl", "layout", "\"middle\"", "None"},
        {"CButton", "layout", "\"\"", "None"},
        {"CForm", "style", "\"dialog\"", "dialog"},
        {"CForm", "style", "\"DIALOG\"", "dialog"},
        {"CForm", "style", "\"single\"", "Single"},
        {"CForm", "style", "\"sizeable\"", "Sizeable"},
        {"CForm", "style", "\"toolwindow\"", "ToolWindow"},
        {"CForm", "style", "\"SizeToolWin\"", "SizeToolWin"},
        {"CForm", "style", "\"none\"", "None"},
        {"CForm", "style", "\"frame\"", "Sizeable"},
        {"CForm", "caption", "\"見出し\"", "見出し"},
        {"CControl", "enabled", "0", "0"},
        {"CControl", "enabled", "\"yes\"", "1"},
        {"CControl", "visible", "\"\"", "0"},
        {"CControl", "width", "123", "123"},
        {"CControl", "top", "-7", "-7"},
        {"CButton", "text", "\"押す\"", "押す"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + "." + c.property + " = " + c.written);
        // For the first case the script is o = CControl.create(), then o.layout = "CLIENT", then r
        // = o.layout, and r must read Client.
        WindowedRun run(std::string("o = ") + c.object + ".create()\no." + c.property + " = " + c.written +
                        "\nr = o." + c.property + "\n");
        run.run();
        EXPECT_EQ(run.var("r"), c.read);
    }
}

TEST_F(FormClasses, BorderStylesGiveTheirWindowKind) {
    struct Case {
        const char* style;
        Qt::WindowType type;
        bool fixed;
        bool frameless;
    };
    const Case cases[] = {
        {"sizeable", Qt::Window, false, false},  {"single", Qt::Window, true, false},
        {"dialog", Qt::Dialog, true, false},     {"toolwindow", Qt::Tool, true, false},
        {"sizetoolwin", Qt::Tool, false, false}, {"none", Qt::Window, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // The form is shown before the style changes and the width is set after it. Each case
        // therefore checks that restyling keeps the window visible and still lets the width be
        // set.
        WindowedRun run(std::string("f = CForm.create()\nf.visible = 1\nf.style = \"") + c.style +
                        "\"\nf.width = 320\nhd = f.handle\nv = f.visible\n");
        run.run();
        QWidget* window = control(run, "hd");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowType(), c.type);
        // A fixed style shows as equal minimum and maximum sizes, and the width of 320 must still
        // take effect on such a window.
        EXPECT_EQ(window->minimumSize() == window->maximumSize(), c.fixed);
        EXPECT_EQ(window->width(), 320);
        EXPECT_EQ(window->windowFlags().testFlag(Qt::FramelessWindowHint), c.frameless);
        EXPECT_EQ(run.var("v"), "1"); // a new style leaves the window shown
    }
}

// Each docked control takes its strip from the room the controls docked before it left over, so
// the docking order decides who gets the corners.
TEST_F(FormClasses, DockedControlsShareTheClientAreaInDockingOrderAndFollowResizing) {
    WindowedRun run(
        "a = CControl.create()\na.height = 30\na.layout = \"top\"\n"
        "b = CControl.create()\nb.height = 20\nb.layout = \"top\"\n"
        "c = CControl.create()\nc.width = 50\nc.layout = \"left\"\n"
        "d = CControl.create()\nd.height = 25\nd.layout = \"bottom\"\n"
        "e = CControl.create()\ne.width = 60\ne.layout = \"right\"\n"
        "f = CControl.create()\nf.layout = \"client\"\n"
        "ha = a.handle\nhb = b.handle\nhc = c.handle\nhd = d.handle\nhe = e.handle\nhf = f.handle\n");
    run.run();
    auto rect = [&](const char* h) { return control(run, h)->geometry(); };
    // In the 400 by 300 main window, a takes the top 30 rows and b the next 20, which leaves rows
    // 50 to 299 for the rest.
    EXPECT_EQ(rect("ha"), QRect(0, 0, 400, 30));
    EXPECT_EQ(rect("hb"), QRect(0, 30, 400, 20));
    // The bottom control d sits at 300 - 25 = 275, so the left and right strips span 275 - 50 =
    // 225 rows. The right control e starts at 400 - 60 = 340, and the client f gets 400 - 50 - 60
    // = 290 columns.
    EXPECT_EQ(rect("hd"), QRect(0, 275, 400, 25));
    EXPECT_EQ(rect("hc"), QRect(0, 50, 50, 225));
    EXPECT_EQ(rect("he"), QRect(340, 50, 60, 225));
    EXPECT_EQ(rect("hf"), QRect(50, 50, 290, 225));
    // After the resize to 600 by 400, with no script running, the same rules put d at 375 and give
    // strips of 325 rows, e at 540 and f 490 columns wide.
    mainWindow()->resize(600, 400);
    EXPECT_EQ(rect("ha"), QRect(0, 0, 600, 30));
    EXPECT_EQ(rect("hd"), QRect(0, 375, 600, 25));
    EXPECT_EQ(rect("he"), QRect(540, 50, 60, 325));
    EXPECT_EQ(rect("hf"), QRect(50, 50, 490, 325));
    // A hidden control gives its room back; undocking leaves a control where it is.
    control(run, "ha")->hide();
    EXPECT_EQ(rect("hb"), QRect(0, 0, 600, 20));
}

// Each bad call stops the script at its error: after stays unset, and the rectangle set by setrect
// is unchanged.
TEST_F(FormClasses, BadArgumentsReportAndChangeNothing) {
    struct Case {
        const char* call;
        const char* message;
    };
    const Case cases[] = {
        {"c.setpos(\"x\", 5)", "CControl.SetPosの引数には数値を指定してください。"},
        {"c.setpos(5, \"y\")", "CControl.SetPosの引数には数値を指定してください。"},
        {"c.setrect(1, 2, \"w\", 4)", "CControl.SetRectの引数には数値を指定してください。"},
        {"c.left = \"abc\"", "CControl.Leftの引数には数値を指定してください。"},
        {"c.height = \"\"", "CControl.Heightの引数には数値を指定してください。"},
        {"c.handle = 5", "CControl.Handleは読み取り専用です。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        WindowedRun run(std::string("c = CControl.create()\nc.setrect(10, 20, 30, 40)\nh = c.handle\n") +
                        c.call + "\nafter = 1\n");
        // RunCatchingErrors must return exactly the one message of the failing line and nothing
        // more.
        EXPECT_EQ(RunCatchingErrors(run), std::vector<std::string>{c.message});
        EXPECT_EQ(run.var("after"), "<none>");
        QWidget* w = control(run, "h");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), QRect(10, 20, 30, 40));
    }
}

// setpos moves the corner and keeps the size set by setrect; the script joins the four numbers
// with commas into r.
TEST_F(FormClasses, SetPosAndSetRectMoveTheControl) {
    WindowedRun run("c = CButton.create()\nc.setrect(5, 6, 70, 30)\nc.setpos(11, 12)\n"
                    "r = c.left + \",\" + c.top + \",\" + c.width + \",\" + c.height\n");
    run.run();
    EXPECT_EQ(run.var("r"), "11,12,70,30");
}

TEST_F(FormClasses, MainFormStandsForTheMainWindowAndCannotBeFreed) {
    // The script's caption overwrites this title, so the check below shows that the caption
    // reaches the main window.
    mainWindow()->setWindowTitle("before");
    // keep() holds mainform in a local variable that goes away when the function returns. The
    // instance count checked at the end shows that this did not free the object.
    WindowedRun run("function keep() {\n  var m = mainform\n  return m.width\n}\n"
                    "mainform.caption = \"題名\"\nw = keep()\nh = mainform.height\n"
                    "other = CMainForm.create()\noh = other.handle\nmh = mainform.handle\n"
                    "mainform.free()\nafter = 1\n");
    const auto messages = RunCatchingErrors(run);
    EXPECT_EQ(mainWindow()->windowTitle(), QString::fromUtf8("題名"));
    EXPECT_EQ(run.var("w"), "400");
    EXPECT_EQ(run.var("h"), "300");
    // CMainForm.create() yields the same handle as mainform, and that handle leads back to the
    // main window itself.
    EXPECT_EQ(run.var("oh"), run.var("mh"));
    EXPECT_EQ(FindControl(std::stoi(run.var("mh"))), mainWindow());
    EXPECT_EQ(messages,
              std::vector<std::string>{
                  "`MainForm`のFreeメソッドを呼び出しました。\nCMainForm.Freeの使用は禁止されています。"});
    EXPECT_EQ(run.var("after"), "<none>");
    // Neither the local copy's collection nor the refused free took it away.
    TZel_ObjectBase* object = run.interpreter().mainFormObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(run.interpreter().system().instances.count(object->objectNumber()), 1u);
    EXPECT_TRUE(mainWindow()->isVisible());
}

// closed counts how often the handler ran; stays says whether the window is still visible after a
// close request.
TEST_F(FormClasses, OnCloseRunsItsHandlerAndCanCloseDecides) {
    struct Case {
        const char* setup;
        bool stays;
        const char* closed;
    };
    const Case cases[] = {
        {"f.onclose = {\n  closed = closed + 1\n  canclose = 0\n}", true, "1"},
        {"f.onclose = {\n  closed = closed + 1\n  canclose = 1\n}", false, "1"},
        {"canclose = 0\nf.onclose = {\n  closed = closed + 1\n}", true, "1"},
        // Emptied again: no handler runs, but the window keeps its close query.
        {"canclose = 0\nf.onclose = {\n  closed = 5\n}\nf.onclose = \"\"", true, "0"},
        // Without onclose canclose is not asked.
        {"canclose = 0", false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        WindowedRun run(std::string("closed = 0\nf = CForm.create()\nf.visible = 1\nh = f.handle\n") +
                        c.setup + "\n");
        run.run();
        QWidget* window = control(run, "h");
        ASSERT_NE(window, nullptr);
        // close() sends the close request as a user would; the handler and canclose decide whether
        // the window hides.
        window->close();
        EXPECT_EQ(window->isVisible(), c.stays);
        EXPECT_EQ(run.var("closed"), c.closed);
    }
}

// The message is sent from inside the script, so onclose runs and sets asked. The window still
// stays visible, although the handler never sets canclose to 0.
TEST_F(FormClasses, ACloseIsRefusedWhileTheMainProgramRuns) {
    // canclose stands, but the main program has not finished yet.
    WindowedRun run("f = CForm.create()\nf.visible = 1\nf.onclose = {\n  asked = 1\n}\n"
                    "sendmessage(f.handle, 16, 0, 0)\nstill = f.visible\n");
    run.run();
    EXPECT_EQ(run.var("asked"), "1");
    EXPECT_EQ(run.var("still"), "1");
}

// Both free calls run within one script, and afterwards neither handle leads to a widget.
TEST_F(FormClasses, FreeingAFormOrControlTakesItsWindowAway) {
    WindowedRun run(
        "f = CForm.create()\nh = f.handle\nc = CControl.create()\nhc = c.handle\nf.free()\nc.free()\n");
    run.run();
    EXPECT_EQ(FindControl(std::stoi(run.var("h"))), nullptr);
    EXPECT_EQ(FindControl(std::stoi(run.var("hc"))), nullptr);
}

// Panel and Win add nothing to their bases, so the handle, layout, caption and onclick all come
// from CControl and CForm.
TEST_F(FormClasses, ScriptClassesDerivedFromWindowClassesReachTheirControl) {
    WindowedRun run("class Panel(CControl) {\n}\nclass Win(CForm) {\n}\n"
                    "p = Panel.create()\np.setrect(3, 4, 50, 60)\np.layout = \"left\"\nhp = p.handle\n"
                    "w = Win.create()\nw.caption = \"派生\"\nw.onclick = {\n  clicked = 1\n}\nhw = w.handle\n"
                    "cw = w.caption\n");
    run.run();
    QWidget* panel = control(run, "hp");
    ASSERT_NE(panel, nullptr);
    // The left layout keeps the width of 50 from setrect but moves the panel to 0,0 and stretches
    // it over the full 300 rows of the main window.
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 50, 300));
    EXPECT_EQ(run.var("cw"), "派生");
    QWidget* window = control(run, "hw");
    ASSERT_NE(window, nullptr);
    // A new form is hidden, as the first test shows, so it is shown before the click is sent.
    window->show();
    QTest::mouseClick(window, Qt::LeftButton);
    EXPECT_EQ(run.var("clicked"), "1");
}

// The example program of examples/windowed/ runs and its buttons work.
TEST_F(FormClasses, TheExampleProgramRuns) {
    // The example is read as raw bytes, converted from CP932 to UTF-8 and stripped of carriage
    // returns before it runs.
    std::ifstream in(VELLOC_SOURCE_DIR "/examples/windowed/form.vel", std::ios::binary);
    std::string source = Cp932ToUtf8(std::string(std::istreambuf_iterator<char>(in), {}));
    std::erase(source, '\r');
    ASSERT_FALSE(source.empty());
    WindowedRun run(source);
    // The catcher is created before the run so that it also collects errors raised later by the
    // button handlers.
    ErrorCatcher errors;
    run.run();
    // Finds a main-window button by its exact text, or returns null when no button has it.
    auto button = [&](const char* text) -> QPushButton* {
        for (auto* b : mainWindow()->findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(text)) return b;
        return nullptr;
    };
    auto* memo = mainWindow()->findChild<QPlainTextEdit*>();
    ASSERT_NE(memo, nullptr);
    ASSERT_NE(button("日付"), nullptr);
    ASSERT_NE(button("消去"), nullptr);
    EXPECT_EQ(mainWindow()->windowTitle(), QString::fromUtf8("フォームの例"));
    button("日付")->click();
    EXPECT_EQ(memo->document()->blockCount(), 3); // the first line, the date, an empty last line
    // The memo's change handler has put the count into the title.
    bool counted = false;
    for (auto* b : mainWindow()->findChildren<QPushButton*>())
        counted |= b->text().startsWith(QString::fromUtf8("文字数 "));
    EXPECT_TRUE(counted);
    button("消去")->click();
    EXPECT_EQ(memo->toPlainText(), "");
    // The short wait lets queued events and their handlers run before the collected errors are
    // checked.
    QTest::qWait(30);
    EXPECT_TRUE(errors.messages.empty());
}

} // namespace
