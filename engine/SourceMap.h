// Where each line of a code list came from, so that a run-time error can name
// the source file and line ("file:line: message") instead of the code-list
// line. The compiler fills the map beside the code list it writes (main file
// and plug-in files alike); the optimizer's rewrite is followed through the
// origins it reports. A program read from a .cvl file has no map: its errors
// name the file and the code-list line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velloc {

struct SourceSpot {
    int file = -1; // index into SourceMap::files; -1: no source line (header, generated)
    int line = 0;  // counted from 1
};

struct SourceMap {
    std::vector<std::string> files; // Shift-JIS names, as the command line or `use` named them
    std::vector<SourceSpot> lines;  // one per code-list line, header included

    bool empty() const { return lines.empty(); }
    // Keeps the spots of the lines an optimizer kept (origins: old index of each new line).
    void follow(const std::vector<size_t>& origins);
};

// Where a program came from, for the error report: the file it was read or
// compiled from, and the map when it was compiled in this run.
struct ProgramOrigin {
    std::string fileName; // Shift-JIS; "" when unknown
    SourceMap map;
};

// "file:line" for code-list line `line` (0-based, header included): the source
// file and line when the map knows it, else the program's file and the
// code-list line counted from 1.
std::string DescribeLine(const ProgramOrigin& origin, int64_t line);

} // namespace velloc
