// Fuzz target: the container reader and the attachment locator. The input is
// read as a container (every entry its directory names is extracted) and as
// an executable with a container attached, started as a stand-alone program
// starts: the program and the packed files are extracted into a private
// folder and deleted again. Nothing may be left behind or written anywhere
// else: the temporary directory is a folder of this process's own, which must
// be empty after every input.
#include <dirent.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/HostFailure.h"
#include "engine/ZelBase.h"
#include "packaging/AttachedProgram.h"
#include "packaging/FileMix.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace velloc;
using namespace velloc::fuzz;

namespace {

// The input as a file: a memory file, reached by its /proc path.
std::string InputFile(const uint8_t* data, size_t size) {
    static const int fd = memfd_create("velloc-fuzz-input", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        Finding("cannot write the memory file");
    return "/proc/self/fd/" + std::to_string(fd);
}

// The temporary directory of this process, made on first use.
const std::string& PrivateTemporaryDirectory() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/velloc-fuzz-XXXXXX";
        if (!mkdtemp(pattern)) Finding("cannot make the temporary directory");
        setenv("TMPDIR", pattern, 1);
        std::atexit([] { rmdir(PrivateTemporaryDirectory().c_str()); });
        return std::string(pattern);
    }();
    return folder;
}

void ExpectEmpty(const std::string& folder, const char* after) {
    DIR* d = opendir(folder.c_str());
    if (!d) Finding("the temporary directory is gone");
    std::string left;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") left += " " + name;
    }
    closedir(d);
    if (!left.empty()) Finding(std::string("left behind ") + after + ":" + left);
}

void ReadAsContainer(std::string_view input, const std::string& path) {
    try {
        TFileMixReader reader(path);
        // The names as the directory holds them (the reader compares them upper-cased).
        for (size_t i = 0; i < reader.EntryCount() && i < 256; ++i) {
            size_t at = kFileMixHeaderSize + i * kFileMixRecordSize;
            if (at >= input.size()) break;
            std::string_view field = input.substr(at, kFileMixNameField);
            std::string_view name = field.substr(0, field.find('\0'));
            TMemoryStream stream;
            reader.Extract(name, stream);
        }
        TMemoryStream stream;
        reader.Extract("Velloc.cvl", stream);
    } catch (const HostFailure&) {
        // a damaged container, reported as such
    }
}

void StartAsStandAlone(const std::string& path) {
    std::vector<std::string> codeList;
    ExtractedFiles files;
    try {
        if (!LoadAttachedProgramFrom(path, codeList, files)) {
            ExpectEmpty(PrivateTemporaryDirectory(), "by a file without a program");
            return;
        }
    } catch (const HostFailure&) {
        ExpectEmpty(PrivateTemporaryDirectory(), "by a damaged container");
        return;
    }
    for (const std::string& name : files.names)
        if (name.find('/') != std::string::npos) Finding("an extracted name with a separator: " + name);
    std::string report = DeleteExtractedFiles(files);
    if (!report.empty()) Finding("deleting the extracted files failed: " + report);
    ExpectEmpty(PrivateTemporaryDirectory(), "by a stand-alone program");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PrivateTemporaryDirectory();
    const std::string path = InputFile(data, size);
    std::string_view input(reinterpret_cast<const char*>(data), size);
    MemoryBudget budget;
    try {
        ReadAsContainer(input, path);
        StartAsStandAlone(path);
    } catch (const std::bad_alloc&) {
        if (!MemoryBudget::Exhausted()) throw;
    }
    return 0;
}
