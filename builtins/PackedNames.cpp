#include "builtins/PackedNames.h"

#include "engine/TextHelpers.h"
#include "platform/Encoding.h"
#include "platform/Files.h"

namespace velloc {

namespace {

// The folder that packed files are extracted into, as an OS path with a
// trailing "/". The interpreter that extracts them keeps its private folder in
// the system; without one it is the temporary directory.
std::string extractionFolder(const TZelSystem& system) {
    std::string folder = system.extracted.directory;
    if (!folder.empty()) {
        if (folder.back() != '/') folder += '/';
        return folder;
    }
    return TemporaryDirectory();
}

} // namespace

PackedName ResolvePackedName(const TZelSystem& system, const std::string& name) {
    if (!system.extracted.names.empty()) {
        std::string key = LowerText(name);
        for (const std::string& entry : system.extracted.names) {
            if (LowerText(entry) != key) continue;
            std::string folder = extractionFolder(system);
            return {folder + OsPath(key), Utf8ToCp932(folder) + name};
        }
    }
    return {OsPath(name), name};
}

} // namespace velloc
