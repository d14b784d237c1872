// Conversion between the system's Shift-JIS (code page 932) texts and the UTF-8
// world outside it: the terminal, names handed to the operating system, and
// the messages that the C++ sources hold as UTF-8. A byte sequence that does not
// convert is passed through unchanged rather than dropped.
#pragma once

#include <string>
#include <string_view>

namespace velloc {

std::string Utf8ToCp932(std::string_view utf8);
std::string Cp932ToUtf8(std::string_view sjis);

// True when text written to fd should be converted to UTF-8: fd is a terminal
// and the locale's codeset is UTF-8.
bool TerminalWantsUtf8(int fd);

} // namespace velloc

// A Shift-JIS message from a UTF-8 literal, converted once per call site.
#define SJIS(lit)                                                                                            \
    ([]() -> const std::string& {                                                                            \
        static const std::string converted = ::velloc::Utf8ToCp932(lit);                                    \
        return converted;                                                                                    \
    }())
