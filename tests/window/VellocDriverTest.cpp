// The driver of Velloc: its command line, the Results window after "-cs",
// and the program itself run as a process: no argument, one argument,
// options that do not begin with "-", a wait ended by a close request
// through the registry of running runtimes, a stand-alone program built
// with "-ce" and run from another folder, --help and --version without a
// display, the exit codes, the script's arguments, `exit` (in the main run
// and in an event handler) and the source line of a run-time error.
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "engine/CodeListFile.h"
#include "platform/RuntimeRegistry.h"
#include "runtime-window/CommandLine.h"
#include "runtime-window/ResultMain.h"
#include "runtime-window/VellocMain.h"
#include "runtime-window/ZelErrorWin.h"
#include "tests/window/WindowTestSupport.h"
#include "windowclasses/ControlIdentity.h"
#include "windowclasses/EventDispatcher.h"
#include "windowclasses/EventTable.h"

// The process environment, copied into each child by start.
extern char** environ;

using namespace velloc;
using namespace velloc::test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Letters after "-": c compiles, s saves, o optimizes, e builds and turns save off, and unknown
// letters are skipped. One lone argument means a compiled file to read. A second argument without
// "-", even "-" alone, reads nothing and runs the empty program. "-cse out" gives compile and
// build with no save and no run.
TEST(VellocCommandLine, FormsAndLetters) {
    struct Case {
        std::vector<std::string> args;
        bool readCompiled, compile, optimize, save, build, run;
    };
    const std::vector<Case> cases = {
        {{}, false, false, false, false, false, true},
        {{"p.cvl"}, true, false, false, false, false, true},
        {{"p.vel", "-cs"}, false, true, false, true, false, false},
        {{"p.vel", "-sc"}, false, true, false, true, false, false},
        {{"p.vel", "-co"}, false, true, true, false, false, true},
        {{"p.vel", "-cxqo"}, false, true, true, false, false, true}, // other letters skipped
        {{"p.vel", "cs"}, false, false, false, false, false, true},  // no "-": nothing read, empty run
        {{"p.vel", "-"}, false, false, false, false, false, true},
        {{"p.vel", "-cse", "out"}, false, true, false, false, true, false}, // "e" wins over "s"
        {{"p.vel", "-c", "ignored", "too"}, false, true, false, false, false, true},
    };
    for (const Case& c : cases) {
        VellocCommandLine line = ParseCommandLine(c.args);
        // Each failure is labelled with the last argument.
        std::string what = c.args.empty() ? "(none)" : c.args.back();
        EXPECT_EQ(line.readCompiled, c.readCompiled) << what;
        EXPECT_EQ(line.compile, c.compile) << what;
        EXPECT_EQ(line.optimize, c.optimize) << what;
        EXPECT_EQ(line.save, c.save) << what;
        EXPECT_EQ(line.build, c.build) << what;
        EXPECT_EQ(line.run, c.run) << what;
    }
}

// Runs a program to its end with no display to connect to: Qt would abort
// (rather than fall back) if the program made its application object.
struct Finished {
    // -1 means the program was killed after the time-out, -2 that it ended abnormally.
    int code = -1;
    std::string out, err;
};
// With DISPLAY and WAYLAND_DISPLAY removed and xcb forced, any answer proves the program replied
// before making its application object. VELLOC_ENCODING is utf-8, the encoding of the literals the
// help text is searched for.
Finished runWithoutDisplay(const QString& program, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("VELLOC_ENCODING", "utf-8");
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Finished done;
    // After 30 s the program is killed and reaped, and the default code -1 is returned.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return done;
    }
    done.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    done.out = process.readAllStandardOutput().toStdString();
    done.err = process.readAllStandardError().toStdString();
    return done;
}

