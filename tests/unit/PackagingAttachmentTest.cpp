// Stand-alone programs: finding the container after an executable image (the
// plain ConsoleVelloc, programs built from it, small Windows-style images),
// the builder, and loading an attached program into a private folder of the
// temporary directory. TMPDIR points into each test's own mkdtemp folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/HostFailure.h"
#include "engine/Zelmont.h"
#include "packaging/AttachedProgram.h"
#include "packaging/ExecutableBuilder.h"
#include "packaging/FileMix.h"
#include "platform/Encoding.h"
#include "tests/unit/TestSupport.h"

using namespace velloc;
using namespace velloc::test;
namespace fs = std::filesystem;

namespace {

// Path of the console runtime executable, supplied when the tests are built; it is both read as
// bytes and passed to the builder as the image that a stand-alone program starts from.
const std::string kRuntime = VELLOC_CONSOLE_RUNTIME;
// A three-line code list with CR LF ends; a successful load hands it back as the lines "hed:1",
// "exp:1 " and "ujp:close".
const std::string kProgram = "hed:1\r\nexp:1 \r\nujp:close\r\n";

// The entry names of a container's directory, in order, with their flags.
std::vector<std::string> directoryOf(const std::string& container) {
    // Reads the container as the tests lay it out: bytes 5 and 6 hold the entry count, low byte
    // first. Records of 265 bytes start at offset 11, each a NUL-terminated name with its flag
    // byte at offset 264. With count bytes 04 00 there are four records, and the third starts at
    // 11 + 2 * 265 = 541.
    std::vector<std::string> names;
    size_t count = static_cast<uint8_t>(container[5]) | (static_cast<uint8_t>(container[6]) << 8);
    for (size_t i = 0; i < count; ++i) {
        const char* record = container.data() + 11 + 265 * i;
        names.push_back(std::string(record) + "/" + std::to_string(static_cast<uint8_t>(record[264])));
    }
    return names;
}

// Each test gets a fresh folder holding tmp, one and two. TMPDIR is pointed at tmp so that the
// builder's working files and the loader's private folders land there, where privateFolders can
// count them.
class AttachmentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test folder is made under the real temporary directory before TMPDIR is changed.
        // mkdtemp replaces the XXXXXX in place and returns null on failure, which stops the test.
        std::string pattern = (fs::temp_directory_path() / "velloc-attach-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        fs::create_directories(dir_ / "tmp");
        fs::create_directories(dir_ / "one");
        fs::create_directories(dir_ / "two");
        // The old value is saved, and whether TMPDIR was set at all is kept apart, so that
        // TearDown can restore it or unset it.
        const char* old = std::getenv("TMPDIR");
        hadTmpdir_ = old != nullptr;
        if (old) oldTmpdir_ = old;
        setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
        // prog.cvl is the compiled list that the builder picks up for the prog.vel argument. a.txt
        // ends in CR LF to show its bytes are kept; B.txt has an upper-case name to show which
        // case is kept where.
        WriteBytes(dir_ / "prog.cvl", kProgram);
        WriteBytes(dir_ / "one" / "a.txt", "alpha\r\n");
        WriteBytes(dir_ / "two" / "B.txt", "beta");
    }
    void TearDown() override {
        // TMPDIR is restored before the folder is removed, so later tests see the environment as
        // it was.
        if (hadTmpdir_)
            setenv("TMPDIR", oldTmpdir_.c_str(), 1);
        else
            unsetenv("TMPDIR");
        fs::remove_all(dir_);
    }
    std::string path(const fs::path& relative) const { return (dir_ / relative).string(); }
    // ConsoleVelloc prog.vel -ce out.bin files...
    bool build(const std::vector<std::string>& files, std::vector<std::string>& messages) {
        // Mirrors the command line "prog.vel -ce out.bin files...", with every path made absolute
        // under the test folder.
        std::vector<std::string> arguments = {path("prog.vel"), "-ce", path("out.bin")};
        for (const std::string& f : files) arguments.push_back(path(f));
        return BuildExecutable(arguments, kRuntime, "", messages);
    }
    size_t privateFolders() const {
        // Counts every entry directly in tmp; zero means nothing was left behind there, neither a
        // folder nor a file.
        auto entries = fs::directory_iterator(dir_ / "tmp");
        return static_cast<size_t>(std::distance(fs::begin(entries), fs::end(entries)));
    }
    fs::path dir_;
    bool hadTmpdir_ = false;
    std::string oldTmpdir_;
};

} // namespace

