#include "platform/Process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

#include "platform/Encoding.h"

extern char** environ;

namespace velloc {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

void (*waitIdle)() = nullptr;

// A process whose launcher is freed before it ended is collected by a
// thread of its own when it ends, so that it never stays as a zombie; the
// thread only waits, and nothing stops the process.
void CollectWhenEnded(pid_t pid) {
    try {
        std::thread([pid] {
            int status;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the ended process stays a zombie until the runtime ends.
    }
}

// Starts the words as a program; 0 when it cannot be started. A program name
// without "/" is looked up on PATH. Only the standard streams are inherited.
pid_t Spawn(const std::vector<std::string>& words) {
    if (words.empty() || words[0].empty()) return 0;
    std::vector<char*> argv;
    for (const auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // The program writes to the same streams: what was written before the
    // start comes out before what the program writes.
    std::fflush(nullptr);
    pid_t pid = 0;
    int error = words[0].find('/') == std::string::npos
                    ? posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ)
                    : posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : 0;
}

} // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    const size_t n = line.size();
    while (i < n && IsBlank(line[i])) ++i;
    if (i == n) return words;

    // The program: quotes group and are dropped, backslashes are literal.
    std::string program;
    bool quoted = false;
    for (; i < n && (quoted || !IsBlank(line[i])); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else
            program.push_back(line[i]);
    }
    words.push_back(std::move(program));

    for (;;) {
        while (i < n && IsBlank(line[i])) ++i;
        if (i == n) break;
        std::string word;
        quoted = false;
        while (i < n && (quoted || !IsBlank(line[i]))) {
            char c = line[i];
            if (c == '\\') {
                size_t count = 0;
                while (i < n && line[i] == '\\') ++count, ++i;
                if (i < n && line[i] == '"') {
                    word.append(count / 2, '\\');
                    if (count % 2 == 1) {
                        word.push_back('"');
                        ++i;
                    }
                } else {
                    word.append(count, '\\');
                }
            } else if (c == '"') {
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    word.push_back('"');
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                word.push_back(c);
                ++i;
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

TProcess::~TProcess() {
    // The handle is let go; the process keeps running.
    if (pid_ > 0 && !ended_ && !reap(false)) CollectWhenEnded(pid_);
}

std::unique_ptr<TProcess> TProcess::Start(std::string_view command, std::string_view arguments) {
    std::string line(command);
    line.push_back(' ');
    line.append(arguments);
    std::vector<std::string> words = SplitCommandLine(Cp932ToUtf8(line));
    if (words.empty()) return nullptr;
    // Scripts may write the program's path with Windows separators.
    for (char& c : words[0])
        if (c == '\\') c = '/';
    if (pid_t pid = Spawn(words)) return std::unique_ptr<TProcess>(new TProcess(pid));

    // No program: a document is opened with the program the desktop
    // associates with it (which takes the document alone).
    struct stat info;
    if (stat(words[0].c_str(), &info) != 0) return nullptr;
    if (pid_t pid = Spawn({"xdg-open", words[0]})) return std::unique_ptr<TProcess>(new TProcess(pid));
    return nullptr;
}

bool TProcess::reap(bool block) {
    if (pid_ <= 0 || ended_) return true;
    int status = 0;
    pid_t r;
    do r = waitpid(pid_, &status, block ? 0 : WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r == 0) return false;
    ended_ = true; // also when the wait fails: nothing more can be learnt
    if (r == pid_ && WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
    return true;
}

bool TProcess::HasEnded() {
    return reap(false);
}

void TProcess::Terminate() {
    if (pid_ <= 0 || reap(false)) return;
    kill(pid_, SIGKILL);
    reap(true);
}

void TProcess::WaitForExit() {
    if (!waitIdle) {
        reap(true);
        return;
    }
    while (!reap(false)) {
        waitIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void TProcess::WaitForExit(int64_t milliseconds) {
    if (milliseconds < 0 || reap(false)) return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    // A pidfd becomes readable when the process ends, so the wait sleeps in
    // poll(); kernels without it fall back to checking between short sleeps.
    int descriptor = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    auto step = std::chrono::milliseconds(1);
    while (!reap(false)) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        if (descriptor >= 0) {
            pollfd watch{descriptor, POLLIN, 0};
            poll(&watch, 1, static_cast<int>(std::min<int64_t>(left.count(), 1000)));
        } else {
            std::this_thread::sleep_for(std::min(left, step));
            step = std::min(step * 2, std::chrono::milliseconds(10));
        }
    }
    if (descriptor >= 0) close(descriptor);
}

void TProcess::SetWaitIdle(void (*idle)()) {
    waitIdle = idle;
}

} // namespace velloc
