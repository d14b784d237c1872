// File commands that change the file system: each test works in a private
// folder made with mkdtemp and removes it at the end. deletefile's trash is
// redirected with XDG_DATA_HOME into that folder, so the user's trash is never
// touched; packed files are looked up through a filled extracted-files list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/CallContext.h"
#include "engine/HostFailure.h"
#include "engine/Zelmont.h"
#include "platform/Encoding.h"
#include "platform/Trash.h"
#include "tests/unit/TestSupport.h"

using namespace velloc;
using namespace velloc::test;
namespace fs = std::filesystem;

namespace {

// Points the extracted-files lookup at folder: through the interpreter's own
// extraction folder where it keeps one, else through TMPDIR.
void UseExtractionFolder(TZelSystem& system, const std::string& folder) {
    // The folder is stored with a trailing "/", so a file name can be appended directly. The error
    // expected at the end of the packed-files test reads "<folder>/TEMP.tmp".
    system.extracted.directory = folder + "/";
    // This overwrites the caller's TMPDIR. TearDown puts back the value saved in SetUp.
    setenv("TMPDIR", folder.c_str(), 1);
}

class FileCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so after the call pattern holds the name of the
        // folder it made.
        char pattern[] = "/tmp/velloc-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        savedDirectory = fs::current_path();
        // Relative names in every test are resolved against root. The old directory is saved first
        // so TearDown can return to it.
        fs::current_path(root);
        for (const char* name : {"XDG_DATA_HOME", "TMPDIR"}) {
            const char* value = std::getenv(name);
            // An unset variable is saved as nullopt, so TearDown can unset it instead of setting
            // it to an empty string.
            saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
        }
        // This puts the trash under root/data. The delete test checks that TrashDirectory() is
        // root/data/Trash.
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        // The interpreter is created after the environment is changed. The one-line program only
        // provides the frame and system the command bodies need.
        interpreter = std::make_unique<TZelmont>(std::vector<std::string>{"hed:1"}, profile);
    }
    void TearDown() override {
        // The interpreter goes first, before the working directory and environment it was created
        // under are restored.
        interpreter.reset();
        fs::current_path(savedDirectory);
        for (auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        std::error_code ec;
        // Owner rights are given back to "locked" so remove_all can enter and delete it. The
        // error_code overloads do not throw when the folder was never made.
        fs::permissions(root / "locked", fs::perms::owner_all, ec);
        fs::remove_all(root, ec);
    }

    // Calls a body with Shift-JIS arguments given left to right.
    std::string call(const char* command, std::vector<std::string> args) {
        // An unknown name gives a null body. The expectation fails and the call returns an empty
        // string without running anything.
        CommandBody body = interpreter->commands().Find(command).body;
        EXPECT_NE(body, nullptr) << command;
        if (!body) return {};
        TZelBase& frame = interpreter->frame();
        // The result is cleared so a value left by an earlier call cannot be returned as this
        // call's result.
        frame.result.clear();
        // Arguments are appended from last to first. The emptiness check after the call shows the
        // body took every one of them.
        for (auto it = args.rbegin(); it != args.rend(); ++it) frame.mainStack.append(Value(*it));
        CallContext context{*interpreter, frame, interpreter->system(), command};
        body(context);
        EXPECT_TRUE(frame.mainStack.empty());
        return frame.result.str();
    }

    fs::path root;
    fs::path savedDirectory;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    CapturingProfile profile;
    std::unique_ptr<TZelmont> interpreter;
};

} // namespace

TEST_F(FileCommands, SaveThenLoadKeepsEveryByte) {
    // The length-taking constructor keeps the NUL. The text mixes LF, CR LF, Shift-JIS pairs and a
    // lone 0xFF, and load must return all 12 bytes unchanged.
    const std::string text = std::string("a\0b\nc\r\n", 7) + "\x95\x5C\x83\x65\xFF";
    call("save", {text, "data.bin"});
    EXPECT_EQ(ReadBytes(root / "data.bin"), text);
    EXPECT_EQ(call("load", {"data.bin"}), text);
    // Saving an empty string cuts the file to zero bytes, so load returns "".
    call("save", {"", "data.bin"}); // truncated
    EXPECT_EQ(call("load", {"data.bin"}), "");
    EXPECT_TRUE(profile.errors.empty());
}

