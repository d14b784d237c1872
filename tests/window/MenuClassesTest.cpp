// The menu classes: menu bars, items with sub-entries and click handlers,
// pop-up menus at the mouse or at a point, and the errors of their members.
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include "tests/window/RecordedRun.h"
#include "windowclasses/ControlClass.h"
#include "windowclasses/MainWindow.h"
#include "windowclasses/MenuClasses.h"
#include "windowclasses/PopupMenuClass.h"

using namespace velloc;
using namespace velloc::test;

namespace {

// A main window of the test's own: it owns the natives the script makes,
// which go with it at the end of the test.
struct MenuTest : ::testing::Test {
    // The known 400 x 300 size gives the menu bar a width to check against and room for pop-ups.
    // The size is set before the widget becomes the main window.
    QWidget mainWindow;
    MenuTest() {
        mainWindow.resize(400, 300);
        SetMainWindow(&mainWindow);
    }
    ~MenuTest() override { SetMainWindow(nullptr); }
};

// The caption of each action in order, & markers included.
QStringList Texts(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions) out << a->text();
    return out;
}

// The first action whose caption, & marker included, equals text exactly, or null if none does.
QAction* Entry(QWidget* entries, const QString& text) {
    for (QAction* a : entries->actions())
        if (a->text() == text) return a;
    return nullptr;
}

// Calls act with the next pop-up menu once one is open.
void WhenPopup(std::function<void(QMenu*)> act, int attempts = 250) {
    // Every 20 ms it looks for an open pop-up, up to 250 tries, then records a failure. Tests arm
    // it before run(), because the script's next line must already see the chosen entry's effect.
    QTimer::singleShot(20, [act, attempts] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            act(menu);
        } else if (attempts > 0) {
            // Each retry arms a new one-shot timer with one try fewer.
            WhenPopup(act, attempts - 1);
        } else {
            ADD_FAILURE() << "no pop-up menu opened";
        }
    });
}

void ClickEntry(QMenu* menu, const QString& text) {
    QAction* entry = Entry(menu, text);
    ASSERT_NE(entry, nullptr) << text.toStdString();
    // Clicks the middle of the entry's rectangle in the menu.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
}

// The bar a window shows its menu in, or null.
QMenuBar* ShownBar(QWidget* window) {
    // Only direct children are searched. TNativeMenuBar instances are skipped, and the first other
    // bar visible within the window is returned.
    for (auto* bar : window->findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly))
        if (!dynamic_cast<TNativeMenuBar*>(bar) && bar->isVisibleTo(window)) return bar;
    return nullptr;
}

// "Help" is added after the menu is given to the main form, and the toolbar is created last. Both
// the late entry and the toolbar's position are checked against the bar.
TEST_F(MenuTest, TheMainWindowsMenuRunsTheHandlerOfTheClickedEntry) {
    RecordedRun run(R"(
opened = 0
saved = 0
m = CMenu.create()
f = m.createmenu("&File")
o = f.createmenu("Open")
o.onclick = {
opened = opened + 1
}
s = f.createmenu("Save")
s.onclick = {
saved = saved + 1
}
mainform.menu = m
m.createmenu("Help")
t = CToolBar.create()
)");
    run.run();
    ASSERT_TRUE(run.errors.empty()) << run.errors.front();
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    QMenuBar* bar = ShownBar(&mainWindow);
    ASSERT_NE(bar, nullptr);
    // An entry made later shows too; the statement's item stays in the bar.
    EXPECT_EQ(Texts(bar->actions()), QStringList({"&File", "Help"}));
    // The bar sits at the top left, as wide as the window and as tall as its size hint.
    EXPECT_EQ(bar->geometry(), QRect(0, 0, mainWindow.width(), bar->sizeHint().height()));
    // Docked controls keep below the bar.
    EXPECT_EQ(run.object<TObj_CControl>("t")->control()->y(), bar->height());
    QAction* file = Entry(bar, "&File");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Texts(file->menu<QMenu*>()->actions()), QStringList({"Open", "Save"}));
    // Opening File and choosing Open twice shows the handler runs on each click. Only Open's
    // handler runs, so opened is 2 and saved is 0.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file).center());
        auto* dropDown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(dropDown, nullptr);
        ClickEntry(dropDown, "Open");
    }
    EXPECT_EQ(run.var("opened"), "2");
    EXPECT_EQ(run.var("saved"), "0");
}

