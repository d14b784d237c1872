// File and directory commands: whole-file load and save, copy, move, delete to
// the trash, path tests, folder creation and the file-name helpers.
//
// Names arrive as Shift-JIS script text and are converted only at the
// operating system's boundary (OsPath); contents are bytes and never converted.
// The file-name helpers work on the Shift-JIS text itself, so their results
// are script texts again.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "builtins/Commands.h"
#include "builtins/PackedNames.h"
#include "engine/HostFailure.h"
#include "engine/TextHelpers.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "platform/Trash.h"

namespace velloc {

namespace {

namespace fs = std::filesystem;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

bool isRegularFile(const std::string& osPath) {
    struct stat st;
    return stat(osPath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Copies the bytes of source into a destination that must not exist yet. A
// destination left half written is removed again.
bool copyNew(const std::string& source, const std::string& destination) {
    int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st;
    if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(in);
        return false;
    }
    int out = open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        close(in);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    close(in);
    if (close(out) != 0) ok = false;
    if (!ok) unlink(destination.c_str());
    return ok;
}

// Renames without replacing an existing destination; a file (not a folder)
// moves across file systems by copy and delete.
bool moveNoReplace(const std::string& source, const std::string& destination) {
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    int error = errno;
    struct stat st;
    if (error == EINVAL || error == ENOSYS) {
        // A file system without the no-replace flag: check, then rename.
        if (lstat(destination.c_str(), &st) == 0) return false;
        return std::rename(source.c_str(), destination.c_str()) == 0;
    }
    if (error == EXDEV && lstat(source.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        if (!copyNew(source, destination)) return false;
        if (unlink(source.c_str()) == 0) return true;
        unlink(destination.c_str());
    }
    return false;
}

// Byte index just past the last delimiter ("\", "/" or ":") in a scan that
// skips the second byte of double-byte characters; 0 when there is none. With
// withDot, a full stop counts as a delimiter too, and dot tells whether the
// last one found was a full stop.
size_t afterLastDelimiter(const std::string& path, bool withDot, bool* dot = nullptr) {
    size_t found = 0;
    if (dot) *dot = false;
    for (size_t i = 0; i < path.size(); ++i) {
        auto c = static_cast<unsigned char>(path[i]);
        if (IsLeadByte(c)) {
            ++i;
            continue;
        }
        if (c == '\\' || c == '/' || c == ':' || (withDot && c == '.')) {
            found = i + 1;
            if (dot) *dot = c == '.';
        }
    }
    return found;
}

void Cmd_Load(CallContext& c) {
    Value name;
    if (!TakeArg(c, name, "Load")) return;
    PackedName file = ResolvePackedName(c.system, name.str());
    if (!isRegularFile(file.os)) {
        c.interpreter.ReportError(FormatMessage(SJIS("ファイル`%s`は開けません。`Load`"), {file.script}));
        return;
    }
    FilePtr in(std::fopen(file.os.c_str(), "rb"));
    if (!in) throw HostFailure(FormatMessage(SJIS("ファイル`%s`を開けません。"), {file.script}));
    std::string content;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) content.append(buffer, n);
    if (std::ferror(in.get()))
        throw HostFailure(FormatMessage(SJIS("ファイル`%s`を読み込めません。"), {file.script}));
    SetResult(c, Value(std::move(content)));
}

void Cmd_Save(CallContext& c) {
    Value name, text;
    if (!TakeArg(c, name, "Save") || !TakeArg(c, text, "Save")) return;
    FilePtr out(std::fopen(OsPath(name.str()).c_str(), "wb"));
    if (!out) throw HostFailure(FormatMessage(SJIS("ファイル`%s`を作成できません。"), {name.str()}));
    const std::string& bytes = text.str();
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out.get()) == bytes.size();
    if (std::fclose(out.release()) != 0) ok = false;
    if (!ok) throw HostFailure(FormatMessage(SJIS("ファイル`%s`に書き込めません。"), {name.str()}));
}

void Cmd_DeleteFile(CallContext& c) {
    Value path;
    if (!TakeArg(c, path, "DeleteFile")) return;
    SetResult(c, Value::FromBool(MoveToTrash(OsPath(path.str()))));
}

void Cmd_CopyFile(CallContext& c) {
    Value destination, source;
    if (!TakeArg(c, destination, "CopyFile") || !TakeArg(c, source, "CopyFile")) return;
    PackedName from = ResolvePackedName(c.system, source.str());
    SetResult(c, Value::FromBool(copyNew(from.os, OsPath(destination.str()))));
}

void Cmd_MoveFile(CallContext& c) {
    Value destination, source;
    if (!TakeArg(c, destination, "MoveFile") || !TakeArg(c, source, "MoveFile")) return;
    SetResult(c, Value::FromBool(moveNoReplace(OsPath(source.str()), OsPath(destination.str()))));
}

void Cmd_Exists(CallContext& c) {
    Value path;
    if (!TakeArg(c, path, "Exists")) return;
    struct stat st;
    SetResult(c, Value::FromBool(!path.empty() && stat(OsPath(path.str()).c_str(), &st) == 0));
}

void Cmd_IsDirectory(CallContext& c) {
    Value path;
    if (!TakeArg(c, path, "IsDirectory")) return;
    struct stat st;
    bool found = !path.empty() && stat(OsPath(path.str()).c_str(), &st) == 0;
    SetResult(c, Value::FromBool(found && S_ISDIR(st.st_mode)));
}

void Cmd_IsFile(CallContext& c) {
    Value path;
    if (!TakeArg(c, path, "IsFile")) return;
    SetResult(c, Value::FromBool(!path.empty() && isRegularFile(OsPath(path.str()))));
}

void Cmd_MakeDir(CallContext& c) {
    Value path;
    if (!TakeArg(c, path, "MakeDir")) return;
    bool made = false;
    if (!path.empty()) {
        try {
            std::error_code ec;
            fs::path folder(OsPath(path.str()));
            fs::create_directories(folder, ec);
            made = !ec && fs::is_directory(folder, ec);
        } catch (const std::exception&) {
            made = false;
        }
    }
    if (!made) c.interpreter.ReportError(FormatMessage(SJIS("フォルダ`%s`の作成に失敗。"), {path.str()}));
}

void Cmd_ExtractFileName(CallContext& c) {
    Value path;
    if (!TakeArg(c, path, "ExtractFileName")) return;
    SetResult(c, Value(path.str().substr(afterLastDelimiter(path.str(), false))));
}

void Cmd_ExtractFilePath(CallContext& c) {
    Value path;
    if (!TakeArg(c, path, "ExtractFilePath")) return;
    SetResult(c, Value(path.str().substr(0, afterLastDelimiter(path.str(), false))));
}

void Cmd_ExtractFileExt(CallContext& c) {
    Value path;
    if (!TakeArg(c, path, "ExtractFileExt")) return;
    bool dot;
    size_t after = afterLastDelimiter(path.str(), true, &dot);
    SetResult(c, dot ? Value(path.str().substr(after - 1)) : Value());
}

void Cmd_ChangeFileExt(CallContext& c) {
    Value extension, path;
    if (!TakeArg(c, extension, "ChangeFileExt") || !TakeArg(c, path, "ChangeFileExt")) return;
    bool dot;
    size_t after = afterLastDelimiter(path.str(), true, &dot);
    std::string changed = dot ? path.str().substr(0, after - 1) : path.str();
    changed += extension.str();
    SetResult(c, Value(std::move(changed)));
}

} // namespace

std::span<const FamilyBody> FileFamily() {
    static const FamilyBody bodies[] = {
        {"load", Cmd_Load},
        {"save", Cmd_Save},
        {"deletefile", Cmd_DeleteFile},
        {"copyfile", Cmd_CopyFile},
        {"movefile", Cmd_MoveFile},
        {"extractfilename", Cmd_ExtractFileName},
        {"extractfilepath", Cmd_ExtractFilePath},
        {"extractfileext", Cmd_ExtractFileExt},
        {"changefileext", Cmd_ChangeFileExt},
        {"exists", Cmd_Exists},
        {"isdirectory", Cmd_IsDirectory},
        {"isfile", Cmd_IsFile},
        {"makedir", Cmd_MakeDir},
    };
    return bodies;
}

} // namespace velloc
