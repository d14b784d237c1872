// The dialog and message commands of the windowed runtime, driven as a user
// would: mes, confirm, opendialog and savedialog open modal windows that the
// test finds and answers; error reports through the exception window;
// sendmessage drives this process's own controls.
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>
#include <fstream>

#include "engine/HostFailure.h"
#include "runtime-window/FileDialogFilter.h"
#include "runtime-window/WindowMessages.h"
#include "runtime-window/ZelErrorWin.h"
#include "tests/window/WindowTestSupport.h"
#include "windowclasses/ControlIdentity.h"
#include "windowclasses/EventDispatcher.h"

using namespace velloc;
using namespace velloc::test;
namespace fs = std::filesystem;

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Searches every descendant push button, not only direct children, and compares the whole caption,
// the "&" mnemonic marker included. Returns the first match, or nullptr when none has that text.
QPushButton* ButtonNamed(QWidget* w, const QString& text) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

TEST(DialogCommands, MesShowsTheTextWithOneButton) {
    WindowedRun run("mes(\"こんにちは\")\nafter = 1\n");
    QString text, title;
    int buttons = 0;
    WhenModal([&](QWidget* w) {
        auto* box = dynamic_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        text = box->text();
        title = box->windowTitle();
        buttons = box->buttons().size();
        // Clicking the only button closes the modal box. Only then can mes return and the script
        // go on to set after to 1.
        box->buttons().first()->click();
    });
    run.run();
    EXPECT_EQ(text, U("こんにちは"));
    EXPECT_EQ(title, "Velloc");
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(run.var("after"), "1");
}

TEST(DialogCommands, ConfirmReturnsTheButtonsCode) {
    struct Case {
        const char* flag;
        const char* press;
        int buttons;
        const char* result;
    };
    // Each case is one fresh script run. Flag 0 and the empty string expect two buttons and flag 1
    // expects three. The result is the pressed button's code: for example, flag 1 with the third
    // button pressed gives "2".
    const Case cases[] = {
        {"0", "はい(&Y)", 2, "6"}, {"0", "いいえ(&N)", 2, "7"},    {"1", "キャンセル", 3, "2"},
        {"1", "はい(&Y)", 3, "6"}, {"\"\"", "いいえ(&N)", 2, "7"},
    };
    for (const Case& c : cases) {
        // The flag is spliced into the source as it stands, so "\"\"" passes an empty string
        // literal rather than a number.
        WindowedRun run(std::string("r = confirm(\"続けますか\", ") + c.flag + ")\n");
        int buttons = 0;
        QString title;
        WhenModal([&](QWidget* w) {
            auto* box = dynamic_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            buttons = box->buttons().size();
            title = box->windowTitle();
            QPushButton* b = ButtonNamed(box, U(c.press));
            // Inside the lambda an ASSERT only returns from the lambda. The streamed caption names
            // the button that was not found.
            ASSERT_NE(b, nullptr) << c.press;
            b->click();
        });
        run.run();
        EXPECT_EQ(buttons, c.buttons) << c.flag;
        EXPECT_EQ(title, U("情報"));
        EXPECT_EQ(run.var("r"), c.result) << c.flag << " " << c.press;
    }
}