// --help lists the usage lines and the exit codes, writes nothing to standard error and exits with
// 0; --version must be exactly "Velloc N.N" and a newline.
TEST(VellocProgram, HelpAndVersionAnswerWithoutAWindow) {
    Finished help = runWithoutDisplay(VELLOC_WINDOW_RUNTIME, {"--help"});
    EXPECT_EQ(help.code, 0) << help.err;
    EXPECT_EQ(help.err, "");
    for (const char* words :
         {"使い方: Velloc [ファイル", "Velloc prog.vel -ce out", "Velloc --help | --version",
          "1 ホストの失敗", "2 コンパイルまたは最適化の失敗", "3 実行時エラー", "exit(n) は n"})
        EXPECT_NE(help.out.find(words), std::string::npos) << words << " not in\n" << help.out;

    Finished version = runWithoutDisplay(VELLOC_WINDOW_RUNTIME, {"--version"});
    EXPECT_EQ(version.code, 0) << version.err;
    EXPECT_TRUE(std::regex_match(version.out, std::regex("Velloc [0-9]+\\.[0-9]+\n"))) << version.out;

    // Anything else is a file name, which needs the window system.
    EXPECT_NE(runWithoutDisplay(VELLOC_WINDOW_RUNTIME, {"--helpless"}).code, 0);
}

// Lets the program run from its timer until it has finished or the main
// window has closed, then a little longer for what follows.
void runUntilSettled() {
    // Up to 400 rounds of 5 ms until the interpreter has finished or the host is closing, then 20
    // more rounds, so events posted at the end still run.
    WindowHost& host = WindowHost::instance();
    for (int i = 0; i < 400 && !(host.interpreter && host.interpreter->finished()) && !host.closing; ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(5ms);
    }
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(5ms);
    }
}

// WindowHost is one shared instance, so the flags a test left set are cleared before the next one.
void resetHost() {
    WindowHost& host = WindowHost::instance();
    host.closing = false;
    host.interrupt = false;
}

