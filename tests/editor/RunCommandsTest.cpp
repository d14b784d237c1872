// The run commands: the file each writes, the program and the exact
// arguments it starts (a stand-in runtime records them), the missing-runtime
// box, the terminal of a console run, and the may-start check, Stop and Force
// termination against stand-in runtimes published in a private registry.
#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QFile>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "editor/EditorMain.h"
#include "editor/RunCommands.h"
#include "platform/Process.h"
#include "platform/RuntimeRegistry.h"
#include "tests/editor/EditorTestSupport.h"

namespace velloc {
namespace {

using test::ModalAnswers;
using test::Press;
using test::ReadAll;
using test::WriteAll;

TEST(RunPlans, ArgumentTextOfEachCommand) {
    struct Case {
        RunCommand command;
        const char* file;
        bool optimize;
        const char* written;
        const char* program;
        const char* arguments;
    };
    const Case cases[] = {
        {RunCommand::CompileAndRun, "", true, "/w/Backup.vel", "/r/Velloc", "\"/w/Backup.vel\" -co"},
        {RunCommand::CompileAndRun, "/s/p.vel", false, "/w/Backup.vel", "/r/Velloc", "\"/w/Backup.vel\" -c"},
        {RunCommand::Compile, "/s/p.vel", true, "/s/p.vel", "/r/Velloc", "\"/s/p.vel\" -cso"},
        {RunCommand::Compile, "", false, "/w/Backup.vel", "/r/Velloc", "\"/w/Backup.vel\" -cs"},
        {RunCommand::Run, "/s/p.vel", true, "", "/r/Velloc", "\"/s/p.cvl\""},
        {RunCommand::Run, "", false, "", "/r/Velloc", "\"/w/Backup.cvl\""},
        {RunCommand::CgiCompile, "/s/my prog.vel", true, "/s/my prog.vel", "/c/ConsoleVelloc",
         "\"/s/my prog.vel\" -cswo"},
        {RunCommand::CgiCompile, "", false, "/w/Backup.vel", "/c/ConsoleVelloc", "\"/w/Backup.vel\" -csw"},
    };
    for (const Case& c : cases) {
        RunPlan plan = PlanRun(c.command, c.file, "/w/", "/r/", "/c/", c.optimize);
        EXPECT_EQ(plan.writesText ? plan.textFile : std::string(), c.written) << c.arguments;
        EXPECT_EQ(plan.program, c.program) << c.arguments;
        EXPECT_EQ(plan.arguments, c.arguments);
        EXPECT_EQ(plan.held, c.command == RunCommand::CompileAndRun || c.command == RunCommand::Run);
        EXPECT_EQ(plan.checksMayStart, plan.held);
    }
    EXPECT_EQ(QuoteWord("a\"b\\"), "\"a\\\"b\\\\\"");
    EXPECT_EQ(SplitCommandLine("prog " + QuoteWord("x y\"z\\") + " " + QuoteWord("q")),
              (std::vector<std::string>{"prog", "x y\"z\\", "q"}));
}

class RunCommands : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        folder_ = dir_.path().toStdString() + "/";
        runtimes_ = folder_ + "runtimes/";
        mkdir(runtimes_.c_str(), 0755);
        mkdir((folder_ + "run").c_str(), 0700);
        record_ = folder_ + "record.txt";
        setenv("XDG_DATA_HOME", (folder_ + "xdg-data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder_ + "xdg-config").c_str(), 1);
        // A registry of its own: other programs of this user stay out of it.
        setenv("XDG_RUNTIME_DIR", (folder_ + "run").c_str(), 1);
        setenv("VELLOC_STANDIN_RECORD", record_.c_str(), 1);
        unsetenv("VELLOC_STANDIN_STAY");
        for (const char* name : {"Velloc", "ConsoleVelloc", "fake-terminal"}) Install(name);
        setenv("TERMINAL", (runtimes_ + "fake-terminal").c_str(), 1);
        WriteAll(folder_ + "editor.ini", "[Path]\nVelloc=" + runtimes_ + "\nConsole=" + runtimes_ + "\n");
    }
    void TearDown() override {
        EXPECT_EQ(answers_.Pending(), 0);
        answers_.Clear();
        for (const RuntimeEntry& e : EnumerateRuntimes(kRuntimeWindowClass)) RequestClose(e);
        unsetenv("VELLOC_STANDIN_RECORD");
        unsetenv("VELLOC_STANDIN_STAY");
        unsetenv("TERMINAL");
    }
    void Install(const char* name) {
        std::string target = runtimes_ + name;
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELLOC_RUNTIME_STANDIN), QString::fromStdString(target)));
        chmod(target.c_str(), 0755);
    }
    std::unique_ptr<TEditorM> Start(const QStringList& arguments = {}) {
        auto w = std::make_unique<TEditorM>(EditorFolders::InFolder(folder_), arguments);
        w->show();
        return w;
    }
    // The argument lists the stand-ins recorded, once `count` have arrived.
    std::vector<std::vector<std::string>> Recorded(size_t count) {
        std::vector<std::vector<std::string>> runs;
        for (int i = 0; i < 1000; ++i) {
            runs.clear();
            std::string text = ReadAll(record_);
            std::vector<std::string> current;
            size_t start = 0;
            for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
                std::string line = text.substr(start, end - start);
                if (line == "--") {
                    runs.push_back(current);
                    current.clear();
                } else {
                    current.push_back(line);
                }
            }
            if (runs.size() >= count) break;
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        return runs;
    }
    // Up to half a minute: runtimes start and end slowly on a loaded machine.
    static bool WaitFor(const std::function<bool()>& condition) {
        for (int i = 0; i < 3000; ++i) {
            if (condition()) return true;
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        return condition();
    }

    QTemporaryDir dir_;
    std::string folder_, runtimes_, record_;
    ModalAnswers answers_;
};

