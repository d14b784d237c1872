/*
 * Reads the windowed runtime's argument list into one VellocCommandLine and keeps the whole list
 * in arguments, so the caller can take the words after the options; for example {"a.vel", "-cos"}
 * sets compile, optimize and save and clears run.
 */
#include "runtime-window/CommandLine.h"

namespace velloc {

VellocCommandLine ParseCommandLine(std::vector<std::string> arguments) {
    VellocCommandLine line;
    line.arguments = std::move(arguments);
    if (line.arguments.empty()) return line;
    line.file = line.arguments[0];
    if (line.arguments.size() == 1) {
        line.readCompiled = true;
        return line;
    }
    const std::string& options = line.arguments[1];
    if (options.empty() || options[0] != '-') return line;
    for (char c : options.substr(1)) {
        switch (c) {
        case 'c':
            line.compile = true;
            break;
        case 'o':
            line.optimize = true;
            break;
        case 's':
            line.save = true, line.run = false;
            break;
        case 'e':
            line.build = true, line.run = false;
            break;
        default:
            break;
        }
    }
    // Cleared after the loop, so "-se" and "-es" both end with save false and build true.
    if (line.build) line.save = false;
    return line;
}

} // namespace velloc
