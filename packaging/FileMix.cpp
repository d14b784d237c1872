/*
 * Reads and writes the container format, with all integers little-endian. The file starts with a
 * header holding the magic, a byte 1, a 16-bit entry count and a 32-bit total size. Next comes one
 * fixed-size directory record per entry, then the entry bytes back to back. TFileMixWriter
 * collects entries and writes everything in one SaveContainer call. TFileMixReader checks the
 * header and directory when it is constructed and serves entries by upper-cased name. The image
 * parsers find where an ELF or Windows executable ends, which is where LocateAttachment expects an
 * appended container to begin.
 */
#include "packaging/FileMix.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/HostFailure.h"
#include "engine/Zelmont.h"
#include "platform/Encoding.h"

namespace velloc {

namespace {

constexpr char kMagic[4] = {'f', 'M', 'i', 'x'};
constexpr uint64_t kMax32 = 0xFFFFFFFFu;

class FdGuard {
  public:
    explicit FdGuard(int fd) : fd_(fd) {}
    // Closes the descriptor on every early return of the helpers below.
    ~FdGuard() {
        if (fd_ >= 0) close(fd_);
    }
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    int get() const { return fd_; }
    // Closes now and tells whether the close succeeded.
    bool finish() {
        int fd = fd_;
        fd_ = -1;
        return close(fd) == 0;
    }