// Each test gets its own temporary folder, with an "xdg" folder used as the runtime folder of its
// programs, so their registry entries are apart from any other runtime's.
class Folder : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/velloc-driver-test-XXXXXX";
        // mkdtemp replaces the X's in place, so pattern then holds the folder's name.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        fs::create_directory(dir_ / "xdg");
        // owner_all replaces the whole set of permissions, leaving only the owner's rights (0700).
        fs::permissions(dir_ / "xdg", fs::perms::owner_all);
    }
    // A program a failed check left running is ended here, so that it
    // holds nothing (a folder, a registry entry, an inherited descriptor)
    // beyond its test.
    void TearDown() override {
        for (pid_t pid : started_) {
            int status = 0;
            // With WNOHANG, waitpid returns 0 only for a child still running; that child is killed
            // and reaped.
            if (waitpid(pid, &status, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
        }
        fs::remove_all(dir_);
    }

    // The source is converted to CP932 with CRLF line ends ("x = 1\n" becomes "x = 1\r\n") and
    // written in binary, so the stream adds no translation.
    void writeSource(const std::string& name, const std::string& utf8) {
        std::string crlf;
        for (char c : Utf8ToCp932(utf8)) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        std::ofstream(dir_ / name, std::ios::binary) << crlf;
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Starts a program with the offscreen platform and this test's runtime
    // folder, and the given variables (such as "VELLOC_DEBUG=errors") in its
    // environment; its standard error goes to errorFile when one is named.
    pid_t start(const std::vector<std::string>& args, const fs::path& cwd,
                const std::vector<std::string>& variables = {}, const fs::path& errorFile = {}) {
        // The fixed variables come first, then the caller's; an inherited entry is copied only if
        // no given variable has its name. The name keeps its "=", so "VELLOC_DEBUG=" cannot match
        // a longer name.
        std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen",
                                        "XDG_RUNTIME_DIR=" + (dir_ / "xdg").string()};
        env.insert(env.end(), variables.begin(), variables.end());
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            std::string name = entry.substr(0, entry.find('=') + 1);
            bool given = name == "QT_QPA_PLATFORM=" || name == "XDG_RUNTIME_DIR=";
            for (const std::string& v : variables) given = given || v.rfind(name, 0) == 0;
            if (!given) env.push_back(entry);
        }
        // argv and envp point into args and env, built before fork, so the child only does chdir,
        // open, dup2, execve and _exit.
        std::vector<char*> argv, envp;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            // A failed setup exits with 126 and a failed execve with 127, and finish returns these
            // codes.
            if (chdir(cwd.c_str()) != 0) _exit(126);
            if (!errorFile.empty()) {
                // The error file is truncated on each start, so a case reads only its own
                // program's output.
                int fd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (fd < 0 || dup2(fd, 2) < 0) _exit(126);
                close(fd);
            }
            // execve does not search PATH, so argv[0] must be a path; it is both the file run and
            // the program's own argv[0].
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        // Only children that were actually forked are recorded for TearDown.
        if (pid > 0) started_.push_back(pid);
        return pid;
    }
    // The exit code, or -1 when the program is still running after the
    // time-out (it is killed then).
    static int finish(pid_t pid, std::chrono::milliseconds timeout) {
        // Polls every 20 ms. A child killed by a signal gives -2; at the time-out it is killed,
        // reaped and -1 is returned.
        auto end = std::chrono::steady_clock::now() + timeout;
        int status = 0;
        while (std::chrono::steady_clock::now() < end) {
            if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            std::this_thread::sleep_for(20ms);
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    // Waits until the process is listed in the registry.
    std::optional<RuntimeEntry> published(pid_t pid) {
        // This process lists runtimes in the same runtime folder as the children. The wait is up
        // to 500 x 20 ms, about 10 s.
        setenv("XDG_RUNTIME_DIR", (dir_ / "xdg").c_str(), 1);
        for (int i = 0; i < 500; ++i) {
            for (const RuntimeEntry& e : EnumerateRuntimes(kRuntimeWindowClass))
                if (e.pid == pid) return e;
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }

    fs::path dir_;
    std::vector<pid_t> started_;
};

// VELLOC_DEBUG works in the windowed runtime as in the console one: "errors"
// writes each run-time error's message to standard error, "trace" each line
// run with its number; without it the error is still named with its place.
TEST_F(Folder, DebugWordsWriteToStandardError) {
    writeSource("p.vel", "x = 1\ny = x / 0\n");
    struct Case {
        const char* debug;
        bool trace;
        bool placeNamed;
    };
    const Case cases[] = {{"", false, true}, {"errors", false, false}, {"errors,trace", true, false}};
    for (const Case& c : cases) {
        const fs::path err = dir_ / "err.txt";
        std::vector<std::string> variables;
        if (*c.debug) variables.push_back(std::string("VELLOC_DEBUG=") + c.debug);
        pid_t pid = start({VELLOC_WINDOW_RUNTIME, path("p.vel"), "-c"}, dir_, variables, err);
        auto entry = published(pid);
        ASSERT_TRUE(entry) << c.debug;
        // The error is written before its window opens; wait for it.
        std::string text;
        for (int i = 0; i < 500 && text.find("\r\n") == std::string::npos; ++i) {
            std::this_thread::sleep_for(20ms);
            std::ifstream in(err, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), {});
            // Text without the error is dropped, so the loop keeps waiting when the write is only
            // partly done.
            if (text.find("SystemError") == std::string::npos) text.clear();
        }
        // After a run-time error the program waits in its report window until asked to close, then
        // exits with 3.
        ASSERT_TRUE(RequestClose(*entry)) << c.debug;
        EXPECT_EQ(finish(pid, 30s), 3) << c.debug;
        std::ifstream in(err, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
        EXPECT_NE(text.find("SystemError: in ExpandStr"), std::string::npos) << c.debug << ": " << text;
        EXPECT_EQ(text.find("\texp:") != std::string::npos, c.trace) << c.debug << ": " << text;
        EXPECT_EQ(text.find(path("p.vel") + ":2: ") != std::string::npos, c.placeNamed)
            << c.debug << ": " << text;
    }
}

// The window is made in this process. The handler reads the Results memo and closes it with
// Button1. With -cs nothing runs, the third memo line gives the optimizer's error count, and a
// non-empty p.cvl is written next to the source.
TEST_F(Folder, SaveOptionWritesTheCompiledProgramAndShowsTheResults) {
    writeSource("p.vel", "x = 1\n");
    QString memo;
    WhenModal([&](QWidget* w) {
        auto* results = dynamic_cast<TMResult*>(w);
        ASSERT_NE(results, nullptr);
        memo = results->Memo1->toPlainText();
        results->Button1->click();
    });
    {
        TVellocF window;
        window.FormCreate({path("p.vel"), "-cs"});
        EXPECT_FALSE(window.commandLine().run);
    }
    EXPECT_EQ(memo.split('\n').value(2), QString::fromUtf8("最適化結果:エラー 0個"));
    EXPECT_TRUE(fs::exists(dir_ / "p.cvl"));
    EXPECT_FALSE(ReadCodeListFile(path("p.cvl")).empty());
}

// A compile error opens just one window, the compile error report, and no Results; bad.cvl is
// still written, with zero bytes.
TEST_F(Folder, SaveOptionWithCompileErrorsWritesAnEmptyProgramAndNoResults) {
    writeSource("bad.vel", "x = )\n");
    int windows = 0;
    WhenModal([&](QWidget* w) {
        ++windows;
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8("コンパイルエラー"));
        w->close();
    });
    {
        TVellocF window;
        window.FormCreate({path("bad.vel"), "-sc"});
    }
    QApplication::processEvents();
    EXPECT_EQ(windows, 1);
    EXPECT_TRUE(fs::exists(dir_ / "bad.cvl"));
    EXPECT_EQ(fs::file_size(dir_ / "bad.cvl"), 0u);
}

// With no arguments the program publishes itself and keeps running. A close request ends it with
// 0, and its registry entry goes with it.
TEST_F(Folder, WithoutArgumentsTheWindowWaitsForACloseRequest) {
    pid_t pid = start({VELLOC_WINDOW_RUNTIME}, dir_);
    auto entry = published(pid);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->marker, 2407);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0); // still running
    ASSERT_TRUE(RequestClose(*entry));
    EXPECT_EQ(finish(pid, 20s), 0);
    EXPECT_TRUE(EnumerateRuntimes(kRuntimeWindowClass).empty()); // its entry went with it
}