TEST_F(FileCommands, NamesAreConvertedAndBothSeparatorsWork) {
    const std::string folder = Utf8ToCp932("表示"); // trail byte 0x5C
    const std::string file = Utf8ToCp932("データ.txt");
    // Backslash and slash are both used as separators. The 0x5C inside the folder name must not
    // split it, since the checks find the folder whole as "表示".
    call("makedir", {folder + "\\sub/deeper"});
    EXPECT_TRUE(fs::is_directory(root / "表示" / "sub" / "deeper"));
    call("save", {"x", folder + "\\sub\\" + file});
    EXPECT_EQ(ReadBytes(root / "表示" / "sub" / "データ.txt"), "x");
    EXPECT_EQ(call("load", {folder + "/sub/" + file}), "x");
    EXPECT_EQ(call("isfile", {folder + "\\sub\\" + file}), "1");
    EXPECT_EQ(call("isdirectory", {folder}), "1");
    EXPECT_TRUE(profile.errors.empty());
}

TEST_F(FileCommands, PathTests) {
    fs::create_directory(root / "dir");
    WriteBytes(root / "file.txt", "x");
    struct Case {
        const char* path;
        const char* exists;
        const char* isDirectory;
        const char* isFile;
    } cases[] = {
        {"dir", "1", "1", "0"},
        {"file.txt", "1", "0", "1"},
        {"missing", "0", "0", "0"},
        {"", "0", "0", "0"},
    };
    // The empty path takes the "missing" row: all three tests answer "0".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(call("exists", {c.path}), c.exists);
        EXPECT_EQ(call("isdirectory", {c.path}), c.isDirectory);
        EXPECT_EQ(call("isfile", {c.path}), c.isFile);
    }
}

TEST_F(FileCommands, LoadOfMissingFileOrFolderReportsTheName) {
    fs::create_directory(root / "dir");
    for (const char* name : {"missing.txt", "dir"}) {
        profile.errors.clear();
        EXPECT_EQ(call("load", {name}), "");
        ASSERT_EQ(profile.errors.size(), 1u);
        // A missing file and a folder both produce exactly one error, and that error carries the
        // name as passed.
        EXPECT_EQ(profile.errors[0], Utf8ToCp932(std::string("ファイル`") + name + "`は開けません。`Load`"));
    }
}

TEST_F(FileCommands, SaveThatCannotCreateTheFileIsAHostFailure) {
    // A save that cannot create its file throws HostFailure instead of adding a script error.
    // Saving onto a folder also leaves the folder in place.
    EXPECT_THROW(call("save", {"x", "no-such-folder/out.txt"}), HostFailure);
    fs::create_directory(root / "dir");
    EXPECT_THROW(call("save", {"x", "dir"}), HostFailure);
    EXPECT_TRUE(fs::is_directory(root / "dir"));
    EXPECT_TRUE(profile.errors.empty());
}

TEST_F(FileCommands, UnreadableAndUnwritableFilesAreHostFailures) {
    RunUnprivileged(root, [&] {
        WriteBytes(root / "secret.txt", "x");
        // With no permission bits the owner cannot read the file, so load must throw.
        fs::permissions(root / "secret.txt", fs::perms::none);
        EXPECT_THROW(call("load", {"secret.txt"}), HostFailure);
        fs::create_directory(root / "locked");
        // Read and execute without write: the folder can be entered but no file can be created in
        // it.
        fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_THROW(call("save", {"x", "locked/out.txt"}), HostFailure);
        EXPECT_FALSE(fs::exists(root / "locked" / "out.txt"));
        EXPECT_TRUE(profile.errors.empty());
    });
}

