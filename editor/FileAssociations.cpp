/*
 * Writes or removes the files that tie ".vel" and ".cvl" to the runtimes and the editor.
 * RegisterAssociations builds each MIME package with mimeXml and each desktop entry with
 * desktopEntry and DesktopExec. It writes or unlinks them through two lambdas that stop at the
 * first failure and record its path, and it updates the defaults in mimeapps.list through IniFile.
 * Whatever the outcome, it then runs the cache refreshers. SourceAssociated and CompiledAssociated
 * only test whether the matching MIME package file exists.
 */
#include "editor/FileAssociations.h"

#include <unistd.h>

#include "editor/EditorFolders.h"
#include "editor/EditorText.h"
#include "editor/IniFile.h"
#include "editor/RunCommands.h"
#include "platform/Encoding.h"
#include "platform/Process.h"
#include "platform/Terminal.h"

namespace velloc {

namespace {

const char* const kSourceXml = "/mime/packages/velloc-source.xml";
const char* const kCompiledXml = "/mime/packages/velloc-compiled.xml";
const char* const kSourceDesktop = "velloc-source.desktop";
const char* const kCompiledDesktop = "velloc-compiled.desktop";
const char* const kEditorDesktop = "velloc-editor.desktop";

// Only the source type gets sub-class-of text/plain, so the desktop also treats ".vel" files as
// text. The type, comment and glob are inserted as they stand.
std::string mimeXml(const char* type, const char* comment, const char* glob) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"") +
           type + "\">\n    <comment>" + comment + "</comment>\n" +
           (std::string(type) == kSourceMimeType ? "    <sub-class-of type=\"text/plain\"/>\n" : "") +
           "    <glob pattern=\"" + glob + "\"/>\n  </mime-type>\n</mime-info>\n";
}

// A desktop entry string value: backslashes and line breaks escaped.
std::string entryValue(const std::string& s) {
    // For example, "a\b" on two lines becomes "a\\b\nc", which keeps the value on one entry line.
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string desktopEntry(const std::string& name, const std::string& exec, const std::string& mimeTypes,
                         const std::string& runtimePath) {
    // Exec is not passed through entryValue here, because DesktopExec has already escaped it.
    // NoDisplay keeps these entries out of the application menus.
    std::string out = "[Desktop Entry]\nType=Application\nName=" + entryValue(name) + "\nExec=" + exec +
                      "\nMimeType=" + mimeTypes + "\nNoDisplay=true\nTerminal=false\n";
    // The editor entry passes an empty runtime path, so it gets no such key.
    if (!runtimePath.empty()) out += "X-Velloc-RuntimePath=" + entryValue(runtimePath) + "\n";
    return out;
}

bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// A file that is already absent counts as success but is not counted; removed grows only for an
// actual unlink.
bool removeFile(const std::string& path, int& removed) {
    if (!exists(path)) return true;
    if (unlink(path.c_str()) != 0) return false;
    ++removed;
    return true;
}

void refreshCaches(const std::string& dataHome) {
    // A refresher that is not on PATH is skipped. The command line is converted with Utf8ToCp932
    // before starting, and the wait has a limit of 30000 whose outcome is ignored.
    auto run = [](const char* program, const std::string& folder) {
        std::string path = FindProgramOnPath(program);
        if (path.empty()) return;
        if (auto p = TProcess::Start(Utf8ToCp932(CommandLineOf({path, folder})))) p->WaitForExit(30000);
    };
    run("update-mime-database", dataHome + "/mime");
    run("update-desktop-database", dataHome + "/applications");
}

} // namespace

