// Standard input and output of the console runtime. Texts are Shift-JIS; they
// are converted to and from UTF-8 only when the stream is a terminal with a
// UTF-8 locale. Redirected streams (pipes, files, CGI) carry the bytes as they
// are.
#pragma once

#include <string>
#include <string_view>

namespace velloc::console {

void Write(std::string_view text);
void Flush();
void WriteError(std::string_view text);
// Reads up to the next line break or the end of input; with consumeBreak the
// line break is skipped too. Returns false at the end of input with nothing read.
bool ReadLine(std::string& out, bool consumeBreak);

} // namespace velloc::console