  private:
    int fd_;
};

bool readAt(int fd, uint64_t offset, void* buffer, size_t size) {
    char* out = static_cast<char*>(buffer);
    while (size > 0) {
        ssize_t n = pread(fd, out, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        // End of file before size bytes counts as failure, so a short file never yields a partly
        // filled buffer reported as success.
        if (n <= 0) return false;
        out += n;
        offset += static_cast<uint64_t>(n);
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool writeAt(int fd, uint64_t offset, std::string_view bytes) {
    const char* in = bytes.data();
    size_t size = bytes.size();
    while (size > 0) {
        ssize_t n = pwrite(fd, in, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        in += n;
        offset += static_cast<uint64_t>(n);
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool readWholeOsFile(const std::string& path, std::string& out) {
    FdGuard fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return false;
    struct stat st;
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    out.clear();
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buffer, static_cast<size_t>(n));
    }
}

bool writeWholeOsFile(const std::string& path, std::string_view bytes) {
    FdGuard fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0) return false;
    bool ok = writeAt(fd.get(), 0, bytes);
    return fd.finish() && ok;
}

// Bytes go out little-endian: put16 of 0x1234 appends 0x34 then 0x12, and put32 writes the low
// half before the high half.
void put16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Little- or big-endian unsigned integer of 1 to 8 bytes.
uint64_t getInt(const uint8_t* p, size_t width, bool bigEndian = false) {
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i) {
        // For little-endian the last byte is taken first, so bytes 34 12 with width 2 give 0x1234.
        // Big-endian reads the bytes in order.
        size_t at = bigEndian ? i : width - 1 - i;
        v = (v << 8) | p[at];
    }
    return v;
}

// The header is laid out as four magic bytes, a byte 1, the count in 16 bits and the container
// size in 32 bits. The reader reads the count from byte 5.
std::string header(size_t count, uint32_t containerSize) {
    std::string out(kMagic, sizeof kMagic);
    out.push_back(1);
    put16(out, static_cast<uint32_t>(count));
    put32(out, containerSize);
    return out;
}

// --- executable images --------------------------------------------------

// A table of count records of entrySize bytes at offset, wholly inside the file.
bool readTable(int fd, uint64_t fileSize, uint64_t offset, uint64_t count, uint64_t entrySize,
               std::vector<uint8_t>& table) {
    // Divides instead of multiplying, so a huge count cannot overflow. Callers check entrySize
    // against a minimum first, so the divisor is never zero. Example: a 1000-byte file with offset
    // 900 and entrySize 64 allows at most one record.
    if (offset > fileSize || count > (fileSize - offset) / entrySize) return false;
    table.resize(static_cast<size_t>(count * entrySize));
    return table.empty() || readAt(fd, offset, table.data(), table.size());
}

// The end of an ELF image: the furthest of the header, the section header
// table, every section that occupies file bytes, the program header table and
// every segment's file bytes. Anything inconsistent with the file's size means
// the image is not understood.
bool elfImageEnd(int fd, uint64_t fileSize, const uint8_t* h, size_t headerBytes, uint64_t& end) {
    // h[4] is the ELF class byte (1 for 32-bit, 2 for 64-bit) and h[5] the data encoding (1
    // little-, 2 big-endian). Any other value means the image is not understood.
    bool is64 = h[4] == 2;
    if ((h[4] != 1 && h[4] != 2) || (h[5] != 1 && h[5] != 2)) return false;
    bool big = h[5] == 2;
    if (headerBytes < (is64 ? 64u : 52u)) return false;
    auto get = [&](const uint8_t* p, size_t at, size_t width) { return getInt(p + at, width, big); };
    uint64_t phoff = is64 ? get(h, 0x20, 8) : get(h, 0x1C, 4);
    uint64_t shoff = is64 ? get(h, 0x28, 8) : get(h, 0x20, 4);
    size_t base = is64 ? 0x34 : 0x28;
    uint64_t ehsize = get(h, base, 2);
    uint64_t phentsize = get(h, base + 2, 2), phnum = get(h, base + 4, 2);
    uint64_t shentsize = get(h, base + 6, 2), shnum = get(h, base + 8, 2);
    end = std::max<uint64_t>(ehsize, is64 ? 64 : 52);

    std::vector<uint8_t> table;
    if (shoff != 0) {
        if (shentsize < (is64 ? 64u : 40u)) return false;
        if (shnum == 0) {
            // More sections than the 16-bit field holds: section 0's size has the count.
            if (!readTable(fd, fileSize, shoff, 1, shentsize, table)) return false;
            shnum = is64 ? get(table.data(), 0x20, 8) : get(table.data(), 0x14, 4);
        }
        if (!readTable(fd, fileSize, shoff, shnum, shentsize, table)) return false;
        // This product cannot overflow, because readTable has just checked that the table lies
        // within the file.
        end = std::max(end, shoff + shnum * shentsize);
        for (uint64_t i = 0; i < shnum; ++i) {
            const uint8_t* s = table.data() + i * shentsize;
            // Sections of type 8 (no bits, such as .bss) take no file bytes and are skipped.
            constexpr uint64_t kNoBits = 8;
            if (get(s, 4, 4) == kNoBits) continue;
            uint64_t offset = is64 ? get(s, 0x18, 8) : get(s, 0x10, 4);
            uint64_t size = is64 ? get(s, 0x20, 8) : get(s, 0x14, 4);
            if (size == 0) continue;
            // A section reaching past the file means the file is not a whole image, so the end
            // counts as unknown rather than being clipped.
            if (offset > fileSize || size > fileSize - offset) return false;
            end = std::max(end, offset + size);
        }
    }
    if (phoff != 0 && phnum != 0) {
        if (phentsize < (is64 ? 56u : 32u)) return false;
        if (!readTable(fd, fileSize, phoff, phnum, phentsize, table)) return false;
        end = std::max(end, phoff + phnum * phentsize);
        for (uint64_t i = 0; i < phnum; ++i) {
            const uint8_t* p = table.data() + i * phentsize;
            uint64_t offset = is64 ? get(p, 0x08, 8) : get(p, 0x04, 4);
            uint64_t size = is64 ? get(p, 0x20, 8) : get(p, 0x10, 4);
            if (size == 0) continue;
            if (offset > fileSize || size > fileSize - offset) return false;
            end = std::max(end, offset + size);
        }
    }
    return end <= fileSize;
}

// The end of a Windows image: the raw data of the last section record, which
// is taken to follow a PE header of the classic 32-bit shape (signature, file
// header, 224-byte optional header). Only the low 16 bits of the header
// offset and the low byte of the section count are used.
bool mzImageEnd(int fd, uint64_t fileSize, uint64_t& end) {
    uint8_t b[4];
    if (!readAt(fd, 60, b, 2)) return false;
    // The PE header offset is the little-endian 16-bit value at byte 60 of the DOS header.
    uint64_t peHeader = getInt(b, 2);
    if (!readAt(fd, peHeader + 6, b, 1)) return false;
    uint64_t sections = b[0];
    if (sections == 0) return false;
    // Skipping 248 bytes passes the PE signature, the file header and the optional header, and
    // each section record is 40 bytes. Example: a header at 0x80 with 3 sections puts the last
    // record at 0x80 + 248 + 80 = 0x1C8.
    uint64_t record = peHeader + 248 + 40 * (sections - 1);
    uint8_t raw[8];
    if (!readAt(fd, record + 16, raw, 8)) return false;
    // In a section record the raw data size is at byte 16 and its file pointer at byte 20, so
    // their sum is where that section's bytes end.
    end = getInt(raw, 4) + getInt(raw + 4, 4);
    return end <= fileSize;
}

bool imageEnd(int fd, uint64_t fileSize, uint64_t& end) {
    uint8_t h[64] = {};
    // A file shorter than 64 bytes is read only as far as it goes. The zeroed rest of h is still
    // checked against the byte counts each format needs.
    size_t headerBytes = static_cast<size_t>(std::min<uint64_t>(fileSize, sizeof h));
    if (headerBytes < 2 || !readAt(fd, 0, h, headerBytes)) return false;
    if (headerBytes >= 16 && h[0] == 0x7F && h[1] == 'E' && h[2] == 'L' && h[3] == 'F')
        return elfImageEnd(fd, fileSize, h, headerBytes, end);
    // Only the first byte is tested for the Windows form, in either case. mzImageEnd's own reads
    // decide the rest.
    if (h[0] == 'M' || h[0] == 'm') return mzImageEnd(fd, fileSize, end);
    return false;
}

} // namespace

std::string UpperName(std::string_view name) {
    std::string out(name);
    // Only ASCII a to z changes, byte by byte, whatever character a byte belongs to. Writer and
    // reader both use this mapping, so stored names and lookups agree.
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// --- writer -------------------------------------------------------------

size_t TFileMixWriter::AddEntry(const std::string& sourcePath, const std::string& entryName,
                                uint8_t cipherFlag) {
    pending_.push_back(PendingEntry{sourcePath, entryName, cipherFlag});
    return pending_.size() - 1;
}

bool TFileMixWriter::SaveContainer(const std::string& targetPath) const {
    // The count is stored in 16 bits, so more entries than that cannot be written.
    if (pending_.size() > 0xFFFF) return false;
    FdGuard fd(open(targetPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0) return false;
    size_t count = pending_.size();
    // A provisional header with size 0 and a zeroed directory reserve the space first. Each record
    // is filled in as its entry's data is written, and the header is rewritten with the real size
    // at the end.
    if (!writeAt(fd.get(), 0, header(count, 0))) return false;
    if (!writeAt(fd.get(), kFileMixHeaderSize, std::string(count * kFileMixRecordSize, '\0'))) return false;
    uint64_t offset = kFileMixHeaderSize + kFileMixRecordSize * count;
    for (size_t i = 0; i < count; ++i) {
        const PendingEntry& entry = pending_[i];
        TMemoryStream stored;
        if (!readWholeOsFile(entry.sourcePath, stored.data)) return false;
        if (entry.cipherFlag == 1) CipherStream(stored);
        // Offsets and sizes are stored in 32 bits, so an entry that would end beyond that makes
        // the whole save fail.
        if (stored.Size() > kMax32 || offset + stored.Size() > kMax32) return false;
        // One byte of the name field is kept for the NUL, so every record has the terminator the
        // reader requires. A name longer than the field loses its tail.
        std::string record = UpperName(entry.name).substr(0, kFileMixNameField - 1);
        record.resize(kFileMixNameField, '\0');
        put32(record, static_cast<uint32_t>(offset));
        put32(record, static_cast<uint32_t>(stored.Size()));
        record.push_back(static_cast<char>(entry.cipherFlag));
        if (!writeAt(fd.get(), kFileMixHeaderSize + kFileMixRecordSize * i, record)) return false;
        if (!writeAt(fd.get(), offset, stored.data)) return false;
        offset += stored.Size();
    }
    if (!writeAt(fd.get(), 0, header(count, static_cast<uint32_t>(offset)))) return false;
    // The close result is checked last, so a write error reported only at close still fails the
    // save.
    return fd.finish();
}

// --- reader -------------------------------------------------------------

TFileMixReader::TFileMixReader(const std::string& containerPath) : path_(containerPath) {
    fd_ = open(containerPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw HostFailure(FormatMessage(SJIS("ファイル`%s`を開けません。"), {Utf8ToCp932(path_)}));
    struct stat st;
    // failFormat closes the descriptor itself, because a throwing constructor never runs the
    // destructor.
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) failFormat();
    fileSize_ = static_cast<uint64_t>(st.st_size);

    uint8_t head[kFileMixHeaderSize];
    if (fileSize_ < kFileMixHeaderSize || !readAt(fd_, 0, head, sizeof head)) failFormat();
    if (!std::equal(std::begin(kMagic), std::end(kMagic), head)) failFormat();
    uint64_t count = getInt(head + 5, 2);
    uint64_t directoryEnd = kFileMixHeaderSize + kFileMixRecordSize * count;
    // The header plus count records must fit inside the file. Otherwise the container is rejected
    // before the directory is read.
    if (directoryEnd > fileSize_) failFormat();
    std::vector<uint8_t> directory(static_cast<size_t>(kFileMixRecordSize * count));
    if (!directory.empty() && !readAt(fd_, kFileMixHeaderSize, directory.data(), directory.size()))
        failFormat();
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* record = directory.data() + i * kFileMixRecordSize;
        const uint8_t* nameEnd = std::find(record, record + kFileMixNameField, 0);
        // A name field without a NUL is malformed, and so is an entry whose bytes do not lie
        // wholly inside the file.
        if (nameEnd == record + kFileMixNameField) failFormat();
        uint64_t offset = getInt(record + kFileMixNameField, 4);
        uint64_t size = getInt(record + kFileMixNameField + 4, 4);
        if (offset > fileSize_ || size > fileSize_ - offset) failFormat();
        auto node = std::make_unique<THashNode>();
        node->key.assign(reinterpret_cast<const char*>(record), static_cast<size_t>(nameEnd - record));
        // Offset and size pass through uint32_t into the node's signed 32-bit fields. Extract
        // casts them back through uint32_t, so a value such as 0x80000000 returns unchanged rather
        // than sign-extended.
        node->data1 = static_cast<int32_t>(static_cast<uint32_t>(offset));
        node->data2 = static_cast<int32_t>(static_cast<uint32_t>(size));
        node->flag = record[kFileMixNameField + 8];
        // A later record of the same name replaces the earlier one.
        index_.Add(std::move(node));
    }
}

TFileMixReader::~TFileMixReader() {
    if (fd_ >= 0) close(fd_);
}

void TFileMixReader::failFormat() {
    close(fd_);
    fd_ = -1;
    throw HostFailure(
        FormatMessage(SJIS("\"%s\"は、TFileMixHeaderでは形式が違うため読めません。"), {Utf8ToCp932(path_)}));
}

bool TFileMixReader::Extract(std::string_view name, TMemoryStream& destination) {
    // Cleared first, so a failed lookup or read leaves the destination empty.
    destination.Clear();
    const THashNode* node = index_.Find(UpperName(name));
    if (!node) return false;
    uint64_t offset = static_cast<uint32_t>(node->data1);
    uint64_t size = static_cast<uint32_t>(node->data2);
    destination.data.resize(static_cast<size_t>(size));
    if (size > 0 && !readAt(fd_, offset, destination.data.data(), destination.data.size())) {
        destination.Clear();
        return false;
    }
    destination.position = destination.data.size();
    // Entries with flag 1 are deciphered by running the same transform again. CipherStream leaves
    // the position at the end.
    if (node->flag == 1) CipherStream(destination);
    return true;
}

bool TFileMixReader::ExtractToFile(std::string_view name, const std::string& targetPath) {
    TMemoryStream bytes;
    if (!Extract(name, bytes)) return false;
    return writeWholeOsFile(targetPath, bytes.data);
}

// --- attachment ---------------------------------------------------------

bool ExecutableImageEnd(const std::string& executablePath, uint64_t& end) {
    FdGuard fd(open(executablePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return false;
    struct stat st;
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return imageEnd(fd.get(), static_cast<uint64_t>(st.st_size), end);
}

bool LocateAttachment(const std::string& executablePath, TMemoryStream& destination) {
    FdGuard fd(open(executablePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return false;
    struct stat st;
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    uint64_t fileSize = static_cast<uint64_t>(st.st_size);
    uint64_t start = 0;
    // No recognised image, or an image that fills the whole file, means nothing is attached.
    if (!imageEnd(fd.get(), fileSize, start) || start >= fileSize) return false;
    // Something that could be a container must follow: an "f" somewhere after
    // the image. The copy still begins at the image's end.
    bool found = false;
    char buffer[4096];
    // Scans from the image end in 4096-byte chunks for an 'f', the first magic byte, and stops at
    // the first chunk that contains one.
    for (uint64_t at = start; at < fileSize && !found; at += sizeof buffer) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof buffer, fileSize - at));
        if (!readAt(fd.get(), at, buffer, n)) return false;
        found = std::find(buffer, buffer + n, 'f') != buffer + n;
    }
    if (!found) return false;
    destination.data.resize(static_cast<size_t>(fileSize - start));
    if (!readAt(fd.get(), start, destination.data.data(), destination.data.size())) {
        destination.Clear();
        return false;
    }
    destination.position = 0;
    return true;
}

} // namespace velloc
