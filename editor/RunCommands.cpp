/*
 * Provides file-name and command-line helpers, plus PlanRun, which turns one menu command into a
 * RunPlan. PlanRun picks the text file, the file handed to the runtime, the runtime program and
 * the option letters. It then builds the argument list twice from them, once as separate words and
 * once as a single quoted string.
 */
#include "editor/RunCommands.h"

namespace velloc {

std::string FileNameOf(const std::string& name) {
    // With no "/", rfind gives npos, and npos + 1 wraps to 0, so the whole name is returned.
    return name.substr(name.rfind('/') + 1);
}

std::string ExtensionOf(const std::string& name) {
    size_t slash = name.rfind('/');
    size_t dot = name.rfind('.');
    // A dot inside a folder name is not an extension: "/a.b/c" gives "", while "/a/.rc" gives
    // ".rc".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return name.substr(dot);
}

std::string ReplaceExtension(const std::string& name, const std::string& ext) {
    std::string current = ExtensionOf(name);
    // For example, "/w/x.vel" becomes "/w/x.cvl", and "/w/x" becomes "/w/x.cvl".
    return name.substr(0, name.size() - current.size()) + ext;
}

std::string QuoteWord(const std::string& word) {
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++backslashes;
        } else {
            if (c == '"') out.append(backslashes + 1, '\\');
            backslashes = 0;
        }
        out += c;
    }
    out.append(backslashes, '\\');
    out += '"';
    return out;
}

std::string CommandLineOf(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& w : words) {
        if (!line.empty()) line += ' ';
        line += QuoteWord(w);
    }
    return line;
}

RunPlan PlanRun(RunCommand command, const std::string& currentFile, const std::string& workFolder,
                const std::string& windowedFolder, const std::string& consoleFolder, bool optimize) {
    RunPlan plan;
    // Run has no options, so optimize has no effect on it.
    const std::string o = optimize ? "o" : "";
    const std::string backupSource = workFolder + "Backup.vel";
    const std::string source = currentFile.empty() ? backupSource : currentFile;
    std::string options;
    switch (command) {
    case RunCommand::CompileAndRun:
        // Compile-and-run always uses Backup.vel, even when a named file is open.
        plan.textFile = backupSource;
        plan.runFile = backupSource;
        plan.program = windowedFolder + kWindowedRuntime;
        options = "-c" + o;
        plan.checksMayStart = true;
        plan.held = true;
        break;
    case RunCommand::Compile:
        plan.textFile = source;
        plan.runFile = source;
        plan.program = windowedFolder + kWindowedRuntime;
        options = "-cs" + o;
        break;
    case RunCommand::Run:
        plan.writesText = false;
        plan.runFile =
            currentFile.empty() ? workFolder + "Backup.cvl" : ReplaceExtension(currentFile, ".cvl");
        plan.program = windowedFolder + kWindowedRuntime;
        plan.checksMayStart = true;
        plan.held = true;
        break;
    case RunCommand::CgiCompile:
        plan.textFile = source;
        plan.runFile = source;
        plan.program = consoleFolder + kConsoleRuntime;
        options = "-csw" + o;
        plan.inTerminal = true;
        break;
    }
    // runFile is always the first word. Options become a second word only when they are non-empty,
    // so Run passes just the name.
    plan.words.push_back(plan.runFile);
    plan.arguments = QuoteWord(plan.runFile);
    if (!options.empty()) {
        plan.words.push_back(options);
        plan.arguments += " " + options;
    }
    return plan;
}

} // namespace velloc
