// The registry of running windowed runtimes. Each running program publishes
// its main window under a class name and a marker as one local (AF_UNIX)
// stream socket in a per-user runtime folder; other programs of the same user
// (the editor) list them, find one and ask it to close.
//
// Folder: $XDG_RUNTIME_DIR/velloc when that can be used, else a private
// folder "velloc-runtime-<uid>" under $TMPDIR or /tmp. The folder is created
// with mode 0700 and used only when it is a real folder owned by the user and
// closed to everyone else.
//
// Entry: the socket "<class>.<marker>.<pid>" in that folder. A client that
// connects and writes the line "close\n" asks the program to close its main
// window as if the user had closed it; a client that connects and writes
// nothing is only looking. Both sides check the peer's credentials: only the
// same user is served, and an entry whose listener is not the process named in
// it is stale. An entry of a process that has ended (its socket refuses
// connections, or its process is gone) is ignored and removed by whoever meets
// it.
//
// No Qt here: the host watches fd() with its own event loop (a QSocketNotifier
// in the windowed runtime) and calls handlePending() when it is readable.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace velloc {

// The class name and marker the windowed runtime publishes its main window
// with.
inline constexpr const char* kRuntimeWindowClass = "TVellocF";
inline constexpr int kRuntimeWindowMarker = 2407;

struct RuntimeEntry {
    std::string className;
    int marker = 0;
    pid_t pid = 0;
    std::string socketPath; // the entry's socket, absolute
};

// The per-user runtime folder without a trailing "/", created when missing;
// empty when no private folder can be had.
std::string RuntimeFolder();

class RuntimePublication {
  public:
    // Publishes this process under className and marker. When the entry cannot
    // be made (no private folder, no socket), published() is false and the
    // program runs unlisted.
    RuntimePublication(const std::string& className, int marker);
    ~RuntimePublication();
    RuntimePublication(const RuntimePublication&) = delete;
    RuntimePublication& operator=(const RuntimePublication&) = delete;

    bool published() const { return listenFd_ >= 0; }
    // The listening socket; readable when a client is waiting.
    int fd() const { return listenFd_; }
    const RuntimeEntry& entry() const { return entry_; }

    // Called for each close request that handlePending() reads.
    void setCloseHandler(std::function<void()> handler) { onClose_ = std::move(handler); }

    // Accepts every waiting client and reads its request without blocking the
    // host for long; returns how many close requests arrived (each also calls
    // the close handler).
    int handlePending();

  private:
    RuntimeEntry entry_;
    int listenFd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::function<void()> onClose_;
};

// The live entries of className (every class when it is empty), oldest
// publication first. Entries of ended processes are removed on the way.
std::vector<RuntimeEntry> EnumerateRuntimes(const std::string& className);

// The most recently published live entry of className.
std::optional<RuntimeEntry> FindRuntime(const std::string& className);

// Asks the entry's program to close its main window. False when the entry is
// not live (it is removed then) or the request cannot be delivered.
bool RequestClose(const RuntimeEntry& entry);

} // namespace velloc
