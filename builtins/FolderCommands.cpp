// Listing a folder and appending to a file. Names are converted at the
// operating system's boundary as in the other file commands; contents are
// bytes.
#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <memory>

#include "builtins/Commands.h"
#include "engine/HostFailure.h"
#include "platform/Encoding.h"
#include "platform/Files.h"

namespace velloc {

namespace {

// The names in a folder ("." and ".." left out), sorted by their Shift-JIS
// bytes, one per line. A folder that cannot be read is a run-time error.
void Cmd_ListFiles(CallContext& c) {
    Value folder;
    if (!TakeArg(c, folder, "ListFiles")) return;
    std::string path = folder.str().empty() ? std::string(".") : OsPath(folder.str());
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), closedir);
    if (!dir) {
        c.interpreter.ReportError(
            FormatMessage(SJIS("フォルダ`%s`を開けません。`ListFiles`"), {folder.str()}));
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir.get())) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        names.push_back(Utf8ToCp932(name));
    }
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& name : names) {
        out += name;
        out += "\r\n";
    }
    SetResult(c, Value(std::move(out)));
}

// appendfile(text, file): the arguments in the order of save. The file is
// created when it does not exist.
void Cmd_AppendFile(CallContext& c) {
    Value name, text;
    if (!TakeArg(c, name, "AppendFile") || !TakeArg(c, text, "AppendFile")) return;
    std::FILE* out = std::fopen(OsPath(name.str()).c_str(), "ab");
    if (!out) throw HostFailure(FormatMessage(SJIS("ファイル`%s`を作成できません。"), {name.str()}));
    const std::string& bytes = text.str();
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (std::fclose(out) != 0) ok = false;
    if (!ok) throw HostFailure(FormatMessage(SJIS("ファイル`%s`に書き込めません。"), {name.str()}));
}

} // namespace

std::span<const FamilyBody> FolderFamily() {
    static const FamilyBody bodies[] = {
        {"listfiles", Cmd_ListFiles},
        {"appendfile", Cmd_AppendFile},
    };
    return bodies;
}

} // namespace velloc
