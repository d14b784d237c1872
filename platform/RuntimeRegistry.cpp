// The registry of running windowed runtimes: one AF_UNIX socket per entry in a
// private per-user folder (see the header for the layout and the protocol).
#include "platform/RuntimeRegistry.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace velloc {

namespace {

constexpr const char kCloseRequest[] = "close\n";
// How long the host waits for a connected client's request line.
constexpr int kRequestWaitMs = 200;

// True when path is (or has just been made) a folder of this user that no one
// else can enter. A symbolic link is never followed.
bool privateFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
    if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) return false;
    return true;
}

bool fitsSocketAddress(const std::string& path) {
    return path.size() < sizeof(sockaddr_un::sun_path);
}

sockaddr_un socketAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

bool peerCredentials(int fd, ucred& cred) {
    socklen_t length = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && length == sizeof cred;
}

// "<class>.<marker>.<pid>", read from the right so that only the last two
// fields need to be numbers.
std::optional<RuntimeEntry> parseEntryName(const std::string& folder, const std::string& name) {
    auto lastDot = name.rfind('.');
    if (lastDot == std::string::npos || lastDot == 0) return std::nullopt;
    auto markerDot = name.rfind('.', lastDot - 1);
    if (markerDot == std::string::npos || markerDot == 0) return std::nullopt;
    auto number = [](const std::string& text, long& out) {
        if (text.empty() || text.size() > 10) return false;
        for (char c : text)
            if (c < '0' || c > '9') return false;
        out = std::strtol(text.c_str(), nullptr, 10);
        return true;
    };
    long marker = 0, pid = 0;
    if (!number(name.substr(markerDot + 1, lastDot - markerDot - 1), marker) ||
        !number(name.substr(lastDot + 1), pid) || pid <= 0)
        return std::nullopt;
    RuntimeEntry entry;
    entry.className = name.substr(0, markerDot);
    entry.marker = static_cast<int>(marker);
    entry.pid = static_cast<pid_t>(pid);
    entry.socketPath = folder + "/" + name;
    return entry;
}

enum class Probe { Live, Dead, Unknown };

// Connects to the entry's socket without blocking. On Live, *fd is the
// connected socket (the caller closes it).
Probe connectEntry(const RuntimeEntry& entry, int* fd) {
    *fd = -1;
    if (!fitsSocketAddress(entry.socketPath)) return Probe::Unknown;
    struct stat st;
    if (lstat(entry.socketPath.c_str(), &st) != 0) return errno == ENOENT ? Probe::Dead : Probe::Unknown;
    if (!S_ISSOCK(st.st_mode) || st.st_uid != getuid()) return Probe::Unknown;
    if (kill(entry.pid, 0) != 0 && errno == ESRCH) return Probe::Dead;
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0) return Probe::Unknown;
    sockaddr_un address = socketAddress(entry.socketPath);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        int error = errno;
        close(s);
        // A socket file nobody listens on is what an ended process leaves;
        // a full backlog (EAGAIN) means a live but busy listener.
        if (error == ECONNREFUSED || error == ENOENT) return Probe::Dead;
        return error == EAGAIN ? Probe::Live : Probe::Unknown;
    }
    // The listener must be the process the entry names, run by this user;
    // otherwise the name is left over from an ended process whose number has
    // been reused, which cannot be listening on this path.
    ucred cred{};
    if (!peerCredentials(s, cred) || cred.uid != getuid() || cred.pid != entry.pid) {
        close(s);
        return Probe::Dead;
    }
    *fd = s;
    return Probe::Live;
}

void removeEntry(const RuntimeEntry& entry) {
    unlink(entry.socketPath.c_str());
}

// Reads the client's request line; waits at most kRequestWaitMs in all.
std::string readRequest(int client) {
    std::string line;
    char buffer[32];
    int waited = 0;
    while (line.size() < sizeof kCloseRequest && line.find('\n') == std::string::npos) {
        ssize_t n = read(client, buffer, sizeof buffer);
        if (n > 0) {
            line.append(buffer, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (waited >= kRequestWaitMs) break;
            pollfd pfd{client, POLLIN, 0};
            poll(&pfd, 1, kRequestWaitMs - waited);
            waited += kRequestWaitMs; // one wait; a client that writes late is not served
        } else if (errno != EINTR) {
            break;
        }
    }
    return line;
}

} // namespace

