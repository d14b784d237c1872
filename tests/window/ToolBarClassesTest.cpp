// CToolBar and CToolButton: add, addbutton and the register "buttons",
// captions, styles, image indexes against both lists, image lists by
// reference, drop-down menus, clicks, and freeing a bar.
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "tests/window/RecordedRun.h"
#include "windowclasses/ControlIdentity.h"
#include "windowclasses/MainWindow.h"
#include "windowclasses/PopupMenuClass.h"
#include "windowclasses/ToolBarClasses.h"

using namespace velloc;
using namespace velloc::test;

namespace {

// Each test gets a plain 400 x 300 widget registered as the main window, shown so the bars docked
// on it can be visible; the destructor body unregisters it before the members are destroyed, and
// the temporary folder holding the strips is removed with the fixture.
struct ToolBarTest : ::testing::Test {
    QWidget mainWindow;
    QTemporaryDir folder;
    ToolBarTest() {
        mainWindow.resize(400, 300);
        SetMainWindow(&mainWindow);
        mainWindow.show();
    }
    ~ToolBarTest() override { SetMainWindow(nullptr); }

    // A strip of count 16 x 16 pictures, for an image list to slice.
    std::string Strip(int count) {
        // The width is 16 per picture, so an image list with autosize off cuts it into count
        // pictures: Strip(3) is 48 x 16 and gives three.
        QImage image(16 * count, 16, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // The count is in the file name, so the two strips of one case (3 and 6) are separate
        // files.
        QString path = folder.filePath(QString("strip%1.png").arg(count));
        // EXPECT, not ASSERT, because an ASSERT can only be used in a function returning void.
        EXPECT_TRUE(image.save(path, "PNG"));
        return path.toStdString();
    }
};

// One button is added by add and two by addbutton; freeing b takes its button off. The register
// "buttons" reads one identity per button in bar order, each ending in "\r\n", with b's line equal
// to the value of the script variable b.
TEST_F(ToolBarTest, AddAndAddButtonPutButtonsOnTheBarInOrderAndRegisterThem) {
    RecordedRun run(R"(
tb = CToolBar.create()
b = CToolButton.create()
b.text = "Open"
tb.add(b)
nb = tb.addbutton()
nb.text = "Save"
tb.addbutton()
first = tb.buttons
b.free()
second = tb.buttons
)");
    run.run();
    ASSERT_TRUE(run.errors.empty()) << run.errors.front();
    TToolBarControl* bar = run.object<TObj_CToolBar>("tb")->bar();
    auto buttons = bar->buttons();
    ASSERT_EQ(buttons.size(), 2u); // Open went with its object
    EXPECT_EQ(buttons[0]->text(), "Save");
    EXPECT_EQ(buttons[1]->text(), ""); // made by a statement, kept by the bar
    // Each line of the register is a ControlIdentity written in decimal.
    std::string save = std::to_string(ControlIdentity(buttons[0]));
    std::string plain = std::to_string(ControlIdentity(buttons[1]));
    EXPECT_EQ(run.var("first"), run.var("b") + "\r\n" + save + "\r\n" + plain + "\r\n");
    EXPECT_EQ(run.var("second"), save + "\r\n" + plain + "\r\n");
    // Creating a bar shows it on the main window, at its top and across its whole width.
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->y(), 0); // docked at the top
    EXPECT_EQ(bar->width(), mainWindow.width());
}

// Each case runs a fresh script with the wrong line between the bar's creation and "after = 1".
// Objects of the wrong class and values that are not numbers give different messages.
TEST_F(ToolBarTest, WrongObjectsAndWritingButtonsAreReported) {
    struct Case {
        const char* lines;
        const char* message;
    };
    const Case cases[] = {
        {"tb.add(CButton.create())", "`CToolBar.Add`にはCToolButtonを指定してください。"},
        {"tb.add(\"b\")", "ToolBar.Addの引数には数値を指定してください。"},
        {"tb.buttons = \"1\"", "CToolBar.Buttonsは読み取り専用です。"},
        {"tb.images = CObject.create()", "`CToolBar.Images`にはCImageListを指定してください。"},
        {"tb.disabledimages = \"x\"", "ToolBar.DisabledImagesの引数には数値を指定してください。"},
        {"tb.disabledimages = tb", "`CToolBar.DisabledImages`にはCImageListを指定してください。"},
        {"b = CToolButton.create()\nb.menu = CMenu.create()",
         "`CToolButton.Menu`にはCPopupMenuを指定してください。"},
        {"b = CToolButton.create()\nb.imageindex = \"i\"",
         "CToolButton.ImageIndexの引数には数値を指定してください。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        RecordedRun run(std::string("tb = CToolBar.create()\n") + c.lines + "\nafter = 1\n");
        run.run();
        ASSERT_EQ(run.errors.size(), 1u);
        EXPECT_EQ(run.errors[0], c.message);
        EXPECT_EQ(run.var("after"), "<none>");
        EXPECT_TRUE(run.object<TObj_CToolBar>("tb")->bar()->buttons().empty());
    }
}

// Styles are matched in any case and an unknown word falls back to "button". Only "check" makes
// the button checkable and only "dropdown" gives it a menu-button popup.
TEST_F(ToolBarTest, StylesReadBackInLowerCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"DropDown", "dropdown"}, {"CHECK", "check"},   {"Separator", "separator"},
        {"divider", "divider"},   {"button", "button"}, {"anything", "button"},
    };
    for (auto [written, read] : cases) {
        SCOPED_TRACE(written);
        RecordedRun run(std::string("b = CToolButton.create()\nb.style = \"") + written +
                        "\"\ns = b.style\n");
        run.run();
        ASSERT_TRUE(run.errors.empty()) << run.errors.front();
        EXPECT_EQ(run.var("s"), read);
        TToolButtonControl* button = run.object<TObj_CToolButton>("b")->button();
        EXPECT_EQ(button->isCheckable(), std::string(read) == "check");
        EXPECT_EQ(button->popupMode() == QToolButton::MenuButtonPopup, std::string(read) == "dropdown");
    }
}