TEST_F(RunCommands, EachCommandWritesItsFileAndPassesItsArguments) {
    WriteAll(folder_ + "prog.vel", "old\r\n");
    auto w = Start({QString::fromStdString(folder_ + "prog.vel")});
    w->SetText("x = 1\n");
    struct Case {
        const char* action;
        bool optimize;
        std::vector<std::string> argv;
        std::string written;
    };
    const std::string rt = runtimes_;
    const std::vector<Case> cases = {
        {"D2", true, {rt + "Velloc", folder_ + "Backup.vel", "-co"}, folder_ + "Backup.vel"},
        {"C1", false, {rt + "Velloc", folder_ + "prog.vel", "-cs"}, folder_ + "prog.vel"},
        {"C1", true, {rt + "Velloc", folder_ + "prog.vel", "-cso"}, folder_ + "prog.vel"},
        {"R3", true, {rt + "Velloc", folder_ + "prog.cvl"}, ""},
        {"CGI1",
         true,
         {rt + "fake-terminal", "-e", rt + "ConsoleVelloc", folder_ + "prog.vel", "-cswo"},
         folder_ + "prog.vel"},
    };
    size_t count = 0;
    for (const Case& c : cases) {
        w->Action("O1")->setChecked(c.optimize);
        unlink((folder_ + "Backup.vel").c_str());
        WriteAll(folder_ + "prog.vel", "old\r\n");
        w->Action(c.action)->trigger();
        auto runs = Recorded(++count);
        ASSERT_EQ(runs.size(), count) << c.action;
        EXPECT_EQ(runs.back(), c.argv) << c.action;
        if (!c.written.empty()) {
            EXPECT_EQ(ReadAll(c.written), "x = 1\r\n") << c.action;
        }
    }
    // Run writes nothing: the compiled program is run as it is.
    EXPECT_EQ(ReadAll(folder_ + "prog.vel"), "x = 1\r\n");
    // The text stays modified and the file name the same.
    EXPECT_EQ(w->FileName(), QString::fromStdString(folder_ + "prog.vel"));
    w->Editor()->setModified(false);
}

TEST_F(RunCommands, MissingRuntimeOffersTheSettings) {
    unlink((runtimes_ + "Velloc").c_str());
    unlink((runtimes_ + "ConsoleVelloc").c_str());
    auto w = Start();
    w->SetText("y\n");
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    answers_.Then(Press(QMessageBox::No, &text, &icon));
    w->ToolButton8Click();
    EXPECT_EQ(
        text,
        QStringLiteral(
            "Velloc ランタイムが見つかりません。\r\nパスの設定が不正です。\r\n今すぐ環境設定をしますか？"));
    EXPECT_EQ(icon, QMessageBox::Critical);
    // The text was written before the test.
    EXPECT_EQ(ReadAll(folder_ + "Backup.vel"), "y\r\n");
    // Yes opens the settings dialog.
    bool settingsShown = false;
    answers_.Then(Press(QMessageBox::Yes, &text));
    answers_.Then([&](QWidget* d) {
        settingsShown = d->objectName() == QStringLiteral("Setting");
        static_cast<QDialog*>(d)->reject();
    });
    w->CGI1Click();
    EXPECT_TRUE(text.startsWith(QStringLiteral("ConsoleVelloc ランタイムが見つかりません。")));
    EXPECT_TRUE(settingsShown);
    EXPECT_EQ(w->HeldProcess(), nullptr);
    w->Editor()->setModified(false);
}

TEST_F(RunCommands, ConsoleRunWithoutATerminalSaysSo) {
    unsetenv("TERMINAL");
    const char* path = std::getenv("PATH");
    std::string saved = path != nullptr ? path : "";
    setenv("PATH", (folder_ + "nothing").c_str(), 1);
    auto w = Start();
    QString text;
    answers_.Then(Press(QMessageBox::Ok, &text));
    w->CGI1Click();
    setenv("PATH", saved.c_str(), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("端末が見つかりません"))) << text.toStdString();
}

