// The command line of Velloc: [file [options [output [file ...]]]]. The
// options argument counts only when it begins with "-"; each letter after
// it is looked at once: "c" compile, "o" optimize, "s" save the compiled
// program and do not run, "e" save and build a stand-alone program and do not
// run ("e" wins over "s"); any other letter is skipped. Without a leading "-"
// nothing is read or compiled and an empty program runs.
#pragma once

#include <string>
#include <vector>

namespace velloc {

struct VellocCommandLine {
    std::vector<std::string> arguments; // after the program name, Shift-JIS
    std::string file;                   // the first argument, "" without one
    bool readCompiled = false;          // exactly one argument: a compiled program
    bool compile = false, optimize = false, save = false, build = false;
    bool run = true; // cleared by "s" and "e"
};

VellocCommandLine ParseCommandLine(std::vector<std::string> arguments);

} // namespace velloc
