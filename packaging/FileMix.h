// The packed-file container ("fMix"): named byte streams, each stored as is or
// enciphered with the container key, in one file. Layout, little-endian:
//
//   header     11 bytes   "fMix", version 1, entry count (16 bits),
//                         container size (32 bits, the whole file)
//   directory  265 bytes per entry: name (256 bytes, upper-cased, zero
//                         padded, at most 255 used), data offset (32 bits),
//                         stored size (32 bits), cipher flag (1 = enciphered)
//   data       every entry's stored bytes in directory order, no gaps
//
// A stand-alone program is the runtime's own file with a container appended;
// LocateAttachment finds it after the end of the executable image.
//
// Paths here are operating-system paths (UTF-8, "/"); entry names are bytes
// (Shift-JIS) and compared after the byte-wise ASCII upper-casing of UpperName.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/CommandRegistry.h"
#include "packaging/CipherUnit.h"

namespace velloc {

inline constexpr size_t kFileMixHeaderSize = 11;
inline constexpr size_t kFileMixRecordSize = 265;
inline constexpr size_t kFileMixNameField = 256;

// "a" to "z" become "A" to "Z", byte by byte (trail bytes included); every
// other byte stays.
std::string UpperName(std::string_view name);

class TFileMixWriter {
  public:
    // Remembers an entry; nothing is read yet. Returns its 0-based position.
    size_t AddEntry(const std::string& sourcePath, const std::string& entryName, uint8_t cipherFlag);
    // Writes every pending entry into a new container at targetPath (replacing
    // any file there). False when a source cannot be read, the target cannot be
    // written, or the container would not fit the format's 16- and 32-bit fields.
    bool SaveContainer(const std::string& targetPath) const;

  private:
    struct PendingEntry {
        std::string sourcePath;
        std::string name;
        uint8_t cipherFlag;
    };
    std::vector<PendingEntry> pending_;
};

class TFileMixReader {
  public:
    // Opens the container and reads its directory. Throws HostFailure when the
    // file cannot be opened, and with the "TFileMixHeader" message when it is
    // not a whole container: wrong magic, header or directory cut short, a
    // name field without its terminating zero, or an entry reaching past the
    // end of the file.
    explicit TFileMixReader(const std::string& containerPath);
    ~TFileMixReader();
    TFileMixReader(const TFileMixReader&) = delete;
    TFileMixReader& operator=(const TFileMixReader&) = delete;

    // The entry's plain bytes as the destination's whole content, position at
    // the end. False for an unknown name or a failed read (destination emptied).
    bool Extract(std::string_view name, TMemoryStream& destination);
    // Extract, then write the bytes to targetPath (created or replaced). False
    // when the entry is unknown or unreadable or the file cannot be written;
    // nothing is written for an unknown entry.
    bool ExtractToFile(std::string_view name, const std::string& targetPath);
    size_t EntryCount() const { return index_.Count(); }

  private:
    [[noreturn]] void failFormat();

    std::string path_;
    int fd_ = -1; // kept open until the reader is destroyed
    uint64_t fileSize_ = 0;
    THash index_; // name -> data offset (data1), stored size (data2), flag
};

// Copies the container appended to an executable image (ELF or Windows "MZ")
// into destination, position 0. False when the file is not such an image or
// nothing that could be a container ("f" first) follows the image's end.
bool LocateAttachment(const std::string& executablePath, TMemoryStream& destination);
// Where the image of an executable ends (the first byte an attachment would
// occupy); false when the file is not an image this locator understands.
bool ExecutableImageEnd(const std::string& executablePath, uint64_t& end);

} // namespace velloc