// Started from "/", so only absolute paths are used. The compiled program writes ran.txt and
// closes itself with 0.
TEST_F(Folder, OneArgumentRunsTheCompiledProgram) {
    WriteCodeListFile(path("p.cvl"),
                      CompileWindowed("save(\"ran\", \"" + path("ran.txt") + "\")\nclose()\n"));
    EXPECT_EQ(finish(start({VELLOC_WINDOW_RUNTIME, path("p.cvl")}, "/"), 20s), 0);
    EXPECT_TRUE(fs::exists(dir_ / "ran.txt"));

    // A second argument without "-": nothing is read, the empty program runs.
    fs::remove(dir_ / "ran.txt");
    pid_t pid = start({VELLOC_WINDOW_RUNTIME, path("p.cvl"), "x"}, "/");
    auto entry = published(pid);
    ASSERT_TRUE(entry);
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(RequestClose(*entry));
    EXPECT_EQ(finish(pid, 20s), 0);
    EXPECT_FALSE(fs::exists(dir_ / "ran.txt"));
}

// The close request ends wait(60000) early: the program exits with 0 well before the 60 s, and the
// line after the wait never writes after.txt.
TEST_F(Folder, ClosingTheWindowEndsAWaitAndTheProgram) {
    writeSource("w.vel", "save(\"1\", \"" + path("before.txt") + "\")\nwait(60000)\nsave(\"1\", \"" +
                             path("after.txt") + "\")\n");
    pid_t pid = start({VELLOC_WINDOW_RUNTIME, path("w.vel"), "-c"}, dir_);
    auto entry = published(pid);
    ASSERT_TRUE(entry);
    for (int i = 0; i < 500 && !fs::exists(dir_ / "before.txt"); ++i) std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(fs::exists(dir_ / "before.txt"));
    auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(RequestClose(*entry));
    EXPECT_EQ(finish(pid, 20s), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 15s);
    EXPECT_FALSE(fs::exists(dir_ / "after.txt"));
}

