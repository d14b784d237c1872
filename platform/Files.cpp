#include "platform/Files.h"

#include <climits>
#include <unistd.h>

#include "engine/TextHelpers.h"
#include "platform/Encoding.h"

namespace velloc {

std::string OsPath(std::string_view name) {
    std::string path(name);
    // A backslash that is the second byte of a double-byte character is no separator.
    for (size_t i = 0; i < path.size(); ++i) {
        if (IsLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) {
            ++i;
        } else if (path[i] == '\\') {
            path[i] = '/';
        }
    }
    return Cp932ToUtf8(path);
}

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<size_t>(n));
}

std::string ExecutableDirectory() {
    std::string path = ExecutablePath();
    size_t slash = path.rfind('/');
    return Utf8ToCp932(slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1));
}

} // namespace velloc
