#include "platform/Console.h"

#include <cstdio>
#include <unistd.h>

#include "platform/Encoding.h"

namespace velloc::console {

namespace {
struct Streams {
    bool outUtf8;
    bool errUtf8;
    bool inUtf8;
    Streams() {
        outUtf8 = TerminalWantsUtf8(STDOUT_FILENO);
        errUtf8 = TerminalWantsUtf8(STDERR_FILENO);
        inUtf8 = TerminalWantsUtf8(STDIN_FILENO);
        static char buffer[1 << 16];
        if (!isatty(STDOUT_FILENO)) std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    }
};
Streams& S() {
    static Streams streams;
    return streams;
}
void WriteAll(std::FILE* f, std::string_view text) {
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
        // Nothing sensible can be reported when standard output is gone.
    }
}
} // namespace

void Write(std::string_view text) {
    if (S().outUtf8) {
        WriteAll(stdout, Cp932ToUtf8(text));
    } else {
        WriteAll(stdout, text);
    }
}

void Flush() { std::fflush(stdout); }

void WriteError(std::string_view text) {
    std::fflush(stdout);
    if (S().errUtf8) {
        WriteAll(stderr, Cp932ToUtf8(text));
    } else {
        WriteAll(stderr, text);
    }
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

} // namespace velloc::console
