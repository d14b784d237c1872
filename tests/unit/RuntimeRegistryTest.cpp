// The registry of running windowed runtimes: the private per-user folder,
// two publications seen by enumerate and find, a close request delivered to
// another process, and entries of ended processes ignored and removed.
#include "platform/RuntimeRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velloc;
namespace fs = std::filesystem;

namespace {

// Each test gets its own $XDG_RUNTIME_DIR and $TMPDIR.
class RuntimeRegistry : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/velloc-registry-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        fs::create_directory(root_ / "xdg");
        fs::create_directory(root_ / "tmp");
        keep("XDG_RUNTIME_DIR");
        keep("TMPDIR");
        setenv("XDG_RUNTIME_DIR", (root_ / "xdg").c_str(), 1);
        setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
    }
    void TearDown() override {
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        fs::remove_all(root_);
    }
    void keep(const char* name) {
        const char* value = std::getenv(name);
        saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }

    fs::path root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A socket file with no listener, as a process that ended without removing
// its entry leaves it.
void LeaveDeadSocket(const std::string& path) {
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(s);
}

pid_t EndedProcess() {
    pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

mode_t ModeOf(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST_F(RuntimeRegistry, FolderIsPrivateWithAFallbackPerUser) {
    std::string folder = RuntimeFolder();
    EXPECT_EQ(folder, (root_ / "xdg" / "velloc").string());
    EXPECT_TRUE(S_ISDIR(ModeOf(folder)));
    EXPECT_EQ(ModeOf(folder) & 0777, 0700u);

    // A runtime folder that is not a real folder of this user is not used.
    fs::remove(folder);
    fs::create_directory(root_ / "elsewhere");
    fs::create_directory_symlink(root_ / "elsewhere", folder);
    std::string fallback = (root_ / "tmp" / ("velloc-runtime-" + std::to_string(getuid()))).string();
    EXPECT_EQ(RuntimeFolder(), fallback);
    EXPECT_EQ(ModeOf(fallback) & 0777, 0700u);

    // Without $XDG_RUNTIME_DIR the fallback is used; one left open to others
    // is closed again.
    unsetenv("XDG_RUNTIME_DIR");
    chmod(fallback.c_str(), 0777);
    EXPECT_EQ(RuntimeFolder(), fallback);
    EXPECT_EQ(ModeOf(fallback) & 0777, 0700u);

    // A fallback name taken by a link is refused: no folder at all.
    fs::remove(fallback);
    fs::create_directory_symlink(root_ / "elsewhere", fallback);
    EXPECT_EQ(RuntimeFolder(), "");
    RuntimePublication unlisted(kRuntimeWindowClass, kRuntimeWindowMarker);
    EXPECT_FALSE(unlisted.published());
    EXPECT_TRUE(EnumerateRuntimes("").empty());
}

TEST_F(RuntimeRegistry, TwoPublicationsAreListedFoundAndClosed) {
    RuntimePublication mine(kRuntimeWindowClass, kRuntimeWindowMarker);
    ASSERT_TRUE(mine.published());
    RuntimePublication other("TOtherWindow", 7);
    ASSERT_TRUE(other.published());

    // A second runtime in another process, which waits for one close request.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        int closes = 0;
        {
            RuntimePublication theirs(kRuntimeWindowClass, kRuntimeWindowMarker);
            theirs.setCloseHandler([&] { ++closes; });
            if (write(ready[1], theirs.published() ? "y" : "n", 1) != 1) _exit(3);
            for (int waited = 0; closes == 0 && waited < 100; ++waited) {
                pollfd pfd{theirs.fd(), POLLIN, 0};
                if (poll(&pfd, 1, 100) > 0) theirs.handlePending();
            }
        }
        _exit(closes == 1 ? 0 : 2);
    }
    close(ready[1]);
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    ASSERT_EQ(answer, 'y');

    auto runtimes = EnumerateRuntimes(kRuntimeWindowClass);
    ASSERT_EQ(runtimes.size(), 2u);
    EXPECT_EQ(runtimes[0].pid, getpid());
    EXPECT_EQ(runtimes[1].pid, child);
    for (const auto& entry : runtimes) {
        EXPECT_EQ(entry.className, "TVellocF");
        EXPECT_EQ(entry.marker, 2407);
    }
    EXPECT_EQ(EnumerateRuntimes("").size(), 3u);
    auto found = FindRuntime(kRuntimeWindowClass);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->pid, child);
    EXPECT_FALSE(FindRuntime("TNoSuchWindow"));

    // Looking (the enumeration above connected to this process) is not a
    // close request; a request is.
    int closes = 0;
    mine.setCloseHandler([&] { ++closes; });
    EXPECT_EQ(mine.handlePending(), 0);
    ASSERT_TRUE(RequestClose(runtimes[0]));
    EXPECT_EQ(mine.handlePending(), 1);
    EXPECT_EQ(closes, 1);

    ASSERT_TRUE(RequestClose(*found));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The ended runtime removed its entry.
    EXPECT_FALSE(fs::exists(found->socketPath));
    runtimes = EnumerateRuntimes(kRuntimeWindowClass);
    ASSERT_EQ(runtimes.size(), 1u);
    EXPECT_EQ(runtimes[0].pid, getpid());
}

TEST_F(RuntimeRegistry, EntriesOfEndedProcessesAreIgnoredAndRemoved) {
    std::string folder = RuntimeFolder();
    ASSERT_FALSE(folder.empty());
    // An ended process's socket; a socket named after this (live) process
    // that nobody listens on; a name that is not an entry at all.
    std::string ended = folder + "/TVellocF.2407." + std::to_string(EndedProcess());
    std::string unheard = folder + "/TVellocF.2407." + std::to_string(getpid());
    std::string stranger = folder + "/notes.txt";
    LeaveDeadSocket(ended);
    LeaveDeadSocket(unheard);
    std::ofstream(stranger) << "not an entry\n";

    RuntimeEntry stale{"TVellocF", 2407, getpid(), unheard};
    EXPECT_FALSE(RequestClose(stale));
    EXPECT_FALSE(fs::exists(unheard));

    EXPECT_TRUE(EnumerateRuntimes("TVellocF").empty());
    EXPECT_FALSE(FindRuntime("TVellocF"));
    EXPECT_FALSE(fs::exists(ended));
    EXPECT_TRUE(fs::exists(stranger));

    // A publication after them is the one live entry, and goes with its
    // owner.
    std::string path;
    {
        RuntimePublication mine(kRuntimeWindowClass, kRuntimeWindowMarker);
        ASSERT_TRUE(mine.published());
        path = mine.entry().socketPath;
        ASSERT_EQ(EnumerateRuntimes("TVellocF").size(), 1u);
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(EnumerateRuntimes("TVellocF").empty());
}

} // namespace