// Gives each test its own fresh temporary directory holding a.txt and b.txt, which TearDown
// removes with everything in it.
class FileDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/velloc-dialog-test-XXXXXX";
        // mkdtemp overwrites the trailing XXXXXX in place, so pattern then holds the path of the
        // created directory. A null result fails the setup.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::ofstream(dir_ / "a.txt") << "a";
        std::ofstream(dir_ / "b.txt") << "b";
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(FileDialogs, OpenDialogReturnsTheChosenFilesOrNothing) {
    struct Case {
        QStringList choose; // empty: cancel
        std::string result;
    };
    const std::string a = (dir_ / "a.txt").string(), b = (dir_ / "b.txt").string();
    // Cancelling returns an empty string. Each chosen file comes back as its full path followed by
    // "\r\n", in the order chosen, so two files give a + "\r\n" + b + "\r\n".
    const std::vector<Case> cases = {
        {{}, ""},
        {{"a.txt"}, a + "\r\n"},
        {{"a.txt", "b.txt"}, a + "\r\n" + b + "\r\n"},
    };
    for (const Case& c : cases) {
        WindowedRun run("r = opendialog(\"Text|*.txt|All|*.*\")\n");
        QStringList filters;
        WhenModal([&](QWidget* w) {
            auto* dialog = dynamic_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            filters = dialog->nameFilters();
            if (c.choose.isEmpty()) {
                dialog->reject();
                return;
            }
            QStringList quoted;
            // One name is typed as it stands. Several names are each wrapped in double quotes and
            // joined with spaces.
            for (const QString& name : c.choose) quoted << "\"" + name + "\"";
            ChooseInFileDialog(dialog, dir_.string(),
                               c.choose.size() == 1 ? c.choose.first() : quoted.join(' '));
        });
        run.run();
        // The script filter alternates descriptions and patterns. Each pair becomes one Qt name
        // filter, "Text|*.txt" giving "Text (*.txt)".
        EXPECT_EQ(filters, QStringList({"Text (*.txt)", "All (*.*)"}));
        EXPECT_EQ(run.var("r"), c.result);
    }
}

TEST_F(FileDialogs, SaveDialogTakesTheDefaultExtensionFromTheFilter) {
    WindowedRun run("r = savedialog(\"Text|*.txt\")\n");
    QString suffix;
    WhenModal([&](QWidget* w) {
        auto* dialog = dynamic_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        suffix = dialog->defaultSuffix();
        ChooseInFileDialog(dialog, dir_.string(), "new");
    });
    run.run();
    // The pattern *.txt gives the default suffix txt, so typing "new" returns dir/new.txt with
    // "\r\n" appended.
    EXPECT_EQ(suffix, "txt");
    EXPECT_EQ(run.var("r"), (dir_ / "new.txt").string() + "\r\n");
}

TEST(DialogCommands, SaveDialogWithoutTwoFilterItemsIsAFailureOfTheHost) {
    WindowedRun run("r = savedialog(\"\")\n");
    // An empty filter has no description and pattern pair. The run throws HostFailure rather than
    // reporting a script error.
    EXPECT_THROW(run.run(), HostFailure);
}

TEST(DialogCommands, FiltersConvertBothWays) {
    // Patterns separated by ";" become space-separated inside the parentheses, an empty pattern
    // becomes "*", and WindowsFilterOf reverses the conversion.
    EXPECT_EQ(QtNameFilters("Text|*.txt;*.log|All|*.*"), QStringList({"Text (*.txt *.log)", "All (*.*)"}));
    EXPECT_EQ(QtNameFilters(""), QStringList());
    EXPECT_EQ(QtNameFilters("Pictures|"), QStringList({"Pictures (*)"}));
    EXPECT_EQ(WindowsFilterOf("Text (*.txt *.log)"), "Text|*.txt;*.log");
    std::string ext;
    const std::pair<const char*, const char*> defaults[] = {
        {"Text|*.txt", "txt"}, {"Text files|*.txt", ""}, {"\"Text files\"|*.bmp", "bmp"}, {"a|b", ""}};
    for (auto [filter, expected] : defaults) {
        ASSERT_TRUE(SaveDialogDefaultExtension(filter, ext)) << filter;
        EXPECT_EQ(ext, expected) << filter;
    }
    // A filter without any "|" has no pattern part, so the function reports failure with false.
    EXPECT_FALSE(SaveDialogDefaultExtension("Text", ext));
}