std::string RuntimeFolder() {
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && xdg[0] == '/') {
        std::string folder = std::string(xdg) + "/velloc";
        if (privateFolder(folder)) return folder;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string folder = base + "/velloc-runtime-" + std::to_string(getuid());
    return privateFolder(folder) ? folder : std::string();
}

RuntimePublication::RuntimePublication(const std::string& className, int marker) {
    std::string folder = RuntimeFolder();
    if (folder.empty()) return;
    entry_.className = className;
    entry_.marker = marker;
    entry_.pid = getpid();
    entry_.socketPath =
        folder + "/" + className + "." + std::to_string(marker) + "." + std::to_string(entry_.pid);
    if (!fitsSocketAddress(entry_.socketPath)) return;
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0) return;
    // A socket of this name can only be left over from an ended process that
    // had the same number.
    unlink(entry_.socketPath.c_str());
    sockaddr_un address = socketAddress(entry_.socketPath);
    struct stat st;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, 8) != 0 ||
        lstat(entry_.socketPath.c_str(), &st) != 0) {
        close(s);
        unlink(entry_.socketPath.c_str());
        return;
    }
    device_ = st.st_dev;
    inode_ = st.st_ino;
    listenFd_ = s;
}

RuntimePublication::~RuntimePublication() {
    if (listenFd_ < 0) return;
    close(listenFd_);
    // Remove the entry only while it is still the socket made here.
    struct stat st;
    if (lstat(entry_.socketPath.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_)
        unlink(entry_.socketPath.c_str());
}

int RuntimePublication::handlePending() {
    if (listenFd_ < 0) return 0;
    int requests = 0;
    for (;;) {
        int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            if (errno == EINTR) continue;
            break;
        }
        ucred cred{};
        bool sameUser = peerCredentials(client, cred) && cred.uid == getuid();
        std::string request = sameUser ? readRequest(client) : std::string();
        close(client);
        if (request == kCloseRequest) {
            ++requests;
            if (onClose_) onClose_();
        }
    }
    return requests;
}

std::vector<RuntimeEntry> EnumerateRuntimes(const std::string& className) {
    std::vector<RuntimeEntry> live;
    std::string folder = RuntimeFolder();
    if (folder.empty()) return live;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return live;
    std::vector<std::pair<RuntimeEntry, timespec>> found;
    while (dirent* item = readdir(dir)) {
        auto entry = parseEntryName(folder, item->d_name);
        if (!entry || (!className.empty() && entry->className != className)) continue;
        int fd = -1;
        Probe probe = connectEntry(*entry, &fd);
        if (fd >= 0) close(fd);
        if (probe == Probe::Dead) {
            removeEntry(*entry);
        } else if (probe == Probe::Live) {
            struct stat st;
            timespec when{};
            if (lstat(entry->socketPath.c_str(), &st) == 0) when = st.st_mtim;
            found.emplace_back(std::move(*entry), when);
        }
    }
    closedir(dir);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        if (a.second.tv_sec != b.second.tv_sec) return a.second.tv_sec < b.second.tv_sec;
        if (a.second.tv_nsec != b.second.tv_nsec) return a.second.tv_nsec < b.second.tv_nsec;
        return a.first.pid < b.first.pid;
    });
    for (auto& [entry, when] : found) live.push_back(std::move(entry));
    return live;
}

std::optional<RuntimeEntry> FindRuntime(const std::string& className) {
    auto live = EnumerateRuntimes(className);
    if (live.empty()) return std::nullopt;
    return live.back();
}

bool RequestClose(const RuntimeEntry& entry) {
    int fd = -1;
    Probe probe = connectEntry(entry, &fd);
    if (probe == Probe::Dead) removeEntry(entry);
    if (fd < 0) return false;
    // A connected AF_UNIX stream takes the short line at once; the listener
    // reads it even after this side has closed.
    ssize_t n;
    do {
        n = send(fd, kCloseRequest, sizeof kCloseRequest - 1, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    close(fd);
    return n == static_cast<ssize_t>(sizeof kCloseRequest - 1);
}

} // namespace velloc
