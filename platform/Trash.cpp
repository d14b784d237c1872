// The home trash as freedesktop.org desktops keep it.
//
// A name in files/ is reserved by creating its .trashinfo with O_EXCL first, so
// two programs trashing files of the same name at the same moment never pick
// the same entry. The move is a rename; across file systems the entry is copied
// and the original removed, as the desktop's file managers do.
#include "platform/Trash.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace velloc {

namespace fs = std::filesystem;

namespace {

std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

bool makeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) == 0) return true;
    struct stat st;
    return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool makeFolders(const std::string& path) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    return makeFolder(path);
}

// Path= holds the original location as a URL path: every byte but the
// unreserved characters and "/" as %XX.
std::string urlEncodePath(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string deletionDate() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// The n-th candidate name: "report.txt", "report.2.txt", "report.3.txt" ...
std::string candidateName(const std::string& base, int n) {
    if (n == 1) return base;
    size_t dot = base.rfind('.');
    if (dot == std::string::npos || dot == 0) return base + "." + std::to_string(n);
    return base.substr(0, dot) + "." + std::to_string(n) + base.substr(dot);
}

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Moves source to target on another file system: copy, then remove the
// original. When the original cannot be removed completely, the copy stays in
// the trash so that nothing is lost, and the move counts as failed.
bool copyAcross(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        fs::remove_all(target, ec);
        return false;
    }
    fs::remove_all(source, ec);
    return !ec;
}

} // namespace

std::string TrashDirectory() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // The XDG base directory rules ignore a relative XDG_DATA_HOME.
    std::string base =
        (dataHome && dataHome[0] == '/') ? std::string(dataHome) : homeDirectory() + "/.local/share";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/Trash";
}

bool MoveToTrash(const std::string& osPath) {
    if (osPath.empty()) return false;
    std::error_code ec;
    fs::path original = fs::absolute(fs::path(osPath), ec);
    if (ec) return false;
    original = original.lexically_normal();
    std::string text = original.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    original = text;

    std::string base = original.filename().string();
    if (base.empty() || base == "." || base == "..") return false;
    struct stat st;
    if (lstat(text.c_str(), &st) != 0) return false;

    std::string trash = TrashDirectory();
    std::string files = trash + "/files";
    std::string info = trash + "/info";
    if (!makeFolders(trash) || !makeFolder(files) || !makeFolder(info)) return false;

    std::string record =
        "[Trash Info]\nPath=" + urlEncodePath(text) + "\nDeletionDate=" + deletionDate() + "\n";
    for (int n = 1; n < 100000; ++n) {
        std::string name = candidateName(base, n);
        std::string infoPath = info + "/" + name + ".trashinfo";
        int fd = open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        std::string target = files + "/" + name;
        struct stat taken;
        if (lstat(target.c_str(), &taken) == 0) {
            // An entry without its info file: leave it alone and try the next name.
            close(fd);
            unlink(infoPath.c_str());
            continue;
        }
        bool written = writeAll(fd, record);
        if (close(fd) != 0) written = false;
        bool moved = false;
        if (written) {
            if (std::rename(text.c_str(), target.c_str()) == 0) {
                moved = true;
            } else if (errno == EXDEV) {
                moved = copyAcross(original, target);
                if (!moved && lstat(target.c_str(), &taken) == 0)
                    return false; // keep the copy and its record
            }
        }
        if (!moved) unlink(infoPath.c_str());
        return moved;
    }
    return false;
}

} // namespace velloc
