/*
 * Reads the words of VELLOC_DEBUG into flags and writes trace and dump output, each line ended
 * with CR LF, to standard error.
 */
#include "engine/Debug.h"

#include <cstdlib>
#include <string_view>

#include "platform/Console.h"

namespace velloc::Debug {

unsigned ReadFlags() {
    const char* env = std::getenv("VELLOC_DEBUG");
    if (!env) return 0;
    unsigned flags = 0;
    std::string_view rest(env);
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        std::string_view word = rest.substr(0, comma);
        // Words are compared exactly, so a word with blanks or capitals sets nothing. For example,
        // "trace,dump" gives 6.
        if (word == "errors") flags |= Errors;
        if (word == "trace") flags |= Trace;
        if (word == "dump") flags |= Dump;
        if (word == "plain") flags |= Plain;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return flags;
}

void TraceLine(int64_t line, const std::string& text) {
    console::WriteError(std::to_string(line) + "\t" + text + "\r\n");
}

void DumpCode(const std::vector<std::string>& code) {
    // Each line is numbered from 0, by its index in the code list.
    for (size_t i = 0; i < code.size(); ++i) console::WriteError(std::to_string(i) + "\t" + code[i] + "\r\n");
}

} // namespace velloc::Debug
