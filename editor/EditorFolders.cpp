/*
 * Resolves the editor's three locations from the running program's path and the XDG base-directory
 * variables. ForRunningProgram keeps everything beside the program when that folder is writable.
 * Otherwise it moves the working files and the settings to per-user folders, creating them first.
 * InFolder builds the single-folder layout, and the helpers normalise trailing slashes, test
 * writability and create chains of folders.
 */
#include "editor/EditorFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Files.h"

namespace velloc {

namespace {

// HOME is used when it is set and non-empty; then the password database entry for the real user;
// /tmp when neither gives a folder.
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return home;
    const passwd* pw = getpwuid(getuid());
    return pw != nullptr && pw->pw_dir != nullptr ? pw->pw_dir : "/tmp";
}

std::string xdgHome(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    // The base-directory rules ignore a relative value.
    if (value != nullptr && value[0] == '/') return value;
    // An unset, empty or relative value falls back to the home folder plus the fallback:
    // HOME=/home/u gives /home/u/.local/share.
    return homeFolder() + fallback;
}

} // namespace

std::string WithSeparator(std::string folder) {
    // An empty string becomes "/".
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

bool IsWritableFolder(const std::string& folder) {
    struct stat st {};
    // Creating files in a folder needs search permission (X_OK) as well as write permission.
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string UserDataHome() {
    return xdgHome("XDG_DATA_HOME", "/.local/share");
}
std::string UserConfigHome() {
    return xdgHome("XDG_CONFIG_HOME", "/.config");
}

// Calls mkdir on each prefix that ends before a slash, starting after the first character so the
// root is skipped. Every mkdir failure, including an existing folder, is ignored; only the final
// stat decides the result. For /a/b/ it tries /a, then /a/b, then /a/b/.
bool MakeFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        mkdir(folder.substr(0, slash).c_str(), 0755);
    mkdir(folder.c_str(), 0755);
    struct stat st {};
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

EditorFolders EditorFolders::ForRunningProgram() {
    std::string path = ExecutablePath();
    // Keeps the path up to and including its last slash; WithSeparator then guarantees the
    // trailing slash.
    std::string folder = WithSeparator(path.substr(0, path.rfind('/') + 1));
    if (IsWritableFolder(folder)) return InFolder(folder);
    EditorFolders f;
    // The editor folder stays the program's folder; only the working files and the settings move
    // to the per-user folders.
    f.editorFolder = folder;
    f.workFolder = UserDataHome() + "/velloc/";
    std::string config = UserConfigHome() + "/velloc/";
    MakeFolders(f.workFolder);
    MakeFolders(config);
    f.settingsFile = config + "editor.ini";
    return f;
}

EditorFolders EditorFolders::InFolder(const std::string& folder) {
    EditorFolders f;
    f.editorFolder = WithSeparator(folder);
    f.workFolder = f.editorFolder;
    f.settingsFile = f.editorFolder + "editor.ini";
    return f;
}

} // namespace velloc