// Giving the same menu to a second form takes it from the first. Reading the first form's menu
// then gives an object with a null bar, the first form's top margin is back to 0, and lastWindow
// names the second form.
TEST_F(MenuTest, AMenuMovesToTheSecondFormAndReadsBackWhereItIs) {
    RecordedRun run(R"(
m = CMenu.create()
m.createmenu("&File")
first = CForm.create()
second = CForm.create()
first.menu = m
onFirst = first.menu
second.menu = m
leftOnFirst = first.menu
onSecond = second.menu
)");
    run.run();
    ASSERT_TRUE(run.errors.empty()) << run.errors.front();
    TNativeMenuBar* menu = run.object<TObj_CMenu>("m")->bar;
    EXPECT_EQ(run.object<TObj_CMenu>("onFirst")->bar, menu);
    EXPECT_EQ(run.object<TObj_CMenu>("leftOnFirst")->bar, nullptr);
    EXPECT_EQ(run.object<TObj_CMenu>("onSecond")->bar, menu);
    QWidget* first = run.object<TObj_CControl>("first")->control();
    QWidget* second = run.object<TObj_CControl>("second")->control();
    EXPECT_EQ(ShownBar(first), nullptr);
    EXPECT_EQ(first->contentsMargins().top(), 0);
    ASSERT_NE(ShownBar(second), nullptr);
    EXPECT_EQ(Texts(ShownBar(second)->actions()), QStringList({"&File"}));
    EXPECT_EQ(menu->lastWindow, second);
}

// A second onclick replaces the first, so only "A" is added. Freeing a and b leaves their entries,
// captions and handlers in the pop-up. Triggering both entries in order gives "Ab".
TEST_F(MenuTest, ItemsKeepTheirCaptionsAndHandlersWhenTheirObjectsAreFreed) {
    RecordedRun run(R"(
clicks = ""
p = CPopupMenu.create()
a = CMenuItem.create()
a.text = "&Apply"
a.onclick = {
clicks = clicks + "a"
}
a.onclick = {
clicks = clicks + "A"
}
p.addmenu(a)
caption = a.text
b = p.createmenu()
b.onclick = {
clicks = clicks + "b"
}
a.free()
b.free()
)");
    run.run();
    ASSERT_TRUE(run.errors.empty()) << run.errors.front();
    EXPECT_EQ(run.var("caption"), "&Apply");
    QMenu* menu = run.object<TObj_CPopupMenu>("p")->menu;
    ASSERT_EQ(menu->actions().size(), 2);
    // Only the second handler of a is kept.
    menu->actions()[0]->trigger();
    menu->actions()[1]->trigger();
    EXPECT_EQ(run.var("clicks"), "Ab");
}

// The chain is top, then Mid, then low. Adding top under low would put top inside itself, so it is
// refused with one error, and low gets no submenu.
TEST_F(MenuTest, SubEntriesNestAndAnItemCannotHoldItself) {
    RecordedRun run(R"(
top = CMenuItem.create()
top.text = "Top"
mid = top.createmenu("Mid")
low = CMenuItem.create()
mid.addmenu(low)
low.addmenu(top)
)");
    run.run();
    ASSERT_EQ(run.errors.size(), 1u);
    EXPECT_EQ(run.errors[0], "`CMenuItem.AddMenu`:メニュー項目をそれ自身の中には追加できません。");
    QAction* top = run.object<TObj_CMenuItem>("top")->action;
    QAction* mid = Entry(top->menu<QMenu*>(), "Mid");
    ASSERT_NE(mid, nullptr);
    EXPECT_EQ(mid->menu<QMenu*>()->actions(), QList<QAction*>({run.object<TObj_CMenuItem>("low")->action}));
    EXPECT_EQ(run.object<TObj_CMenuItem>("low")->action->menu<QMenu*>(), nullptr);
}

// The script that makes the receiver, the script value passed to addmenu, and the one error
// expected.
struct AddMenuCase {
    const char* receiver;
    const char* argument;
    const char* message;
};

