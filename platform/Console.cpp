#include "platform/Console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>

#include "platform/Encoding.h"

namespace velloc::console {

namespace {

// A lead byte of a Shift-JIS double-byte character.
bool IsLead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// One output stream: whether its text is converted to UTF-8 (a terminal with
// a UTF-8 locale, or VELLOC_ENCODING=utf-8) and whether CR LF becomes LF
// (VELLOC_ENCODING=utf-8). A double-byte character or a CR LF that falls
// across two writes is held back until the next write decides it.
struct OutStream {
    explicit OutStream(std::FILE* f) : file(f) {}
    std::FILE* file;
    bool utf8 = false;
    bool lf = false;
    std::string held;

    void write(std::string_view text) {
        if (!utf8 && !lf) {
            put(text);
            return;
        }
        std::string chunk = std::move(held);
        held.clear();
        chunk.append(text);
        size_t end = chunk.size();
        if (utf8) {
            size_t i = 0;
            while (i < end) {
                if (IsLead(static_cast<unsigned char>(chunk[i])) && i + 1 == end) {
                    end = i; // a lead byte waiting for its second byte
                    break;
                }
                i += IsLead(static_cast<unsigned char>(chunk[i])) ? 2 : 1;
            }
        }
        if (lf && end > 0 && chunk[end - 1] == '\r') --end; // perhaps the first half of CR LF
        held = chunk.substr(end);
        chunk.resize(end);
        std::string converted = utf8 ? Cp932ToUtf8(chunk) : std::move(chunk);
        if (lf) {
            std::string out;
            out.reserve(converted.size());
            for (size_t i = 0; i < converted.size(); ++i) {
                if (converted[i] == '\r' && i + 1 < converted.size() && converted[i + 1] == '\n') continue;
                out.push_back(converted[i]);
            }
            converted = std::move(out);
        }
        put(converted);
    }

    // Writes what was held back as it is (the stream ends here).
    void finish() {
        if (held.empty()) return;
        std::string rest = std::move(held);
        held.clear();
        put(utf8 ? Cp932ToUtf8(rest) : rest);
    }

    void put(std::string_view text) {
        if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
            // Nothing sensible can be reported when the stream is gone.
        }
    }
};

bool EncodingIsUtf8() {
    const char* value = std::getenv("VELLOC_ENCODING");
    return value && (strcasecmp(value, "utf-8") == 0 || strcasecmp(value, "utf8") == 0);
}

struct Streams {
    OutStream out{stdout};
    OutStream err{stderr};
    bool inUtf8;
    Streams() {
        const bool utf8 = EncodingIsUtf8();
        out.utf8 = utf8 || TerminalWantsUtf8(STDOUT_FILENO);
        err.utf8 = utf8 || TerminalWantsUtf8(STDERR_FILENO);
        out.lf = err.lf = utf8;
        inUtf8 = utf8 || TerminalWantsUtf8(STDIN_FILENO);
        static char buffer[1 << 16];
        if (!isatty(STDOUT_FILENO)) std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    }
};
Streams& S() {
    static Streams streams;
    return streams;
}

} // namespace

void Write(std::string_view text) {
    S().out.write(text);
}

void Flush() { std::fflush(stdout); }

void WriteError(std::string_view text) {
    std::fflush(stdout);
    S().err.write(text);
    std::fflush(stderr);
}

void Finish() {
    S().out.finish();
    std::fflush(stdout);
    S().err.finish();
    std::fflush(stderr);
}

bool ReadLine(std::string& out, bool consumeBreak) {
    out.clear();
    std::fflush(stdout);
    int c;
    bool any = false;
    while ((c = std::getc(stdin)) != EOF) {
        any = true;
        if (c == '\r' || c == '\n') {
            if (!consumeBreak) {
                std::ungetc(c, stdin);
            } else if (c == '\r') {
                int d = std::getc(stdin);
                if (d != '\n' && d != EOF) std::ungetc(d, stdin);
            }
            break;
        }
        out.push_back(static_cast<char>(c));
    }
    if (S().inUtf8) out = Utf8ToCp932(out);
    return any;
}

bool AtEnd() {
    std::fflush(stdout);
    int c = std::getc(stdin);
    if (c == EOF) return true;
    std::ungetc(c, stdin);
    return false;
}

} // namespace velloc::console
