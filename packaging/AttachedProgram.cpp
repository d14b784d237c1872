/*
 * Finds the container appended after an executable's image, writes it into a fresh mkdtemp folder,
 * and reads the program and the packed files out of it with TFileMixReader. ExtractedFiles records
 * the folder and every name written there, and DeleteExtractedFiles unlinks them in that order.
 * Because of this record, any failure after the folder exists can remove exactly what is on disk.
 * IsSafeEntryName checks the names in the container's list before they become file names in that
 * folder.
 */
#include "packaging/AttachedProgram.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "engine/HostFailure.h"
#include "engine/TextHelpers.h"
#include "engine/Value.h"
#include "engine/Zelmont.h"
#include "packaging/FileMix.h"
#include "platform/Encoding.h"
#include "platform/Files.h"

namespace velloc {

namespace {

constexpr const char* kProgramEntry = "Velloc.cvl";
constexpr const char* kListEntry = "PackedFiles.pfl";
// The container itself, copied out of the executable for the reader.
constexpr const char* kContainerFile = "TEMP.tmp";

// Files are written under their lower-case names, where the file commands
// look for them.
std::string fileNameOnDisk(std::string_view name) {
    // Writing and deleting both go through this one mapping, so a recorded name resolves to the
    // same path when it is removed.
    return OsPath(LowerText(name));
}

// Returns false when the open, the write or the close fails, so a write error that is reported
// only at close is also caught.
bool writeFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return (std::fclose(f) == 0) && ok;
}

} // namespace

bool IsSafeEntryName(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) return false;
    // OsPath turns every separating backslash into "/" and leaves trail bytes.
    std::string onDisk = fileNameOnDisk(name);
    // The name is checked after mapping, so a separator is caught however it was spelled. "." or
    // ".." would name the folder itself or its parent.
    if (onDisk.find('/') != std::string::npos || onDisk == "." || onDisk == "..") return false;
    // Names whose on-disk form is the list or the container file are refused, so a packed file
    // cannot overwrite either of them. The comparison is made after lower-casing, so "TEMP.TMP" is
    // refused too.
    return onDisk != fileNameOnDisk(kListEntry) && onDisk != fileNameOnDisk(kContainerFile);
}

bool LoadAttachedProgram(std::vector<std::string>& codeList, ExtractedFiles& files) {
    std::string self = ExecutablePath();
    return !self.empty() && LoadAttachedProgramFrom(self, codeList, files);
}

bool LoadAttachedProgramFrom(const std::string& executablePath, std::vector<std::string>& codeList,
                             ExtractedFiles& files) {
    TMemoryStream attachment;
    if (!LocateAttachment(executablePath, attachment) || attachment.Size() == 0) return false;

    // mkdtemp replaces the trailing XXXXXX in place, so the pattern is copied into a writable,
    // NUL-terminated buffer.
    std::string pattern = TemporaryDirectory() + "velloc-XXXXXX";
    std::vector<char> folderName(pattern.begin(), pattern.end());
    folderName.push_back('\0');
    if (!mkdtemp(folderName.data()))
        throw HostFailure(FormatMessage(SJIS("フォルダ`%s`の作成に失敗。"), {Utf8ToCp932(pattern)}));
    std::string folder = std::string(folderName.data()) + "/";
    files.directory = folder;
    // What is on disk so far, so that a failure part-way removes it again.
    files.names = {kContainerFile};
    // Any exception from here on, including HostFailure from the reader, deletes the recorded
    // files and the folder and is then rethrown.
    try {
        std::string containerPath = folder + fileNameOnDisk(kContainerFile);
        // The reader works on a path, so the attachment is written to disk first. It stays there
        // until DeleteExtractedFiles removes it.
        if (!writeFile(containerPath, attachment.data))
            throw HostFailure(
                FormatMessage(SJIS("ファイル`%s`に書き込めません。"), {Utf8ToCp932(containerPath)}));
        attachment.Clear();

        TFileMixReader reader(containerPath);
        TMemoryStream program;
        // A container without the program entry is not a stand-alone program. The folder is
        // removed and false is returned with codeList untouched.
        if (!reader.Extract(kProgramEntry, program)) {
            DeleteExtractedFiles(files);
            return false;
        }
        codeList.clear();
        SplitLines(program.data, codeList);

        std::vector<std::string> extracted;
        TMemoryStream list;
        // The list is recorded only once it has been written. A container without a list yields
        // just the program.
        if (reader.Extract(kListEntry, list) && writeFile(folder + fileNameOnDisk(kListEntry), list.data)) {
            files.names.push_back(kListEntry);
            std::vector<std::string> names;
            SplitLines(list.data, names);
            for (const std::string& name : names) {
                if (!IsSafeEntryName(name)) continue;
                bool seen = false;
                // Duplicates are compared case-folded because names are lower-cased on disk, so
                // "A.txt" after "a.txt" would target the same file.
                for (const std::string& done : extracted) seen = seen || FoldedEqual(done, name);
                if (seen) continue;
                // A name without an entry, or one that cannot be written, is skipped.
                if (!reader.ExtractToFile(name, folder + fileNameOnDisk(name))) continue;
                extracted.push_back(name);
                files.names.push_back(name);
            }
            extracted.push_back(kListEntry);
        }
        extracted.push_back(kContainerFile);
        // The final order is the packed files, then the list, then the container, and
        // DeleteExtractedFiles follows that order.
        files.names = std::move(extracted);
        return true;
    } catch (...) {
        DeleteExtractedFiles(files);
        throw;
    }
}

bool CarriesAttachedProgram() {
    std::string self = ExecutablePath();
    return !self.empty() && CarriesAttachedProgramIn(self);
}

bool CarriesAttachedProgramIn(const std::string& executablePath) {
    uint64_t end = 0;
    std::error_code error;
    uint64_t size = std::filesystem::file_size(executablePath, error);
    // A file longer than its parsed image is taken to carry something after it. An unreadable or
    // unrecognised image yields false.
    return !error && ExecutableImageEnd(executablePath, end) && end < size;
}

std::string DeleteExtractedFiles(ExtractedFiles& files) {
    std::string report;
    if (!files.directory.empty()) {
        const std::string& folder = files.directory;
        // Each failed unlink or rmdir is reported, but it does not stop the rest. rmdir comes last
        // because the folder must be empty by then.
        for (const std::string& name : files.names)
            if (unlink((folder + fileNameOnDisk(name)).c_str()) != 0)
                report += SJIS("ファイルの削除に失敗: ") + name + "\r\n";
        if (rmdir(folder.c_str()) != 0)
            report += SJIS("ファイルの削除に失敗: ") + Utf8ToCp932(folder) + "\r\n";
    }
    // Clearing both fields makes a second call do nothing and return "".
    files.names.clear();
    files.directory.clear();
    return report;
}

} // namespace velloc
