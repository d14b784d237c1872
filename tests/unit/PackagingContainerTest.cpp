// The packed-file container: the exact bytes the writer produces, what the
// reader finds in them, and containers that are damaged. Each test works in a
// private folder made with mkdtemp.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/HostFailure.h"
#include "engine/Zelmont.h"
#include "packaging/FileMix.h"
#include "platform/Encoding.h"
#include "tests/unit/TestSupport.h"

using namespace velloc;
using namespace velloc::test;
namespace fs = std::filesystem;

namespace {

// Little-endian encoding, where byte i holds bits 8i to 8i+7; for example 279 (0x117) becomes 17
// 01 00 00. The tests use it for the header's length field and for each record's offset and size.
std::string le32(uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

// One directory record as the format lays it out.
std::string record(const std::string& name, uint32_t offset, uint32_t size, uint8_t flag) {
    // The name is padded with zeros or cut to 256 bytes, then followed by offset, size and flag,
    // so each record is 256+4+4+1 = 265 bytes. That is the stride behind the 11 + n*265 positions
    // used below.
    std::string r = name;
    r.resize(256, '\0');
    return r + le32(offset) + le32(size) + static_cast<char>(flag);
}

// Every test gets a fresh folder that TearDown removes along with its contents, so names such as
// "c.fmx" can be reused from test to test without clashing.
class ContainerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "velloc-fmix-XXXXXX").string();
        // mkdtemp fills in the XXXXXX inside pattern's own buffer and returns null on failure. The
        // ASSERT then stops the test before dir_ is used.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Writes the bytes into the folder and returns the full path, ready to pass to AddEntry or to
    // a reader.
    std::string file(const std::string& name, const std::string& bytes) {
        WriteBytes(dir_ / name, bytes);
        return (dir_ / name).string();
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

} // namespace

// The header is the four magic bytes, the byte 0x01, two bytes of entry count (here zero), and a
// 32-bit length equal to the whole file, here 11.
TEST_F(ContainerTest, WithoutEntriesItIsTheElevenByteHeader) {
    TFileMixWriter writer;
    ASSERT_TRUE(writer.SaveContainer(path("empty.fmx")));
    EXPECT_EQ(ReadBytes(path("empty.fmx")), std::string("fMix\x01\x00\x00\x0B\x00\x00\x00", 11));
    TFileMixReader reader(path("empty.fmx"));
    EXPECT_EQ(reader.EntryCount(), 0u);
    TMemoryStream out;
    EXPECT_FALSE(reader.Extract("Velloc.cvl", out));
}

// Tracing the layout: 11 header bytes plus one 265-byte record give 276, the data offset stored in
// the record. Adding the 3 data bytes gives 279, the length in the header. The name is stored
// upper-cased, and AddEntry returns the entry's index.
TEST_F(ContainerTest, OnePlainEntryIsHeaderRecordAndDataIn279Bytes) {
    std::string source = file("a.txt", "xyz");
    TFileMixWriter writer;
    EXPECT_EQ(writer.AddEntry(source, "a.txt", 0), 0u);
    ASSERT_TRUE(writer.SaveContainer(path("one.fmx")));
    std::string expected =
        std::string("fMix\x01\x01\x00", 7) + le32(279) + record("A.TXT", 276, 3, 0) + "xyz";
    EXPECT_EQ(ReadBytes(path("one.fmx")), expected);
}

TEST_F(ContainerTest, EnciphersFlaggedEntriesAndFindsNamesWithoutRegardToAsciiCase) {
    std::string program = "hed:1\r\nujp:close\r\n";
    std::string data = "plain bytes";
    TFileMixWriter writer;
    writer.AddEntry(file("p.cvl", program), "Velloc.cvl", 1);
    EXPECT_EQ(writer.AddEntry(file("d.bin", data), "Data.bin", 0), 1u);
    ASSERT_TRUE(writer.SaveContainer(path("c.fmx")));

    std::string bytes = ReadBytes(path("c.fmx"));
    // Enciphering keeps the length, so the file is the header, two records and both payloads, byte
    // for byte.
    ASSERT_EQ(bytes.size(), 11u + 2 * 265 + program.size() + data.size());
    EXPECT_EQ(bytes.substr(11, 11), std::string("VELLOC.CVL\0", 11));
    // The flag byte sits at offset 264 within the record, after the 256-byte name and the two
    // 32-bit fields.
    EXPECT_EQ(static_cast<uint8_t>(bytes[11 + 264]), 1);
    TMemoryStream stored;
    stored.data = program;
    // CipherStream restarts from the seed on every call, so enciphering the program here gives the
    // same bytes the writer stored.
    CipherStream(stored);
    // 541 = 11 + 2*265, where the first entry's data begins.
    EXPECT_EQ(bytes.substr(541, program.size()), stored.data);
    EXPECT_EQ(bytes.substr(541 + program.size()), data);

    TFileMixReader reader(path("c.fmx"));
    TMemoryStream out;
    ASSERT_TRUE(reader.Extract("velloc.cvl", out));
    EXPECT_EQ(out.data, program);
    EXPECT_EQ(out.position, program.size());
    ASSERT_TRUE(reader.Extract("DATA.BIN", out));
    EXPECT_EQ(out.data, data);
    // A failed lookup leaves the output stream empty rather than holding the previous extraction.
    EXPECT_FALSE(reader.Extract("missing", out));
    EXPECT_TRUE(out.data.empty());
}

// Four records are written, but "same" and "SAME" upper-case to the same name, so the reader
// counts three entries and keeps the later one.
TEST_F(ContainerTest, LaterRecordsOfOneNameWinEmptyEntriesExtractEmptyAndLongNamesAreCut) {
    std::string longName(300, 'n');
    TFileMixWriter writer;
    writer.AddEntry(file("1", "first"), "same", 1);
    writer.AddEntry(file("2", "second"), "SAME", 1);
    writer.AddEntry(file("3", ""), "empty.txt", 1);
    writer.AddEntry(file("4", "long"), longName, 0);
    ASSERT_TRUE(writer.SaveContainer(path("c.fmx")));
    std::string bytes = ReadBytes(path("c.fmx"));
    // The fourth record holds the 300-character name cut to 255 upper-cased bytes, followed by its
    // terminating zero.
    EXPECT_EQ(bytes.substr(11 + 3 * 265, 256), std::string(255, 'N') + '\0');

    TFileMixReader reader(path("c.fmx"));
    EXPECT_EQ(reader.EntryCount(), 3u);
    TMemoryStream out;
    ASSERT_TRUE(reader.Extract("Same", out));
    EXPECT_EQ(out.data, "second");
    ASSERT_TRUE(reader.Extract("empty.txt", out));
    EXPECT_TRUE(out.data.empty());
    // The target starts out holding "old", so a size of zero shows that extracting an empty entry
    // truncates the file.
    WriteBytes(path("target"), "old");
    ASSERT_TRUE(reader.ExtractToFile("EMPTY.TXT", path("target")));
    EXPECT_EQ(fs::file_size(path("target")), 0u);
    // The full 300-character name no longer matches the stored name; only its first 255 characters
    // do.
    EXPECT_FALSE(reader.Extract(longName, out));
    ASSERT_TRUE(reader.Extract(longName.substr(0, 255), out));
    EXPECT_EQ(out.data, "long");
    EXPECT_FALSE(reader.ExtractToFile("nothing", path("never")));
    EXPECT_FALSE(fs::exists(path("never")));
}

// The missing source is only noticed when the container is saved. A target whose folder does not
// exist also fails.
TEST_F(ContainerTest, WriterReportsAMissingSourceOrAnUnwritableTarget) {
    TFileMixWriter missing;
    missing.AddEntry(path("no-such-file"), "x", 1);
    EXPECT_FALSE(missing.SaveContainer(path("c.fmx")));
    TFileMixWriter fine;
    EXPECT_FALSE(fine.SaveContainer(path("no-such-folder/c.fmx")));
}

// Each case damages the good container in one way, for example by putting the count at 2 with room
// for only one record, or by leaving the data one byte short of 276+3. The size 0xFFFFFFFF plus
// the offset 276 would wrap a 32-bit sum to 275, so that case checks the bound still holds. Every
// case must throw the same format error naming the file.
TEST_F(ContainerTest, DamagedContainersAreReadErrorsNamingTheFile) {
    const std::string good =
        std::string("fMix\x01\x01\x00", 7) + le32(279) + record("A.TXT", 276, 3, 0) + "xyz";
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"wrong magic", "fmix" + good.substr(4)},
        {"empty file", ""},
        {"header cut short", good.substr(0, 10)},
        {"directory cut short", good.substr(0, 11 + 200)},
        {"count larger than the directory", std::string("fMix\x01\x02\x00", 7) + good.substr(7)},
        {"data past the end", good.substr(0, 278)},
        {"offset past the end", good.substr(0, 11 + 256) + le32(5000) + good.substr(11 + 260)},
        {"size past the end", good.substr(0, 11 + 260) + le32(0xFFFFFFFFu) + good.substr(11 + 264)},
        {"name without its zero", std::string("fMix\x01\x01\x00", 7) + le32(279) + std::string(256, 'A') +
                                      le32(276) + le32(3) + '\0' + "xyz"},
    };
    for (const Case& c : cases) {
        std::string name = file("damaged.fmx", c.bytes);
        try {
            TFileMixReader reader(name);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const HostFailure& failure) {
            // The expected text is built through FormatMessage with the damaged file's path, so
            // the message and the name are checked together.
            EXPECT_EQ(failure.what(),
                      FormatMessage(SJIS("\"%s\"は、TFileMixHeaderでは形式が違うため読めません。"), {name}))
                << c.what;
        }
    }
    // The undamaged original reads.
    TFileMixReader reader(file("good.fmx", good));
    TMemoryStream out;
    ASSERT_TRUE(reader.Extract("a.txt", out));
    EXPECT_EQ(out.data, "xyz");
}

TEST_F(ContainerTest, AFileThatCannotBeOpenedIsAnOpenError) {
    // A path that does not exist throws from the constructor instead of yielding an empty reader.
    EXPECT_THROW(TFileMixReader reader(path("absent.fmx")), HostFailure);
}