TEST_F(MenuTest, AddMenuTakesOnlyMenuItems) {
    const AddMenuCase cases[] = {
        {"CMenu.create()", "CObject.create()", "`CMenu.AddMenu`にはCMenuItemを指定してください。"},
        {"CMenu.create()", "CButton.create()", "`CMenu.AddMenu`にはCMenuItemを指定してください。"},
        {"CMenu.create()", "CMenu.create()", "`CMenu.AddMenu`にはCMenuItemを指定してください。"},
        {"CPopupMenu.create()", "\"abc\"", "CPopupMenu.AddMenuの引数には数値を指定してください。"},
        {"CPopupMenu.create()", "12345", "`CPopupMenu.AddMenu`にはCMenuItemを指定してください。"},
        {"CMenuItem.create()", "CPopupMenu.create()", "`CMenuItem.AddMenu`にはCMenuItemを指定してください。"},
        {"CMenuItem.create()", "\"\"", "CMenuItem.AddMenuの引数には数値を指定してください。"},
    };
    for (const AddMenuCase& c : cases) {
        SCOPED_TRACE(std::string(c.receiver) + " " + c.argument);
        RecordedRun run(std::string("r = ") + c.receiver + "\narg = " + c.argument +
                        "\nr.addmenu(arg)\nafter = 1\n");
        run.run();
        ASSERT_EQ(run.errors.size(), 1u);
        EXPECT_EQ(run.errors[0], c.message);
        EXPECT_EQ(run.var("after"), "<none>");
    }
}

// Each case first gives the form a valid menu, then a wrong value. The single error leaves the old
// menu shown on the form, and lastWindow still names the form.
TEST_F(MenuTest, AFormsMenuTakesOnlyMenus) {
    const std::pair<const char*, const char*> cases[] = {
        {"CMenuItem.create()", "`CForm.Menu`にはCMenuを指定してください。"},
        {"CPopupMenu.create()", "`CForm.Menu`にはCMenuを指定してください。"},
        {"\"menu\"", "CForm.Menuの引数には数値を指定してください。"},
    };
    for (auto [value, message] : cases) {
        SCOPED_TRACE(value);
        RecordedRun run(std::string("m = CMenu.create()\nf = CForm.create()\nf.menu = m\nf.menu = ") + value +
                        "\n");
        run.run();
        ASSERT_EQ(run.errors.size(), 1u);
        EXPECT_EQ(run.errors[0], message);
        // The menu it had stays.
        EXPECT_NE(ShownBar(run.object<TObj_CControl>("f")->control()), nullptr);
        EXPECT_EQ(run.object<TObj_CMenu>("m")->bar->lastWindow, run.object<TObj_CControl>("f")->control());
    }
}

// The cursor is moved and checked first. If it cannot be moved, the test stops instead of
// comparing against a wrong point.
TEST_F(MenuTest, PopupShowsAtThePointOrAtTheMouseAndRunsTheChosenHandler) {
    struct Case {
        const char* call;
        QPoint at;
    };
    QCursor::setPos(250, 150);
    const QPoint mouse = QCursor::pos();
    ASSERT_EQ(mouse, QPoint(250, 150));
    // The first case opens the menu at an explicit point, the second at the mouse position read
    // above.
    for (const Case& c : {Case{"p.popup(100, 200)", QPoint(100, 200)}, Case{"p.popup()", mouse}}) {
        SCOPED_TRACE(c.call);
        RecordedRun run(std::string(R"(
chosen = ""
p = CPopupMenu.create()
a = p.createmenu("A")
a.onclick = {
chosen = chosen + "A"
}
b = p.createmenu("B")
b.onclick = {
chosen = chosen + "B"
}
)") + c.call + "\nafter = chosen + \".\"\n");
        // (-1, -1) stays if no pop-up opened, so the position check then fails.
        QPoint shownAt(-1, -1);
        WhenPopup([&](QMenu* menu) {
            shownAt = menu->pos();
            ClickEntry(menu, "B");
        });
        run.run();
        ASSERT_TRUE(run.errors.empty()) << run.errors.front();
        EXPECT_EQ(shownAt, c.at);
        EXPECT_EQ(run.var("after"), "B.");
    }
}

// A coordinate that is not a number raises one error and opens no pop-up.
TEST_F(MenuTest, PopupWithABadCoordinateShowsNothing) {
    for (const char* call : {"p.popup(\"x\", 200)", "p.popup(100, \"y\")"}) {
        SCOPED_TRACE(call);
        RecordedRun run(std::string("p = CPopupMenu.create()\np.createmenu(\"A\")\n") + call + "\n");
        bool shown = false;
        // If a pop-up did open, this timer marks it and closes it, so the run cannot wait on it
        // forever.
        QTimer::singleShot(0, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                shown = true;
                popup->close();
            }
        });
        run.run();
        // Lets the zero-delay timer fire even if the run never entered the event loop.
        QApplication::processEvents();
        ASSERT_EQ(run.errors.size(), 1u);
        EXPECT_EQ(run.errors[0], "CPopupMenu.Popupの引数には数値を指定してください。");
        EXPECT_FALSE(shown);
    }
}

} // namespace
