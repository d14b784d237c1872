/*
 * Assembles a stand-alone executable from the runtime image and a container. It checks the
 * compiled program and each file to pack, then writes the list of packed names and the container
 * into a private temporary folder. Finally it concatenates the runtime image and the container
 * into the output. WorkFolder owns the working files and deletes them however BuildExecutable
 * returns, and JoinFiles removes a partial output, so a failure leaves only messages behind.
 */
#include "packaging/ExecutableBuilder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/CodeListFile.h"
#include "engine/TextHelpers.h"
#include "engine/Zelmont.h"
#include "packaging/FileMix.h"
#include "platform/Encoding.h"
#include "platform/Files.h"

namespace velloc {

namespace {

bool isReadableFile(const std::string& osPath) {
    struct stat st;
    // Only regular files that this process can read pass, so directories and unreadable paths are
    // rejected before any output is written.
    return stat(osPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(osPath.c_str(), R_OK) == 0;
}

bool appendFile(int out, const std::string& source) {
    int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = read(in, buffer, sizeof buffer);
        // Reads and writes interrupted by a signal are retried. A write of zero bytes counts as a
        // failure, so the loop cannot spin.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0)
                ok = false;
            else
                done += w;
        }
        if (!ok) break;
    }
    close(in);
    return ok;
}

bool sameFile(const struct stat& a, const std::string& path) {
    struct stat b;
    return stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A private working folder in the temporary directory, removed with its files.
class WorkFolder {
  public:
    WorkFolder() {
        std::string pattern = TemporaryDirectory() + "velloc-build-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data())) path_ = std::string(name.data()) + "/";
    }
    ~WorkFolder() {
        if (path_.empty()) return;
        for (const std::string& file : files_) unlink((path_ + file).c_str());
        rmdir(path_.c_str());
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) {
        files_.push_back(name);
        return path_ + name;
    }

  private:
    std::string path_;
    std::vector<std::string> files_;
};

} // namespace

bool JoinFiles(const std::string& target, const std::string& first, const std::string& second) {
    struct stat existing;
    // Refuses when target is the very same file (same device and inode) as an input, since opening
    // it with O_TRUNC below would empty that input before it is read.
    if (stat(target.c_str(), &existing) == 0 && (sameFile(existing, first) || sameFile(existing, second)))
        return false;
    int out = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0777);
    if (out < 0) return false;
    bool ok = appendFile(out, first) && appendFile(out, second);
    if (ok) {
        // Executable wherever readable, within the user's file-creation mask.
        mode_t mask = umask(022);
        umask(mask);
        struct stat st;
        ok = fstat(out, &st) == 0;
        mode_t mode = st.st_mode & 07777;
        // Each read bit is copied to the execute bit of the same class and then masked. Example:
        // mode 0644 with mask 022 gives 0111, so the result is 0755. With mask 077 only 0100
        // survives, giving 0744. An existing target keeps its old bits, since O_CREAT applies the
        // mode only to a new file.
        mode |= ((mode & 0444) >> 2) & ~mask;
        ok = ok && fchmod(out, mode) == 0;
    }
    if (close(out) != 0) ok = false;
    // Any failure removes target, so no half-written executable remains.
    if (!ok) unlink(target.c_str());
    return ok;
}

bool BuildExecutable(const std::vector<std::string>& arguments, const std::string& runtimeImage,
                     const std::string& outputFolder, std::vector<std::string>& messages) {
    const std::string failed = SJIS("実行形式ファイル作成失敗。");
    if (arguments.size() < 3) {
        messages.push_back(FormatMessage(SJIS("引数が足りません。%s実行形式ファイル作成失敗。"), {"\r\n"}));
        return false;
    }
    std::string compiled = OsPath(CompiledFileName(arguments[0]));
    if (!isReadableFile(compiled)) {
        messages.push_back(SJIS("コンパイル済みVellocファイルがありません。"));
        return false;
    }

    struct Packed {
        std::string path; // OS path
        std::string name; // Shift-JIS, as given
    };
    std::vector<Packed> packed;
    // Files to pack start at the fourth argument. arguments[1] is not read here.
    for (size_t i = 3; i < arguments.size(); ++i) {
        std::string name = FileNamePart(arguments[i]);
        bool duplicate = false;
        for (const Packed& p : packed) duplicate = duplicate || FoldedEqual(p.name, name);
        // A second file with a case-folded equal name is reported and skipped rather than treated
        // as fatal. The reader would keep only the later record of that name.
        if (duplicate) {
            messages.push_back(
                FormatMessage(SJIS("同名ファイルが含まれています。%sファイル: %s"), {"\r\n", arguments[i]}));
            continue;
        }
        std::string path = OsPath(arguments[i]);
        // A file to pack that cannot be read aborts the whole build before anything is written.
        if (!isReadableFile(path)) {
            messages.push_back(FormatMessage(SJIS("ファイル`%s`を開けません。"), {arguments[i]}) + "\r\n" +
                               failed);
            return false;
        }
        packed.push_back(Packed{path, name});
    }

    std::string output = outputFolder + OsPath(arguments[2]);
    auto cannotWrite = [&](const std::string& what) {
        messages.push_back(FormatMessage(SJIS("ファイル`%s`に書き込めません。"), {Utf8ToCp932(what)}) +
                           "\r\n" + failed);
        return false;
    };
    WorkFolder work;
    if (!work.ok()) return cannotWrite("TEMP.tmp");

    TFileMixWriter writer;
    // Entries go in the order packed files, program, list, all with cipher flag 1.
    for (const Packed& p : packed) writer.AddEntry(p.path, p.name, 1);
    writer.AddEntry(compiled, "Velloc.cvl", 1);
    if (!packed.empty()) {
        std::string list;
        for (const Packed& p : packed) list += p.name + "\r\n";
        // The name is registered before the file is opened, so WorkFolder deletes it even if the
        // write fails.
        std::string listPath = work.file("PackedFiles.pfl");
        std::FILE* f = std::fopen(listPath.c_str(), "wb");
        bool written = f && std::fwrite(list.data(), 1, list.size(), f) == list.size();
        if (f && std::fclose(f) != 0) written = false;
        if (!written) return cannotWrite(listPath);
        writer.AddEntry(listPath, "PackedFiles.pfl", 1);
    }
    std::string container = work.file("TEMP.tmp");
    if (!writer.SaveContainer(container)) return cannotWrite(container);
    if (!JoinFiles(output, runtimeImage, container)) return cannotWrite(output);
    return true;
}

} // namespace velloc