// The built program is larger than the runtime and executable by its owner. Run from a folder with
// no data.txt, load("data.txt") still returns the packed text.
TEST_F(Folder, BuiltStandAloneProgramRunsFromAnyFolder) {
    std::ofstream(dir_ / "data.txt") << "packed data";
    writeSource("prog.vel", "save(\"got \" + load(\"data.txt\"), \"" + path("result.txt") + "\")\nclose()\n");
    // An absolute output path is used as it stands.
    EXPECT_EQ(
        finish(start({VELLOC_WINDOW_RUNTIME, path("prog.vel"), "-ce", path("prog"), path("data.txt")}, "/"),
               60s),
        0);
    ASSERT_TRUE(fs::exists(dir_ / "prog"));
    EXPECT_GT(fs::file_size(dir_ / "prog"), fs::file_size(VELLOC_WINDOW_RUNTIME));
    EXPECT_NE(fs::status(dir_ / "prog").permissions() & fs::perms::owner_exec, fs::perms::none);

    fs::create_directory(dir_ / "elsewhere");
    EXPECT_EQ(finish(start({path("prog")}, dir_ / "elsewhere"), 30s), 0);
    std::ifstream in(dir_ / "result.txt");
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, "got packed data");
}

// close() gives 0; exit(7) gives 7 and skips the save after it; exit(258) keeps the low eight
// bits, 258 mod 256 = 2; a compile failure gives 2 and a run-time error 3, both after a close
// request.
TEST_F(Folder, ExitCodes) {
    struct Case {
        const char* what;
        std::string source;
        bool closeRequest; // the program waits in a report window until asked to close
        int code;
    };
    const std::string marker = path("marker.txt");
    const std::vector<Case> cases = {
        {"closed by the script", "close()\n", false, 0},
        {"exit(n)", "exit(7)\nsave(\"1\", \"" + marker + "\")\n", false, 7},
        {"exit(n), low eight bits", "exit(258)\n", false, 2},
        {"does not compile", "x = )\n", true, 2},
        {"run-time error", "save(\"1\", \"" + marker + "\")\nx = 1 / 0\n", true, 3},
    };
    for (const Case& c : cases) {
        fs::remove(marker);
        writeSource("p.vel", c.source);
        pid_t pid = start({VELLOC_WINDOW_RUNTIME, path("p.vel"), "-c"}, dir_);
        if (c.closeRequest) {
            auto entry = published(pid);
            ASSERT_TRUE(entry) << c.what;
            // A run-time error comes right after the marker, with no event
            // handled between them.
            if (c.source.find(marker) != std::string::npos)
                for (int i = 0; i < 500 && !fs::exists(marker); ++i) std::this_thread::sleep_for(20ms);
            ASSERT_TRUE(RequestClose(*entry)) << c.what;
        }
        EXPECT_EQ(finish(pid, 30s), c.code) << c.what;
        if (c.code == 7) {
            EXPECT_FALSE(fs::exists(marker)) << "a line after exit ran";
        }
    }
}

// In this process close() goes through closeQuery, which refuses, so the window stays and the code
// is 0. exit(4) skips closeQuery, sets host.closing, hides the window and gives 4.
TEST_F(Folder, ExitClosesTheMainWindowWithoutItsCloseQuery) {
    struct Case {
        const char* source;
        bool asked, closed;
        int code;
    };
    const Case cases[] = {
        {"close()\n", true, false, 0}, // the close query refuses
        {"exit(4)\n", false, true, 4},
    };
    WindowHost& host = WindowHost::instance();
    for (const Case& c : cases) {
        writeSource("x.vel", c.source);
        bool asked = false;
        {
            TVellocF window;
            window.closeQuery = [&] {
                asked = true;
                return false;
            };
            window.FormCreate({path("x.vel"), "-c"});
            runUntilSettled();
            EXPECT_EQ(asked, c.asked) << c.source;
            EXPECT_EQ(host.closing, c.closed) << c.source;
            EXPECT_EQ(window.isVisible(), !c.closed) << c.source;
            window.releaseInterpreter();
            EXPECT_EQ(window.exitCode(), c.code) << c.source;
        }
        // The host is shared, so its flags are cleared before the next case.
        resetHost();
    }
}

