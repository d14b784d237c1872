// The process launcher: starts a program from a command line, split into
// words as Windows splits it and started directly (no shell), or opens a
// document with the desktop's program for it; then waits for the process.
// A started process is independent: freeing the launcher never stops it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velloc {

// The words of a command line by the rules of the Windows C runtime: blanks
// and tabs separate words outside double quotes; 2n backslashes before a quote
// give n backslashes and the quote opens or closes a quoted part, 2n+1 give n
// backslashes and a literal quote; "" inside a quoted part is a literal quote;
// other backslashes are literal. The first word (the program) ends at the
// next quote when it starts with one, else at the first blank, and keeps its
// backslashes.
std::vector<std::string> SplitCommandLine(std::string_view line);

class TProcess {
  public:
    TProcess() = default;
    ~TProcess();
    TProcess(const TProcess&) = delete;
    TProcess& operator=(const TProcess&) = delete;

    // Starts the command line command, a blank and arguments (CP932 text);
    // when that cannot be started and the first word names an existing file,
    // opens it with `xdg-open`. Null when neither worked.
    static std::unique_ptr<TProcess> Start(std::string_view command, std::string_view arguments = {});

    // The process id, 0 when there is no process.
    uint32_t id() const { return static_cast<uint32_t>(pid_); }
    bool hasProcess() const { return pid_ > 0; }
    // Whether the process has ended (true when there is none); does not wait.
    bool HasEnded();
    // The exit status once it has ended (-1 before, or when killed by a signal).
    int ExitCode() const { return exitCode_; }

    // Ends the process at once (SIGKILL) and collects it; nothing when there
    // is none or it has ended. The launcher keeps its id.
    void Terminate();

    // Returns when the process has ended, or at once when there is none.
    void WaitForExit();
    // Returns when the process has ended or the time is up; a negative time
    // returns at once. Sleeps while waiting.
    void WaitForExit(int64_t milliseconds);

    // Called between short sleeps while WaitForExit() waits (the windowed
    // runtime repaints its windows there); without it the wait blocks.
    static void SetWaitIdle(void (*idle)());

  private:
    explicit TProcess(pid_t pid) : pid_(pid) {}
    // Collects the status without waiting; true when the process is gone.
    bool reap(bool block);

    pid_t pid_ = 0;
    bool ended_ = false;
    int exitCode_ = -1;
};

} // namespace velloc