TEST_F(RunCommands, MayStartStopAndForceTerminationWithRunningRuntimes) {
    setenv("VELLOC_STANDIN_STAY", "1", 1);
    auto w = Start();
    w->SetText("main\n");
    // Nothing running: starts without asking, and holds the process.
    w->ToolButton8Click();
    ASSERT_NE(w->HeldProcess(), nullptr);
    const uint32_t first = w->HeldProcess()->id();
    ASSERT_TRUE(WaitFor([] { return FindRuntime(kRuntimeWindowClass).has_value(); }));

    // Running and held: the question; No starts nothing.
    QString asked;
    answers_.Then(Press(QMessageBox::No, &asked));
    w->ToolButton8Click();
    EXPECT_EQ(asked, QStringLiteral("デバッグ中です。中止して起動しますか？"));
    EXPECT_EQ(Recorded(1).size(), 1u);
    EXPECT_EQ(w->HeldProcess()->id(), first);

    // Yes closes the first runtime and starts the second.
    answers_.Then(Press(QMessageBox::Yes));
    w->ToolButton8Click();
    ASSERT_EQ(Recorded(2).size(), 2u);
    ASSERT_NE(w->HeldProcess(), nullptr);
    EXPECT_NE(w->HeldProcess()->id(), first);
    EXPECT_TRUE(WaitFor([&] {
        auto entries = EnumerateRuntimes(kRuntimeWindowClass);
        return entries.size() == 1 && entries[0].pid == static_cast<pid_t>(w->HeldProcess()->id());
    }));

    // Stop closes every runtime, including one the editor did not start (a
    // stand-alone program), and keeps the held process object.
    auto other = TProcess::Start(QuoteWord(runtimes_ + "Velloc"), "other");
    ASSERT_TRUE(WaitFor([] { return EnumerateRuntimes(kRuntimeWindowClass).size() == 2; }));
    w->Action("S2")->trigger();
    EXPECT_TRUE(WaitFor([] { return EnumerateRuntimes(kRuntimeWindowClass).empty(); }));
    EXPECT_NE(w->HeldProcess(), nullptr);
    other->WaitForExit(5000);
    EXPECT_TRUE(other->HasEnded());

    // Ended by itself: the next start does not ask.
    w->ToolButton8Click();
    ASSERT_EQ(Recorded(4).size(), 4u);
    ASSERT_TRUE(WaitFor([] { return FindRuntime(kRuntimeWindowClass).has_value(); }));

    // Force termination ends the held runtime at once and holds none.
    w->Action("T2")->trigger();
    EXPECT_EQ(w->HeldProcess(), nullptr);
    EXPECT_TRUE(WaitFor([] { return EnumerateRuntimes(kRuntimeWindowClass).empty(); }));
    // Again with nothing held: nothing happens.
    w->T2Click();
    EXPECT_EQ(w->HeldProcess(), nullptr);
    // Stop with nothing running does nothing.
    w->ToolButton9Click();
    w->Editor()->setModified(false);
}

// The same checks against the real windowed runtime: it publishes itself
// when it starts, stays while its window is open, and ends on the close
// request that Stop sends through the registry.
TEST_F(RunCommands, MayStartAndStopWithTheRealWindowedRuntime) {
    unlink((runtimes_ + "Velloc").c_str());
    ASSERT_EQ(symlink(VELLOC_WINDOW_RUNTIME, (runtimes_ + "Velloc").c_str()), 0);
    auto w = Start();
    w->SetText("shown = 1\n");
    w->ToolButton8Click();
    ASSERT_NE(w->HeldProcess(), nullptr);
    const uint32_t first = w->HeldProcess()->id();
    ASSERT_TRUE(WaitFor([&] {
        auto entries = EnumerateRuntimes(kRuntimeWindowClass);
        return entries.size() == 1 && entries[0].pid == static_cast<pid_t>(first);
    }));

    // Running: the question, and Yes ends the first runtime and starts
    // another.
    QString asked;
    answers_.Then(Press(QMessageBox::Yes, &asked));
    w->ToolButton8Click();
    EXPECT_EQ(asked, QStringLiteral("デバッグ中です。中止して起動しますか？"));
    ASSERT_NE(w->HeldProcess(), nullptr);
    const uint32_t second = w->HeldProcess()->id();
    EXPECT_NE(second, first);
    EXPECT_TRUE(WaitFor([&] {
        auto entries = EnumerateRuntimes(kRuntimeWindowClass);
        return entries.size() == 1 && entries[0].pid == static_cast<pid_t>(second);
    }));

    // Stop asks every running runtime to close; the runtime ends by itself.
    w->Action("S2")->trigger();
    EXPECT_TRUE(WaitFor([] { return EnumerateRuntimes(kRuntimeWindowClass).empty(); }));
    ASSERT_NE(w->HeldProcess(), nullptr);
    w->HeldProcess()->WaitForExit(10000);
    EXPECT_TRUE(w->HeldProcess()->HasEnded());
    w->Editor()->setModified(false);
}

TEST_F(RunCommands, RuntimeThatEndedBeforeAllowsTheNextStartWithoutAsking) {
    auto w = Start();
    w->ToolButton8Click();
    ASSERT_EQ(Recorded(1).size(), 1u);
    w->ToolButton8Click();
    EXPECT_EQ(Recorded(2).size(), 2u);
    EXPECT_NE(w->HeldProcess(), nullptr);
}

} // namespace
} // namespace velloc
