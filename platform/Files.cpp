/*
 * Converts between script-side file names (Shift-JIS, either separator) and operating-system paths
 * (UTF-8, "/"), finds the running program's file and folder through /proc, and reads whole files
 * or names the temporary folder. Each function stands alone; none keeps state between calls.
 */
#include "platform/Files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/TextRules.h"
#include "platform/Encoding.h"

namespace velloc {

std::string OsPath(std::string_view name) {
    std::string path(name);
    // A backslash that is the second byte of a double-byte character is no separator.
    for (size_t i = 0; i < path.size(); ++i) {
        // Checking for a lead byte before the backslash test skips the trail byte, so a trail byte
        // of 0x5C stays as it is.
        if (IsLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) {
            ++i;
        } else if (path[i] == '\\') {
            path[i] = '/';
        }
    }
    // The separators are replaced while the text is still Shift-JIS, because only then are the
    // lead and trail bytes known.
    return Cp932ToUtf8(path);
}

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, and a path longer than the buffer is cut short; on
    // failure the result is empty.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<size_t>(n));
}

std::string ExecutableDirectory() {
    std::string path = ExecutablePath();
    size_t slash = path.rfind('/');
    // Without a "/" (also when ExecutablePath failed) the folder is "./"; the result is converted
    // back to Shift-JIS.
    return Utf8ToCp932(slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1));
}

bool ReadFileBytes(const std::string& osName, std::string& out) {
    out.clear();
    int fd = open(osName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    // Only a regular file reports a useful size; a pipe or device simply grows out while it is
    // read.
    if (ok && S_ISREG(info.st_mode) && info.st_size > 0) out.reserve(static_cast<size_t>(info.st_size));
    char buffer[1 << 16];
    while (ok) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ok = false;
        }
    }
    close(fd);
    return ok;
}

std::string TemporaryDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset, so folder is never empty and back() is valid.
    std::string folder = (tmp && *tmp) ? tmp : "/tmp";
    if (folder.back() != '/') folder += '/';
    return folder;
}

} // namespace velloc
