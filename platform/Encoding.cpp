// Conversion between CP932 and UTF-8 through glibc iconv.
//
// The two descriptors are opened on first use and kept for the life of the
// process: SJIS() converts every message literal at start-up, so reopening them
// per call would cost more than the conversions. iconv stops at the first byte
// sequence it cannot convert; that sequence is copied to the output unchanged and
// the conversion resumes behind it, so no input byte is ever lost.
#include "platform/Encoding.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

namespace velloc {

namespace {

enum class Source { Utf8, Cp932 };

iconv_t openDescriptor(const char* to, const char* from) {
    // glibc always provides both codesets; should the descriptor still fail to
    // open, convert() passes every byte through.
    return iconv_open(to, from);
}

iconv_t utf8ToCp932Descriptor() {
    static const iconv_t cd = openDescriptor("CP932", "UTF-8");
    return cd;
}

iconv_t cp932ToUtf8Descriptor() {
    static const iconv_t cd = openDescriptor("UTF-8", "CP932");
    return cd;
}

bool isAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// Length of the byte sequence at the front of `rest` that iconv refused.
// A CP932 double-byte character whose code is unassigned is kept as a pair, so
// that its second byte is not read as a character of its own (0xA1-0xDF would
// turn into half-width katakana). For UTF-8 one byte is enough: the continuation
// bytes that follow it can never start a character and are refused in turn.
size_t refusedLength(std::string_view rest, Source source) {
    if (source == Source::Cp932 && rest.size() >= 2) {
        auto lead = static_cast<unsigned char>(rest[0]);
        auto trail = static_cast<unsigned char>(rest[1]);
        bool isLead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
        bool isTrail = (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC);
        if (isLead && isTrail) return 2;
    }
    return 1;
}

std::string convert(iconv_t cd, std::string_view input, Source source) {
    // ASCII is the same in both codesets (CP932 keeps 0x5C and 0x7E as ASCII).
    if (isAscii(input)) return std::string(input);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(input);

    iconv(cd, nullptr, nullptr, nullptr, nullptr);

    std::string out;
    // CP932 -> UTF-8 grows at most 3 bytes per input byte (half-width katakana);
    // UTF-8 -> CP932 never grows.
    out.resize(source == Source::Cp932 ? input.size() * 3 : input.size());
    size_t used = 0;

    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    while (inLeft > 0) {
        char* dst = out.data() + used;
        size_t dstLeft = out.size() - used;
        size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        used = out.size() - dstLeft;
        if (rc != static_cast<size_t>(-1)) break;

        if (errno == E2BIG) {
            out.resize(out.size() * 2 + 16);
            continue;
        }
        // EILSEQ (a sequence that does not convert) or EINVAL (a sequence cut
        // off by the end of the input): copy it through and go on behind it.
        size_t skip = errno == EINVAL ? inLeft : refusedLength(std::string_view(in, inLeft), source);
        if (out.size() - used < skip) out.resize(used + skip + inLeft * 3);
        std::memcpy(out.data() + used, in, skip);
        used += skip;
        in += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
}

} // namespace

std::string Utf8ToCp932(std::string_view utf8) {
    return convert(utf8ToCp932Descriptor(), utf8, Source::Utf8);
}

std::string Cp932ToUtf8(std::string_view sjis) {
    return convert(cp932ToUtf8Descriptor(), sjis, Source::Cp932);
}

bool TerminalWantsUtf8(int fd) {
    if (!isatty(fd)) return false;
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

} // namespace velloc