TEST_F(AttachmentTest, ThePlainRuntimeEndsWithItsImageAndCarriesNothing) {
    uint64_t end = 0;
    // The image end is computed from the file's headers, so a runtime with nothing attached ends
    // exactly at its file size.
    ASSERT_TRUE(ExecutableImageEnd(kRuntime, end));
    EXPECT_EQ(end, fs::file_size(kRuntime));
    TMemoryStream attachment;
    EXPECT_FALSE(LocateAttachment(kRuntime, attachment));
    EXPECT_FALSE(CarriesAttachedProgramIn(kRuntime));
    // A missing file gives false rather than a throw.
    EXPECT_FALSE(CarriesAttachedProgramIn(path("missing")));

    ExtractedFiles extracted;
    std::vector<std::string> code = {"given"};
    // A failed load leaves the given list untouched and creates no private folder.
    EXPECT_FALSE(LoadAttachedProgramFrom(kRuntime, code, extracted));
    EXPECT_EQ(code, std::vector<std::string>{"given"});
    EXPECT_TRUE(extracted.names.empty());
    EXPECT_TRUE(extracted.directory.empty());
    EXPECT_EQ(privateFolders(), 0u);
}

TEST_F(AttachmentTest, ABuiltProgramIsTheRuntimeThenTheEncipheredContainer) {
    std::vector<std::string> messages;
    ASSERT_TRUE(build({"one/a.txt", "two/B.txt"}, messages));
    EXPECT_TRUE(messages.empty());
    std::string runtime = ReadBytes(kRuntime);
    std::string built = ReadBytes(path("out.bin"));
    ASSERT_GT(built.size(), runtime.size());
    EXPECT_EQ(built.substr(0, runtime.size()), runtime);
    // A built program is the runtime's bytes unchanged, followed directly by the container.
    std::string container = built.substr(runtime.size());
    EXPECT_EQ(container.substr(0, 5), "fMix\x01");
    uint32_t sizeField = 0;
    // Assembles bytes 7 to 10 with the low byte first, from the highest byte down; the bytes 0B 00
    // 00 00 give 11. This field holds the whole container's length.
    for (int i = 3; i >= 0; --i) sizeField = (sizeField << 8) | static_cast<uint8_t>(container[7 + i]);
    EXPECT_EQ(sizeField, container.size());
    // Names are stored in upper case: the packed files come first in the order given, then the
    // program, then the list of packed files.
    EXPECT_EQ(directoryOf(container),
              (std::vector<std::string>{"A.TXT/1", "B.TXT/1", "VELLOC.CVL/1", "PACKEDFILES.PFL/1"}));
    struct stat st;
    ASSERT_EQ(stat(path("out.bin").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);

    // For a built file the image end is the runtime's size, not the file's length, which is what
    // lets the attachment be found.
    uint64_t end = 0;
    ASSERT_TRUE(ExecutableImageEnd(path("out.bin"), end));
    EXPECT_EQ(end, runtime.size());
    EXPECT_TRUE(CarriesAttachedProgramIn(path("out.bin")));
    TMemoryStream attachment;
    ASSERT_TRUE(LocateAttachment(path("out.bin"), attachment));
    // The located attachment is exactly the container, with its read position at the start.
    EXPECT_EQ(attachment.data, container);
    EXPECT_EQ(attachment.position, 0u);

    WriteBytes(dir_ / "located.fmx", attachment.data);
    // The reader opens a path, so the located bytes are written to a file first. Lookups by
    // "Velloc.cvl" and "b.txt" succeed against upper-case directory names, and the list keeps each
    // file's original case.
    TFileMixReader reader(path("located.fmx"));
    TMemoryStream entry;
    ASSERT_TRUE(reader.Extract("PackedFiles.pfl", entry));
    EXPECT_EQ(entry.data, "a.txt\r\nB.txt\r\n");
    ASSERT_TRUE(reader.Extract("Velloc.cvl", entry));
    EXPECT_EQ(entry.data, kProgram);
    ASSERT_TRUE(reader.Extract("b.txt", entry));
    EXPECT_EQ(entry.data, "beta");
    EXPECT_EQ(privateFolders(), 0u); // the builder's working files are gone
}

TEST_F(AttachmentTest, WithoutPackedFilesTheContainerHoldsOnlyTheProgram) {
    std::vector<std::string> messages;
    ASSERT_TRUE(build({}, messages));
    TMemoryStream attachment;
    ASSERT_TRUE(LocateAttachment(path("out.bin"), attachment));
    // With no files to pack, no list entry is written either.
    EXPECT_EQ(directoryOf(attachment.data), std::vector<std::string>{"VELLOC.CVL/1"});
}

TEST_F(AttachmentTest, BuilderMessages) {
    std::vector<std::string> messages;
    EXPECT_FALSE(BuildExecutable({path("prog.vel"), "-ce"}, kRuntime, "", messages));
    EXPECT_EQ(messages, std::vector<std::string>{SJIS("引数が足りません。\r\n実行形式ファイル作成失敗。")});

    messages.clear();
    // other.vel has no compiled list beside it, so the build fails and no output file is written.
    EXPECT_FALSE(BuildExecutable({path("other.vel"), "-ce", path("out.bin")}, kRuntime, "", messages));
    EXPECT_EQ(messages, std::vector<std::string>{SJIS("コンパイル済みVellocファイルがありません。")});
    EXPECT_FALSE(fs::exists(path("out.bin")));

    // A second file of the same name, in another folder or another case, is
    // reported and left out; the build goes on.
    WriteBytes(dir_ / "two" / "a.txt", "other");
    WriteBytes(dir_ / "one" / "b.TXT", "other");
    messages.clear();
    ASSERT_TRUE(build({"one/a.txt", "two/B.txt", "two/a.txt", "one/b.TXT"}, messages));
    EXPECT_EQ(messages, (std::vector<std::string>{
                            SJIS("同名ファイルが含まれています。\r\nファイル: ") + path("two/a.txt"),
                            SJIS("同名ファイルが含まれています。\r\nファイル: ") + path("one/b.TXT"),
                        }));
    TMemoryStream attachment;
    ASSERT_TRUE(LocateAttachment(path("out.bin"), attachment));
    EXPECT_EQ(directoryOf(attachment.data),
              (std::vector<std::string>{"A.TXT/1", "B.TXT/1", "VELLOC.CVL/1", "PACKEDFILES.PFL/1"}));

    // A file to pack that cannot be read stops the build before anything is written.
    fs::remove(path("out.bin"));
    messages.clear();
    EXPECT_FALSE(build({"one/a.txt", "missing.txt"}, messages));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_FALSE(fs::exists(path("out.bin")));
}

TEST_F(AttachmentTest, LoadingExtractsIntoAPrivateFolderAndDeletingRemovesIt) {
    std::vector<std::string> messages;
    ASSERT_TRUE(build({"one/a.txt", "two/B.txt"}, messages));
    ExtractedFiles extracted;
    std::vector<std::string> code = {"given"};
    ASSERT_TRUE(LoadAttachedProgramFrom(path("out.bin"), code, extracted));
    // The program is split at its line ends, and the given list is replaced.
    EXPECT_EQ(code, (std::vector<std::string>{"hed:1", "exp:1 ", "ujp:close"}));
    // Packed files come in list order, then the two working files the loader keeps in the folder.
    EXPECT_EQ(extracted.names, (std::vector<std::string>{"a.txt", "B.txt", "PackedFiles.pfl", "TEMP.tmp"}));
    fs::path folder = extracted.directory;
    ASSERT_EQ(extracted.directory.back(), '/');
    // The directory ends in '/', so the first parent_path only drops the empty last element. For
    // example, "/t/tmp/velloc-ab/" gives "/t/tmp/velloc-ab", then "/t/tmp".
    EXPECT_EQ(folder.parent_path().parent_path(), dir_ / "tmp");
    EXPECT_EQ(folder.parent_path().filename().string().rfind("velloc-", 0), 0u);
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // On disk every name is lower case, while extracted.names keeps the original case.
    EXPECT_EQ(ReadBytes(folder / "a.txt"), "alpha\r\n");
    EXPECT_EQ(ReadBytes(folder / "b.txt"), "beta");
    EXPECT_EQ(ReadBytes(folder / "packedfiles.pfl"), "a.txt\r\nB.txt\r\n");
    EXPECT_TRUE(fs::exists(folder / "temp.tmp"));

    // An empty string means every file was deleted. The folder goes, and both fields are cleared.
    EXPECT_EQ(DeleteExtractedFiles(extracted), "");
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(extracted.names.empty());
    EXPECT_TRUE(extracted.directory.empty());
    EXPECT_EQ(privateFolders(), 0u);
}

TEST_F(AttachmentTest, AFileThatCannotBeDeletedIsReported) {
    std::vector<std::string> messages;
    ASSERT_TRUE(build({"one/a.txt", "two/B.txt"}, messages));
    ExtractedFiles extracted;
    std::vector<std::string> code;
    ASSERT_TRUE(LoadAttachedProgramFrom(path("out.bin"), code, extracted));
    // b.txt is removed beforehand, so deleting it fails. The message names it as listed, yet the
    // folder is still removed.
    fs::remove(fs::path(extracted.directory) / "b.txt");
    EXPECT_EQ(DeleteExtractedFiles(extracted), SJIS("ファイルの削除に失敗: ") + "B.txt\r\n");
    EXPECT_EQ(privateFolders(), 0u);
}

TEST_F(AttachmentTest, NamesThatAreNotPlainFileNamesAreNeverExtracted) {
    // A hand-made container whose list names paths, dot names, the folder's
    // own working files, a name twice, and a Shift-JIS name whose trail byte
    // is a backslash (a plain file name).
    const std::string sjisName = "\x95\x5C.txt";
    std::vector<std::string> names = {
        "../evil.txt",     "..",     ".",      "sub/x.txt",  "sub\\y.txt", "TEMP.tmp",
        "PackedFiles.pfl", "ok.txt", "OK.TXT", "absent.txt", sjisName};
    std::string list;
    for (const std::string& n : names) list += n + "\r\n";
    WriteBytes(dir_ / "list", list);
    WriteBytes(dir_ / "payload", "payload");
    WriteBytes(dir_ / "garbage", "not the container");
    TFileMixWriter writer;
    writer.AddEntry(path("prog.cvl"), "Velloc.cvl", 1);
    writer.AddEntry(path("list"), "PackedFiles.pfl", 1);
    // Every name except absent.txt and the list itself gets an entry. TEMP.tmp gets unrelated
    // bytes, to show that the loader's own temp.tmp is not taken from the container.
    for (const std::string& n : names)
        if (n != "absent.txt" && n != "PackedFiles.pfl")
            writer.AddEntry(path(n == "TEMP.tmp" ? "garbage" : "payload"), n, 1);
    ASSERT_TRUE(writer.SaveContainer(path("c.fmx")));
    // out.bin becomes the runtime followed by the hand-made container.
    ASSERT_TRUE(JoinFiles(path("out.bin"), kRuntime, path("c.fmx")));

    ExtractedFiles extracted;
    std::vector<std::string> code;
    ASSERT_TRUE(LoadAttachedProgramFrom(path("out.bin"), code, extracted));
    // Only ok.txt and the Shift-JIS name pass. OK.TXT is dropped as the same name in another case,
    // and absent.txt, which has no entry, is skipped without error.
    EXPECT_EQ(extracted.names, (std::vector<std::string>{"ok.txt", sjisName, "PackedFiles.pfl", "TEMP.tmp"}));
    fs::path folder = extracted.directory;
    std::vector<std::string> onDisk;
    for (const auto& entry : fs::directory_iterator(folder))
        onDisk.push_back(entry.path().filename().string());
    std::sort(onDisk.begin(), onDisk.end());
    EXPECT_EQ(onDisk, (std::vector<std::string>{"ok.txt", "packedfiles.pfl", "temp.tmp", "表.txt"}));
    // temp.tmp holds a copy of the whole attachment, not the TEMP.tmp entry.
    EXPECT_EQ(ReadBytes(folder / "temp.tmp"), ReadBytes(path("c.fmx")));
    // The "../" entry wrote nothing into tmp.
    EXPECT_FALSE(fs::exists(dir_ / "tmp" / "evil.txt"));
    EXPECT_EQ(DeleteExtractedFiles(extracted), "");
    EXPECT_EQ(privateFolders(), 0u);

    // Empty names, dot names, names with either separator, and the working-file names in any case
    // are all refused.
    for (const char* bad : {"", "..", ".", "a/b", "a\\b", "temp.TMP", "packedfiles.PFL"})
        EXPECT_FALSE(IsSafeEntryName(bad)) << bad;
    EXPECT_TRUE(IsSafeEntryName(sjisName));
}

TEST_F(AttachmentTest, ADamagedAttachmentIsAReadErrorAndLeavesNothingBehind) {
    // An 11-byte header whose mark differs from "fMix" in the case of one letter. It is found
    // after the image, but reading it throws HostFailure.
    WriteBytes(dir_ / "bad.fmx", std::string("fMiX\x01\x00\x00\x0B\x00\x00\x00", 11));
    ASSERT_TRUE(JoinFiles(path("out.bin"), kRuntime, path("bad.fmx")));
    ExtractedFiles extracted;
    std::vector<std::string> code = {"given"};
    EXPECT_THROW(LoadAttachedProgramFrom(path("out.bin"), code, extracted), HostFailure);
    EXPECT_EQ(code, std::vector<std::string>{"given"});
    EXPECT_TRUE(extracted.directory.empty());
    EXPECT_EQ(privateFolders(), 0u);

    // A whole container without a program is no program: the given list stays.
    TFileMixWriter writer;
    writer.AddEntry(path("one/a.txt"), "a.txt", 1);
    ASSERT_TRUE(writer.SaveContainer(path("noprogram.fmx")));
    ASSERT_TRUE(JoinFiles(path("out.bin"), kRuntime, path("noprogram.fmx")));
    // A readable container without Velloc.cvl gives false rather than a throw, and leaves the list
    // and temp folder as they were.
    EXPECT_FALSE(LoadAttachedProgramFrom(path("out.bin"), code, extracted));
    EXPECT_EQ(code, std::vector<std::string>{"given"});
    EXPECT_EQ(privateFolders(), 0u);
}

TEST_F(AttachmentTest, WindowsImagesEndAfterTheirLastSectionsRawData) {
    // "MZ", PE header at 0x80, two sections; the last record (at 0x80 + 248 +
    // 40) says raw data at 0x200 of 0x100 bytes, so the image ends at 0x300.
    std::string image(0x300, '\0');
    // Offset 0x3C holds the PE header offset, 0x80, and the byte at 0x80 + 6 holds the section
    // count, 2. Sections start 248 bytes after the PE header and are 40 bytes each.
    image[0] = 'M';
    image[1] = 'Z';
    image[0x3C] = '\x80';
    image[0x80 + 6] = 2;
    size_t last = 0x80 + 248 + 40;
    // Offsets 16 and 20 of a section record hold its raw size and raw position, low byte first.
    // The bytes 00 01 give 0x100 and 00 02 give 0x200, so the image ends at 0x200 + 0x100 = 0x300.
    image[last + 16 + 1] = 0x01; // size of raw data 0x100
    image[last + 20 + 1] = 0x02; // pointer to raw data 0x200
    const std::string container = std::string("fMix\x01\x00\x00\x0B\x00\x00\x00", 11);
    std::string lowerM = image;
    lowerM[0] = 'm';
    std::string beyond = image;
    // A raw position of 0x300 plus 0x100 bytes would end at 0x400, past the file.
    beyond[last + 20 + 1] = 0x03; // the last section would end past the file

    struct Case {
        const char* what;
        std::string bytes;
        bool found;
        std::string attachment;
    } cases[] = {
        {"container after the image", image + container, true, container},
        {"lower-case m", lowerM + container, true, container},
        {"copy starts at the image end, not at the first f", image + "xyf" + container, true,
         "xyf" + container},
        {"nothing after the image", image, false, ""},
        {"no f after the image", image + "xyz", false, ""},
        {"not an image", "X" + image.substr(1) + container, false, ""},
        {"section past the end", beyond + container, false, ""},
        {"header cut short", "MZ", false, ""},
        {"ELF header cut short", ReadBytes(kRuntime).substr(0, 100) + container, false, ""},
    };
    for (const Case& c : cases) {
        // Every case overwrites the same file, and a case that is not found must leave the
        // attachment empty.
        WriteBytes(dir_ / "image", c.bytes);
        TMemoryStream attachment;
        EXPECT_EQ(LocateAttachment(path("image"), attachment), c.found) << c.what;
        EXPECT_EQ(attachment.data, c.attachment) << c.what;
    }
}