// The main window asks the script's "onclose" (assigned through mainform)
// and its "canclose" before it closes.
TEST_F(Folder, TheMainWindowAsksTheScriptThroughMainForm) {
    // The script counts onclose calls and sets canclose to 0. The first close is refused but
    // onclose still runs once; after canclose is set to "1" from outside, the second close
    // succeeds, host.closing is set and the count is 2.
    writeSource("ask.vel", "asked = 0\nmainform.onclose = {\n  asked = asked + 1\n}\ncanclose = 0\n");
    WindowHost& host = WindowHost::instance();
    {
        TVellocF window;
        window.FormCreate({path("ask.vel"), "-c"});
        for (int i = 0; i < 300 && !(host.interpreter && host.interpreter->finished()); ++i) {
            QApplication::processEvents();
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_NE(host.interpreter, nullptr);
        auto asked = [&] { return host.interpreter->FindVisible("asked")->value.str(); };
        EXPECT_TRUE(window.isVisible());
        window.close();
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(host.closing);
        EXPECT_EQ(asked(), "1");
        // The global is changed directly after the script has finished, and the next close reads
        // the new value.
        host.interpreter->AssignGlobal(host.interpreter->Key("canclose"), Value("1"), {});
        window.close();
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(host.closing);
        EXPECT_EQ(asked(), "2");
        window.releaseInterpreter();
    }
    // The same reset as resetHost, for the shared host.
    host.closing = false;
    host.interrupt = false;
}

// A source that fails to compile opens one report window, and -ce writes no output file.
TEST_F(Folder, NoStandAloneProgramFromASourceThatDoesNotCompile) {
    writeSource("bad.vel", "x = )\n");
    int windows = 0;
    WhenModal([&](QWidget* w) {
        ++windows;
        w->close();
    });
    {
        TVellocF window;
        window.FormCreate({path("bad.vel"), "-ce", path("out")});
    }
    EXPECT_EQ(windows, 1);
    EXPECT_FALSE(fs::exists(dir_ / "out"));
}

// Only the words after an option word go to the script, "--help" among them; after a non-option
// second argument the script gets none. args() gives each argument followed by "\r\n".
TEST_F(Folder, TheScriptsArgumentsAreTheWordsAfterTheOptions) {
    writeSource("p.vel", "x = 1\n");
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> script;
    };
    const std::vector<Case> cases = {
        {{path("p.vel"), "-c", "a", "b c"}, {"a", "b c"}},
        {{path("p.vel"), "-c", "--help"}, {"--help"}},
        {{path("p.vel"), "-c"}, {}},
        {{path("p.vel"), "x", "a"}, {}}, // not options: nothing is read or given
    };
    for (const Case& c : cases) {
        TVellocF window;
        window.FormCreate(c.arguments);
        EXPECT_EQ(window.profile().scriptArguments, c.script) << c.arguments.back();
    }

    // As the running program sees them.
    writeSource("args.vel", "save(args(), \"" + path("args.txt") + "\")\nclose()\n");
    EXPECT_EQ(finish(start({VELLOC_WINDOW_RUNTIME, path("args.vel"), "-c", "one", "two words"}, dir_), 30s),
              0);
    std::ifstream in(dir_ / "args.txt", std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, "one\r\ntwo words\r\n");
}

