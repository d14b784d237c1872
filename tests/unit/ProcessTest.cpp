// The process launcher: command-line words, exit and waiting, waiting with a
// time-out without using the processor, processes that outlive their
// launcher, and documents opened through `xdg-open` (a stand-in on PATH).
#include "platform/Process.h"
#include "tests/unit/TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace velloc;
using namespace velloc::test;
namespace fs = std::filesystem;

namespace {

struct Split {
    std::string line;
    std::vector<std::string> words;
};

TEST(Process, SplitsCommandLinesAsWindowsDoes) {
    const std::vector<Split> cases = {
        {"", {}},
        {"   \t ", {}},
        {"prog", {"prog"}},
        {"  prog  a\tb  ", {"prog", "a", "b"}},
        {"prog \"a b\" c", {"prog", "a b", "c"}},
        {"prog a\"b c\"d", {"prog", "ab cd"}},
        {"prog \"\" x", {"prog", "", "x"}},
        {"prog \"a\"\"b\"", {"prog", "a\"b"}},
        {"prog a\\\"b", {"prog", "a\"b"}},
        {"prog a\\\\\"b c\"", {"prog", "a\\b c"}},
        {"prog a\\\\\\\"b", {"prog", "a\\\"b"}},
        {"prog a\\\\b \\x", {"prog", "a\\\\b", "\\x"}},
        {"prog \"unclosed part", {"prog", "unclosed part"}},
        {"prog 'a b' $HOME", {"prog", "'a", "b'", "$HOME"}},
        // The program keeps its backslashes; quotes group it.
        {"C:\\bin\\prog.exe x", {"C:\\bin\\prog.exe", "x"}},
        {"\"/my dir/prog\" x", {"/my dir/prog", "x"}},
        {"\"/my dir\"/prog\\ x", {"/my dir/prog\\", "x"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

TEST(Process, WaitsForTheExitOfAStartedProgram) {
    auto p = TProcess::Start("/bin/sh", "-c \"exit 3\"");
    ASSERT_TRUE(p);
    EXPECT_GT(p->id(), 0u);
    p->WaitForExit();
    EXPECT_TRUE(p->HasEnded());
    EXPECT_EQ(p->ExitCode(), 3);
    // A program name without a folder is looked up on PATH.
    auto q = TProcess::Start("sh -c \"exit 4\"");
    ASSERT_TRUE(q);
    q->WaitForExit(10000);
    EXPECT_TRUE(q->HasEnded());
    EXPECT_EQ(q->ExitCode(), 4);
}

// A failed start yields an empty result. A default TProcess has id 0, counts as ended, and returns
// from waits at once.
TEST(Process, NothingStartedHasNoProcess) {
    EXPECT_FALSE(TProcess::Start("/nonexistent/velloc-program"));
    EXPECT_FALSE(TProcess::Start("velloc-no-such-program-on-path", "x"));
    EXPECT_FALSE(TProcess::Start(""));
    TProcess none;
    EXPECT_EQ(none.id(), 0u);
    none.WaitForExit();
    none.WaitForExit(1000);
    EXPECT_TRUE(none.HasEnded());
}

// The processor time used by this test process, which shows that the wait sleeps rather than
// spins.
double ProcessorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

TEST(Process, TimedWaitEndsWithTheTimeAndSleeps) {
    auto p = TProcess::Start("/bin/sleep", "5");
    ASSERT_TRUE(p);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessorSeconds();
    // The wait returns after about 400 ms while sleep 5 is still running. The 3000 ms upper bound
    // leaves slack for a busy machine.
    p->WaitForExit(400);
    const double cpu = ProcessorSeconds() - cpuStart;
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(400));
    EXPECT_LT(waited, std::chrono::milliseconds(3000));
    EXPECT_LT(cpu, 0.1) << "the wait used the processor";
    EXPECT_FALSE(p->HasEnded());

    const auto before = std::chrono::steady_clock::now();
    // A negative time-out returns at once.
    p->WaitForExit(-5);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(100));

    // Ending the program ends a long wait early.
    kill(static_cast<pid_t>(p->id()), SIGTERM);
    const auto killed = std::chrono::steady_clock::now();
    p->WaitForExit(10000);
    EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::milliseconds(3000));
    EXPECT_TRUE(p->HasEnded());
}

// Polls up to 500 times, 10 ms apart, which gives about five seconds.
bool WaitUntil(const std::function<bool()>& condition) {
    for (int i = 0; i < 500; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class ProcessFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "velloc-process-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(ProcessFiles, FreeingTheLauncherLeavesTheProgramRunning) {
    const fs::path mark = dir_ / "mark";
    auto p = TProcess::Start("/bin/sh", "-c \"sleep 0.3; echo alive > '" + mark.string() + "'\"");
    ASSERT_TRUE(p);
    const pid_t pid = static_cast<pid_t>(p->id());
    // Freeing the launcher must not end the shell, which still writes the mark after 0.3 s.
    p.reset();
    ASSERT_TRUE(WaitUntil([&] { return ReadBytes(mark) == "alive\n"; }));
    // The ended program is collected: no zombie remains.
    EXPECT_TRUE(WaitUntil([&] { return kill(pid, 0) != 0; }));
}

TEST_F(ProcessFiles, HandsTheCommandLineOverInUtf8) {
    const fs::path out = dir_ / "word";
    // "日本" in CP932 arrives as its UTF-8 bytes.
    auto p =
        TProcess::Start("/bin/sh", "-c \"printf %s \\\"$0\\\" > '" + out.string() + "'\" \x93\xfa\x96\x7b");
    ASSERT_TRUE(p);
    p->WaitForExit();
    EXPECT_EQ(ReadBytes(out), "\xe6\x97\xa5\xe6\x9c\xac");
}

TEST_F(ProcessFiles, OpensADocumentWithXdgOpen) {
    const fs::path opener = dir_ / "xdg-open";
    const fs::path record = dir_ / "opened";
    {
        std::ofstream script(opener);
        // The script writes each argument it receives followed by '|', so the record shows exactly
        // what the opener was given.
        script << "#!/bin/sh\nprintf '%s|' \"$@\" > '" << record.string() << "'\n";
    }
    // owner_all makes the script executable.
    fs::permissions(opener, fs::perms::owner_all);
    const fs::path document = dir_ / "notes.txt";
    std::ofstream(document) << "text\n";

    const char* oldPath = std::getenv("PATH");
    std::string saved = oldPath ? oldPath : "";
    // The script's folder is put first on PATH, so its xdg-open is found before any other.
    setenv("PATH", (dir_.string() + ":" + saved).c_str(), 1);
    std::string quoted = document.string();
    quoted.insert(quoted.begin(), '"');
    quoted.push_back('"');
    // A document is opened through xdg-open with only its path. The record holding just the path
    // and one '|' shows that "ignored" is not passed on.
    auto p = TProcess::Start(quoted, "ignored");
    auto missing = TProcess::Start((dir_ / "absent.txt").string());
    // PATH is restored right after the starts, before any ASSERT could return early and leave it
    // changed.
    setenv("PATH", saved.c_str(), 1);

    ASSERT_TRUE(p);
    p->WaitForExit();
    EXPECT_EQ(ReadBytes(record), document.string() + "|");
    // A document that does not exist starts nothing.
    EXPECT_FALSE(missing);
}

} // namespace