TEST(DialogCommands, ErrorUsesItsTextAsAFormatWithoutValues) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The text is used as a printf-style format with no values: "%%" prints one percent sign, and
    // a lone trailing "%" is dropped. "%d" would need a value, and the run below throws
    // HostFailure instead.
    const Case cases[] = {{"abc", "abc"}, {"100%%", "100%"}, {"100%", "100"}};
    for (const Case& c : cases) {
        WindowedRun run(std::string("error(\"") + c.text + "\")\nafter = 1\n");
        QString message;
        WhenModal([&](QWidget* w) {
            auto* window = dynamic_cast<TZel_ErrorWin*>(w);
            ASSERT_NE(window, nullptr);
            message = window->messageMemo->toPlainText();
            window->closeButton->click();
        });
        run.run();
        EXPECT_EQ(message, c.message);
        // after stays unset: once its window is closed, error ends the script.
        EXPECT_EQ(run.var("after"), "<none>");
    }
    WindowedRun bad("error(\"50%d\")\n");
    EXPECT_THROW(bad.run(), HostFailure);
}

TEST(DialogCommands, SendMessageDrivesOwnWindows) {
    QWidget window;
    auto* button = new QPushButton("OK", &window);
    // The script can address the window and the button only by the identities RegisterControl
    // returns, so both are spliced into the source as decimal text.
    int32_t windowId = RegisterControl(&window);
    int32_t buttonId = RegisterControl(button);
    TEventTable table;
    table.set(buttonId, EventWord::Click, HandlerText("clicks = clicks + 1"));
    ConnectEvent(button, EventWord::Click, table);
    window.show();

    // Identity 0 matches no control and gives 0, setting the text gives 1, and the unknown message
    // 1234 gives 0. Message 16 sent to the window is expected to leave it hidden.
    const std::string w = std::to_string(windowId), b = std::to_string(buttonId);
    WindowedRun run("clicks = 0\n"
                    "r0 = sendmessage(0, 16, 0, 0)\n"
                    "r1 = sendmessage(" +
                    b +
                    ", 12, 0, \"押す\")\n"
                    "r2 = sendmessage(" +
                    b +
                    ", 14, 0, 0)\n"
                    "r3 = sendmessage(" +
                    b +
                    ", 245, 0, 0)\n"
                    "inside = clicks\n"
                    "r4 = sendmessage(" +
                    b +
                    ", 1234, 0, 0)\n"
                    "r5 = sendmessage(" +
                    w + ", 16, 0, 0)\n");
    run.run();
    EXPECT_EQ(run.var("r0"), "0");
    EXPECT_EQ(run.var("r1"), "1");
    EXPECT_EQ(button->text(), U("押す"));
    EXPECT_EQ(run.var("r2"), "4");     // two double-byte characters
    EXPECT_EQ(run.var("inside"), "1"); // the handler ran inside the call
    EXPECT_EQ(run.var("r4"), "0");
    EXPECT_FALSE(window.isVisible());
}

// Down and up are connected separately, and each of messages 513 and 514 is expected to run its
// own handler exactly once.
TEST(DialogCommands, SendMessagePressesAndReleases) {
    QPushButton button("B");
    button.resize(80, 30);
    int32_t id = RegisterControl(&button);
    TEventTable table;
    table.set(id, EventWord::MouseDown, HandlerText("downs = downs + 1"));
    table.set(id, EventWord::MouseUp, HandlerText("ups = ups + 1"));
    ConnectEvent(&button, EventWord::MouseDown, table);
    ConnectEvent(&button, EventWord::MouseUp, table);
    button.show();
    const std::string b = std::to_string(id);
    // lparam: x 5 in the low word, y 6 in the high word.
    WindowedRun run("downs = 0\nups = 0\nsendmessage(" + b + ", 513, 1, 393221)\nsendmessage(" + b +
                    ", 514, 0, 393221)\n");
    run.run();
    EXPECT_EQ(run.var("downs"), "1");
    EXPECT_EQ(run.var("ups"), "1");
}

} // namespace
