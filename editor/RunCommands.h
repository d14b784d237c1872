// What each command of the "実行(&R)" menu writes and starts. The editor
// never compiles or runs anything itself: it writes the text being edited to
// a file and starts a runtime with that file and option letters. Every name
// handed to a runtime is absolute, so a runtime in another folder finds it.
// Paths here are operating-system (UTF-8) names.
#pragma once

#include <string>
#include <vector>

namespace velloc {

inline constexpr const char* kWindowedRuntime = "Velloc";
inline constexpr const char* kConsoleRuntime = "ConsoleVelloc";
inline constexpr const char* kEditorProgram = "VellocEditor";

enum class RunCommand {
    CompileAndRun, // F9: "Backup.vel", Velloc "-c"[o], held
    Compile,       // Ctrl+F9: the file (or "Backup.vel"), Velloc "-cs"[o]
    Run,           // F5: the file's ".cvl" (or "Backup.cvl"), Velloc with the name only, held
    CgiCompile,    // Ctrl+F5: the file (or "Backup.vel"), ConsoleVelloc "-csw"[o] in a terminal
};

struct RunPlan {
    std::string textFile;           // the file the editor text is written to (not for Run)
    std::string runFile;            // the file handed to the runtime
    std::string program;            // runtime folder + program name
    std::string arguments;          // the argument text: quoted file name, then the options
    std::vector<std::string> words; // the same as the program's words (file, options)
    bool writesText = true;
    bool checksMayStart = false;
    bool held = false;
    bool inTerminal = false;
};

// currentFile is empty for an untitled text; the folders end with "/".
RunPlan PlanRun(RunCommand command, const std::string& currentFile, const std::string& workFolder,
                const std::string& windowedFolder, const std::string& consoleFolder, bool optimize);

// The name with its extension (from the last "." of its last component)
// replaced by ext, or ext appended when it has none.
std::string ReplaceExtension(const std::string& name, const std::string& ext);
// The extension of the last component, with its ".", or "".
std::string ExtensionOf(const std::string& name);
// The last component of a path.
std::string FileNameOf(const std::string& name);
// A word for a command line: between double quotation marks, with the
// quotation marks and the backslashes before them escaped as the command line
// is split.
std::string QuoteWord(const std::string& word);
// The command line of a list of words, each quoted.
std::string CommandLineOf(const std::vector<std::string>& words);

} // namespace velloc