// An index is accepted if it fits in either of the bar's lists. With 3 pictures, "2" is kept but
// "3" fails and reads back -1; with 3 and 6 disabled pictures, "5" is accepted through the second
// list. With no pictures even "0" fails, while "-1" is taken without error and means no picture.
TEST_F(ToolBarTest, AnImageIndexMustBeInOneOfTheBarsLists) {
    struct Case {
        int pictures, disabledPictures;
        const char* index;
        const char* readBack;
        bool error;
    };
    const Case cases[] = {
        {3, 0, "2", "2", false}, {3, 0, "3", "-1", true}, {3, 0, "5", "-1", true},
        {3, 6, "5", "5", false}, {0, 0, "0", "-1", true}, {3, 0, "-1", "-1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pictures) + "/" + std::to_string(c.disabledPictures) + " " + c.index);
        std::string source = "tb = CToolBar.create()\nb = tb.addbutton()\n";
        // The bar's own lists, cut into 16 x 16 pictures.
        if (c.pictures)
            source += "l = tb.images\nl.autosize = 0\nl.addimage(\"" + Strip(c.pictures) + "\")\n";
        // The disabled list is filled only in the cases that give it pictures.
        if (c.disabledPictures)
            source +=
                "d = tb.disabledimages\nd.autosize = 0\nd.addimage(\"" + Strip(c.disabledPictures) + "\")\n";
        source += std::string("b.imageindex = ") + c.index + "\n";
        RecordedRun run(source + "after = 1\n");
        run.run();
        // The message is streamed only when one exists, so an empty list is never indexed.
        EXPECT_EQ(run.errors.size(), c.error ? 1u : 0u) << (run.errors.empty() ? "" : run.errors[0]);
        if (c.error && !run.errors.empty()) {
            EXPECT_EQ(run.errors[0], "リストの範囲を超えました。`CToolButton.ImageIndex`");
        }
        TToolButtonControl* button = run.object<TObj_CToolButton>("b")->button();
        EXPECT_EQ(std::to_string(button->imageIndex()), c.readBack);
        // The button has an icon exactly when an index was kept.
        EXPECT_EQ(button->icon().isNull(), std::string(c.readBack) == "-1");
    }
}

// images is assigned by reference: l gets its pictures only after the assignment, yet
// tb.images.count reads 2. Turning showcaption on puts the caption below the icon and makes the
// bar taller.
TEST_F(ToolBarTest, ListsAreSharedWithTheBarAndCaptionsShowOnRequest) {
    RecordedRun run("tb = CToolBar.create()\nl = CImageList.create()\nl.autosize = 0\ntb.images = l\n"
                    "b = tb.addbutton()\nb.text = \"Go\"\nbefore = tb.showcaption\ntb.showcaption = 1\n"
                    "after = tb.showcaption\nl.addimage(\"" +
                    Strip(2) + "\")\nb.imageindex = 1\nn = tb.images.count\n");
    run.run();
    ASSERT_TRUE(run.errors.empty()) << run.errors.front();
    EXPECT_EQ(run.var("before"), "0");
    EXPECT_EQ(run.var("after"), "1");
    EXPECT_EQ(run.var("n"), "2"); // the bar's list is l itself
    TToolButtonControl* button = run.object<TObj_CToolBar>("tb")->bar()->buttons().front();
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_FALSE(button->icon().isNull());
    // The bar grew to the captions below the pictures.
    EXPECT_GE(run.object<TObj_CToolBar>("tb")->bar()->height(), button->sizeHint().height() + 4);
}

// Clearing the list after the index was set keeps index 0 on the button but removes its icon.
TEST_F(ToolBarTest, LaterChangesOfAListShowOnTheButtons) {
    RecordedRun run("tb = CToolBar.create()\nb = tb.addbutton()\ntb.images.addimage(\"" + Strip(1) +
                    "\")\nb.imageindex = 0\ntb.images.clear()\n");
    run.run();
    ASSERT_TRUE(run.errors.empty()) << run.errors.front();
    TToolButtonControl* button = run.object<TObj_CToolButton>("b")->button();
    EXPECT_EQ(button->imageIndex(), 0);
    EXPECT_TRUE(button->icon().isNull()); // the picture went with the list's
}

// The button's drop-down is the popup's own QMenu. Reading b.menu back gives a popup object whose
// only action carries that same menu as its submenu.
TEST_F(ToolBarTest, ADropDownMenuComesFromAPopupMenuAndReadsBackAsOne) {
    RecordedRun run(R"(
tb = CToolBar.create()
b = tb.addbutton()
b.style = "dropdown"
p = CPopupMenu.create()
p.createmenu("Recent")
b.menu = p
back = b.menu
)");
    run.run();
    ASSERT_TRUE(run.errors.empty()) << run.errors.front();
    TToolButtonControl* button = run.object<TObj_CToolButton>("b")->button();
    QMenu* dropDown = run.object<TObj_CPopupMenu>("p")->menu;
    EXPECT_EQ(button->menu(), dropDown);
    QMenu* back = run.object<TObj_CPopupMenu>("back")->menu;
    ASSERT_EQ(back->actions().size(), 1);
    EXPECT_EQ(back->actions()[0]->menu<QMenu*>(), dropDown);
}

// Two simulated left clicks run the handler twice.
TEST_F(ToolBarTest, AClickRunsTheButtonsHandler) {
    RecordedRun run(R"(
clicks = 0
tb = CToolBar.create()
b = tb.addbutton()
b.text = "Go"
b.onclick = {
clicks = clicks + 1
}
)");
    run.run();
    ASSERT_TRUE(run.errors.empty()) << run.errors.front();
    TToolButtonControl* button = run.object<TObj_CToolButton>("b")->button();
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(run.var("clicks"), "2");
}

// Freeing the bar detaches b, which survives hidden with no bar and can still be written. The
// button made by addbutton is gone, and the bar stays on the main window with an empty list.
TEST_F(ToolBarTest, FreeingTheBarTakesItsButtonsOffAndLeavesTheBar) {
    RecordedRun run("tb = CToolBar.create()\nb = CToolButton.create()\ntb.add(b)\ntb.addbutton()\ntb.free()\n"
                    "b.text = \"still\"\n");
    run.run();
    ASSERT_TRUE(run.errors.empty()) << run.errors.front();
    TToolButtonControl* button = run.object<TObj_CToolButton>("b")->button();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->bar(), nullptr);
    EXPECT_FALSE(button->isVisible());
    QApplication::processEvents();
    int bars = 0, buttons = 0;
    // Only the main window's direct children are counted.
    for (QObject* child : mainWindow.children()) {
        if (auto* bar = dynamic_cast<TToolBarControl*>(child)) {
            ++bars;
            EXPECT_TRUE(bar->buttons().empty());
        }
        if (dynamic_cast<TToolButtonControl*>(child)) ++buttons;
    }
    EXPECT_EQ(bars, 1);
    EXPECT_EQ(buttons, 1); // b; the one made by addbutton is gone
}

} // namespace