TEST_F(FileCommands, CopyFileNeverReplacesTheDestination) {
    WriteBytes(root / "a.txt", "first");
    WriteBytes(root / "b.txt", "second");
    // a.txt is given owner_exec so the check on c.txt shows the copy carries that permission bit.
    fs::permissions(root / "a.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec);
    // An existing destination makes copyfile return "0" and leaves its bytes as they were.
    EXPECT_EQ(call("copyfile", {"a.txt", "b.txt"}), "0");
    EXPECT_EQ(ReadBytes(root / "b.txt"), "second");
    EXPECT_EQ(call("copyfile", {"a.txt", "c.txt"}), "1");
    EXPECT_EQ(ReadBytes(root / "c.txt"), "first");
    EXPECT_EQ(fs::status(root / "c.txt").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    EXPECT_EQ(ReadBytes(root / "a.txt"), "first");
    EXPECT_EQ(call("copyfile", {"missing.txt", "d.txt"}), "0");
    EXPECT_FALSE(fs::exists(root / "d.txt"));
    fs::create_directory(root / "dir");
    EXPECT_EQ(call("copyfile", {"dir", "dir2"}), "0");
    // Copying a file onto itself counts as an existing destination and leaves a.txt intact.
    EXPECT_EQ(call("copyfile", {"a.txt", "a.txt"}), "0");
    EXPECT_EQ(ReadBytes(root / "a.txt"), "first");
}

TEST_F(FileCommands, MoveFileRenamesButNeverReplaces) {
    WriteBytes(root / "a.txt", "first");
    WriteBytes(root / "b.txt", "second");
    // Like copyfile, an existing destination gives "0", and both files keep their contents.
    EXPECT_EQ(call("movefile", {"a.txt", "b.txt"}), "0");
    EXPECT_EQ(ReadBytes(root / "a.txt"), "first");
    EXPECT_EQ(ReadBytes(root / "b.txt"), "second");
    EXPECT_EQ(call("movefile", {"a.txt", "c.txt"}), "1");
    EXPECT_FALSE(fs::exists(root / "a.txt"));
    EXPECT_EQ(ReadBytes(root / "c.txt"), "first");
    fs::create_directory(root / "dir");
    // Unlike copyfile, movefile accepts a folder as the source.
    EXPECT_EQ(call("movefile", {"dir", "dir2"}), "1");
    EXPECT_TRUE(fs::is_directory(root / "dir2"));
    EXPECT_EQ(call("movefile", {"missing", "x"}), "0");
}

TEST_F(FileCommands, MakeDirCreatesParentsAndReportsFailureOnce) {
    call("makedir", {"a\\b\\c"});
    EXPECT_TRUE(fs::is_directory(root / "a" / "b" / "c"));
    call("makedir", {"a\\b\\c"}); // already there: no error
    EXPECT_TRUE(profile.errors.empty());
    WriteBytes(root / "file", "x");
    // An existing file, a path under that file, and an empty path each add exactly one "folder
    // could not be made" error.
    for (const char* path : {"file", "file\\sub", ""}) {
        profile.errors.clear();
        call("makedir", {path});
        ASSERT_EQ(profile.errors.size(), 1u) << path;
        EXPECT_EQ(profile.errors[0], Utf8ToCp932(std::string("フォルダ`") + path + "`の作成に失敗。"));
    }
}

TEST_F(FileCommands, DeleteFileMovesToTheTrashWithItsRecord) {
    const fs::path trash = root / "data" / "Trash";
    EXPECT_EQ(TrashDirectory(), trash.string());
    fs::create_directory(root / "my dir");
    WriteBytes(root / "my dir" / "report.txt", "one");
    EXPECT_EQ(call("deletefile", {"my dir\\report.txt"}), "1");
    EXPECT_FALSE(fs::exists(root / "my dir" / "report.txt"));
    EXPECT_EQ(ReadBytes(trash / "files" / "report.txt"), "one");
    std::string info = ReadBytes(trash / "info" / "report.txt.trashinfo");
    // "[Trash Info]" is 12 characters plus the newline, which makes 13.
    EXPECT_EQ(info.substr(0, 13), "[Trash Info]\n");
    // The record holds the absolute path, with the space in "my dir" written as %20.
    EXPECT_NE(info.find("\nPath=" + root.string() + "/my%20dir/report.txt\n"), std::string::npos) << info;
    size_t date = info.find("\nDeletionDate=");
    ASSERT_NE(date, std::string::npos);
    // The stamp starts 14 characters past the match: "\n" plus "DeletionDate=". In a stamp shaped
    // like YYYY-MM-DDTHH:MM:SS, index 4 is '-', 10 is 'T' and 13 is ':'.
    std::string stamp = info.substr(date + 14, 19);
    EXPECT_EQ(stamp.size(), 19u);
    EXPECT_EQ(stamp[4], '-');
    EXPECT_EQ(stamp[10], 'T');
    EXPECT_EQ(stamp[13], ':');

    // The same name again gets a name of its own; the first stays.
    WriteBytes(root / "report.txt", "two");
    EXPECT_EQ(call("deletefile", {"report.txt"}), "1");
    EXPECT_EQ(ReadBytes(trash / "files" / "report.txt"), "one");
    // The second report.txt gets its number before the extension, and its record is named to
    // match.
    EXPECT_EQ(ReadBytes(trash / "files" / "report.2.txt"), "two");
    EXPECT_TRUE(fs::exists(trash / "info" / "report.2.txt.trashinfo"));

    // A folder goes with its contents; a missing path is "0" and leaves no record.
    EXPECT_EQ(call("deletefile", {"my dir"}), "1");
    EXPECT_FALSE(fs::exists(root / "my dir"));
    EXPECT_TRUE(fs::is_directory(trash / "files" / "my dir"));
    EXPECT_EQ(call("deletefile", {"missing.txt"}), "0");
    EXPECT_FALSE(fs::exists(trash / "info" / "missing.txt.trashinfo"));
    // An empty path is treated like a missing one.
    EXPECT_EQ(call("deletefile", {""}), "0");
}

TEST_F(FileCommands, TrashNamesAreEncodedInTheRecord) {
    // The name is passed in CP932 while the file on disk has the UTF-8 name. The record
    // percent-encodes those UTF-8 bytes, the space as %20 and "%" as %25.
    const std::string name = Utf8ToCp932("日本 語%.txt");
    WriteBytes(root / "日本 語%.txt", "x");
    EXPECT_EQ(call("deletefile", {name}), "1");
    std::string info = ReadBytes(root / "data" / "Trash" / "info" / "日本 語%.txt.trashinfo");
    EXPECT_NE(info.find("/%E6%97%A5%E6%9C%AC%20%E8%AA%9E%25.txt\n"), std::string::npos) << info;
}

TEST_F(FileCommands, PackedFilesAreReadFromTheExtractionFolder) {
    fs::create_directory(root / "extracted");
    UseExtractionFolder(interpreter->system(), (root / "extracted").string());
    WriteBytes(root / "extracted" / "data.txt", "packed"); // extraction writes lower-case names
    WriteBytes(root / "other.txt", "local");
    // The listed names differ in letter case from both the file on disk and the names asked for.
    interpreter->system().extracted.names = {"Data.TXT", "TEMP.tmp"};
    // In the list (any letter case): the extracted copy, with no data.txt here.
    EXPECT_EQ(call("load", {"DATA.txt"}), "packed");
    // copyfile also reads its source through the list, so the copy gets "packed".
    EXPECT_EQ(call("copyfile", {"data.txt", "copy.txt"}), "1");
    EXPECT_EQ(ReadBytes(root / "copy.txt"), "packed");
    // Not in the list: the current folder.
    EXPECT_EQ(call("load", {"other.txt"}), "local");
    // movefile does not consult the list.
    EXPECT_EQ(call("movefile", {"data.txt", "moved.txt"}), "0");
    EXPECT_TRUE(profile.errors.empty());
    // A listed name whose copy is missing names the extraction folder.
    call("load", {"TEMP.tmp"});
    ASSERT_EQ(profile.errors.size(), 1u);
    // The path in the message is the extraction folder followed by the name, not a path in the
    // current folder.
    EXPECT_EQ(profile.errors[0],
              Utf8ToCp932("ファイル`" + (root / "extracted").string() + "/TEMP.tmp`は開けません。`Load`"));
}
