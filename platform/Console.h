// Standard input and output of the console runtime. Texts are Shift-JIS; they
// are converted to and from UTF-8 when the stream is a terminal with a UTF-8
// locale, or whatever the stream is when the environment variable
// VELLOC_ENCODING is "utf-8" (which also writes LF for every CR LF). Otherwise
// redirected streams (pipes, files, CGI) carry the bytes as they are.
#pragma once

#include <string>
#include <string_view>

namespace velloc::console {

void Write(std::string_view text);
void Flush();
void WriteError(std::string_view text);
// Writes out what a stream holds back (half a character or a CR that might
// begin a CR LF) and flushes; called once when the runtime ends.
void Finish();
// Reads up to the next line break or the end of input; with consumeBreak the
// line break is skipped too. Returns false at the end of input with nothing read.
bool ReadLine(std::string& out, bool consumeBreak);
// True when no further byte can be read from standard input. Waits for the
// next byte and leaves it to be read.
bool AtEnd();

} // namespace velloc::console