// Example: program /opt/a$b is quoted as "/opt/a\$b", and entryValue turns that into "/opt/a\\$b",
// followed by " %f". afterFile, such as "-co", is appended without quoting.
std::string DesktopExec(const std::string& program, const std::string& afterFile) {
    // Inside a quoted argument, '"', '`', '$' and '\' are escaped with a
    // backslash; the entry-value escaping then doubles the backslashes.
    std::string quoted = "\"";
    for (char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string exec = entryValue(quoted) + " %f";
    if (!afterFile.empty()) exec += " " + afterFile;
    return exec;
}

bool SourceAssociated(const std::string& dataHome) {
    return exists(dataHome + kSourceXml);
}
bool CompiledAssociated(const std::string& dataHome) {
    return exists(dataHome + kCompiledXml);
}

AssociationResult RegisterAssociations(const std::string& dataHome, bool source, bool compiled,
                                       const std::string& windowedFolder, const std::string& consoleFolder,
                                       const std::string& editorFolder) {
    AssociationResult result;
    // dataHome has no trailing "/", so this adds one and desktop file names can be appended
    // directly.
    const std::string apps = dataHome + "/applications/";
    const std::string runtime = windowedFolder + kWindowedRuntime;
    const std::string editorEntry =
        desktopEntry("Velloc Editor", DesktopExec(editorFolder + kEditorProgram, ""),
                     std::string(kSourceMimeType) + ";", "");
    // Once any step fails, every later write and remove is skipped, so failedPath names the first
    // failure. The parent folder is created first, and MakeFolders' result is not checked.
    auto write = [&](const std::string& path, const std::string& content) {
        if (!result.ok) return;
        size_t slash = path.rfind('/');
        MakeFolders(path.substr(0, slash));
        if (!WriteWholeFile(path, content)) {
            result.ok = false;
            result.failedPath = path;
        }
    };
    auto remove = [&](const std::string& path) {
        if (result.ok && !removeFile(path, result.removed)) {
            result.ok = false;
            result.failedPath = path;
        }
    };

    // mimeapps.list is read once here. Each writeString or removeKey below stores it at once, and
    // their results are ignored.
    IniFile defaults(apps + "mimeapps.list");
    if (source) {
        write(dataHome + kSourceXml, mimeXml(kSourceMimeType, "Vellocファイル", "*.vel"));
        write(apps + kSourceDesktop, desktopEntry("Velloc", DesktopExec(runtime, "-co"),
                                                  std::string(kSourceMimeType) + ";", windowedFolder));
        write(apps + kEditorDesktop, editorEntry);
        if (result.ok) defaults.writeString("Default Applications", kSourceMimeType, kSourceDesktop);
    } else {
        // Unregistering source files also removes the editor entry. Because the compiled branch
        // runs afterwards and writes that entry again, registering compiled programs alone still
        // leaves it in place.
        remove(dataHome + kSourceXml);
        remove(apps + kSourceDesktop);
        remove(apps + kEditorDesktop);
        // The hasKey check means mimeapps.list is not rewritten when the default was never set,
        // since removeKey always stores the file.
        if (result.ok && defaults.hasKey("Default Applications", kSourceMimeType))
            defaults.removeKey("Default Applications", kSourceMimeType);
    }
    if (compiled) {
        write(dataHome + kCompiledXml, mimeXml(kCompiledMimeType, "Velloc Compiledファイル", "*.cvl"));
        write(apps + kCompiledDesktop, desktopEntry("Velloc", DesktopExec(runtime, ""),
                                                    std::string(kCompiledMimeType) + ";", consoleFolder));
        // The edit action of source files is written again with the compiled type.
        write(apps + kEditorDesktop, editorEntry);
        if (result.ok) defaults.writeString("Default Applications", kCompiledMimeType, kCompiledDesktop);
    } else {
        remove(dataHome + kCompiledXml);
        remove(apps + kCompiledDesktop);
        if (result.ok && defaults.hasKey("Default Applications", kCompiledMimeType))
            defaults.removeKey("Default Applications", kCompiledMimeType);
    }
    // The caches are refreshed even when a write or remove failed.
    refreshCaches(dataHome);
    return result;
}

} // namespace velloc