// Each argument of a built program goes to its script unchanged, even --help, --version and the
// plain runtime's options.
TEST_F(Folder, AStandAloneProgramGivesEveryArgumentToItsScript) {
    writeSource("prog.vel", "save(args(), \"" + path("args.txt") + "\")\nclose()\n");
    ASSERT_EQ(finish(start({VELLOC_WINDOW_RUNTIME, path("prog.vel"), "-ce", path("prog")}, "/"), 60s), 0);
    ASSERT_TRUE(fs::exists(dir_ / "prog"));
    const std::vector<std::vector<std::string>> lines = {
        {"--help"},
        {"--version"},
        {path("prog.vel"), "-cs", "x y"}, // would compile and save in the plain runtime
    };
    for (const auto& arguments : lines) {
        fs::remove(dir_ / "args.txt");
        std::vector<std::string> argv = {path("prog")};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        EXPECT_EQ(finish(start(argv, dir_), 30s), 0) << arguments[0];
        std::ifstream in(dir_ / "args.txt", std::ios::binary);
        std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string expected;
        for (const std::string& a : arguments) expected += a + "\r\n";
        EXPECT_EQ(got, expected);
    }
}

TEST_F(Folder, ARunTimeErrorNamesTheSourceLine) {
    // The optimizer removes the round trips of the calls' results, so the
    // code-list line of the error moves while its source line stays.
    writeSource("p.vel", "function f() {\n  return 0\n}\nvar a = f()\nvar b = f()\ny = 1 / b\n");
    for (const char* options : {"-c", "-co"}) {
        QString memo;
        WhenModal([&](QWidget* w) {
            auto* report = dynamic_cast<TZel_ErrorWin*>(w);
            ASSERT_NE(report, nullptr);
            memo = report->messageMemo->toPlainText();
            report->closeButton->click();
        });
        {
            TVellocF window;
            window.FormCreate({path("p.vel"), options});
            runUntilSettled();
            // The window is closed and its interpreter released before the exit code is read.
            window.close();
            window.releaseInterpreter();
            EXPECT_EQ(window.exitCode(), 3) << options;
        }
        resetHost();
        EXPECT_TRUE(memo.startsWith("SystemError: in ExpandStr")) << memo.toStdString();
        EXPECT_TRUE(
            memo.endsWith(QString::fromUtf8("\n\n場所: ") + QString::fromStdString(path("p.vel")) + ":6"))
            << options << ": " << memo.toStdString();
    }
}

// A button on a separate form has the handler "exit(6)\nhandler = 1", while the main run waits 20
// s. A click after 50 ms ends the wait within 10 s; the rest of the handler and "after = 1" never
// run, the requested exit is 6, the host is closing and closeQuery is never asked.
TEST_F(Folder, ExitInAnEventHandlerEndsTheWaitAndTheProgram) {
    WindowHost& host = WindowHost::instance();
    bool asked = false;
    {
        TVellocF window; // the main window that exit closes
        window.closeQuery = [&] {
            asked = true;
            return false;
        };
        QWidget form;
        auto* button = new QPushButton("B", &form);
        TEventTable table;
        // The table holds the handler under the button's registered identity, and ConnectEvent
        // routes the button's clicks to it.
        table.set(RegisterControl(button), EventWord::Click, HandlerText("exit(6)\nhandler = 1"));
        ConnectEvent(button, EventWord::Click, table);
        form.show();
        WindowedRun run("wait(20000)\nafter = 1\n");
        // The timer fires from inside run.run() while the script waits, and the button is the
        // timer's context object.
        QTimer::singleShot(50, button, [button] { button->click(); });
        auto started = std::chrono::steady_clock::now();
        run.run();
        EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
        EXPECT_EQ(run.var("handler"), "<none>");
        EXPECT_EQ(run.var("after"), "<none>");
        ASSERT_TRUE(run.interpreter().requestedExit());
        EXPECT_EQ(*run.interpreter().requestedExit(), 6);
        EXPECT_TRUE(host.closing);
        EXPECT_FALSE(asked);
    }
    resetHost();
}

} // namespace
