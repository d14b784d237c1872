/*
 * Finds a terminal emulator and builds the command line that runs given words inside it.
 * FindProgramOnPath walks the PATH entries in order and accepts only regular files this user may
 * execute; TerminalCommand tries $TERMINAL first, then a fixed list in order, and commandOption
 * picks the option that precedes the words by the terminal's base name.
 */
#include "platform/Terminal.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace velloc {

namespace {

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The option after which a terminal takes the command and its arguments as
// separate words.
const char* commandOption(const std::string& program) {
    // With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole name is kept;
    // "/usr/bin/kitty" gives "kitty".
    std::string name = program.substr(program.rfind('/') + 1);
    if (name == "gnome-terminal" || name == "ptyxis") return "--";
    if (name == "xfce4-terminal" || name == "mate-terminal" || name == "terminator" || name == "tilix")
        return "-x";
    if (name == "kitty" || name == "wezterm") return "";
    return "-e";
}

} // namespace

std::string FindProgramOnPath(const std::string& name) {
    if (name.empty()) return {};
    // A name holding a slash is checked as given, relative to the current folder, and never
    // searched on PATH.
    if (name.find('/') != std::string::npos) return isExecutableFile(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        size_t end = dirs.find(':', start);
        std::string candidate =
            dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty entry, as in "a::b" or a trailing ":", stands for the current folder.
        if (candidate.empty()) candidate.push_back('.');
        candidate += '/';
        candidate += name;
        if (isExecutableFile(candidate)) return candidate;
        if (end == std::string::npos) return {};
        start = end + 1;
    }
}

std::vector<std::string> TerminalCommand(const std::vector<std::string>& words) {
    std::string terminal;
    // A $TERMINAL that is not found leaves terminal empty, so the list below is still tried.
    if (const char* chosen = std::getenv("TERMINAL"); chosen != nullptr && *chosen != '\0')
        terminal = FindProgramOnPath(chosen);
    static const char* const known[] = {"x-terminal-emulator",
                                        "xterm",
                                        "konsole",
                                        "gnome-terminal",
                                        "xfce4-terminal",
                                        "mate-terminal",
                                        "lxterminal",
                                        "qterminal",
                                        "terminator",
                                        "tilix",
                                        "alacritty",
                                        "kitty",
                                        "urxvt",
                                        "st"};
    for (const char* name : known) {
        // Stops before any lookup when $TERMINAL was found; otherwise the first listed program
        // found wins.
        if (!terminal.empty()) break;
        terminal = FindProgramOnPath(name);
    }
    if (terminal.empty()) return {};
    std::vector<std::string> command{terminal};
    // An empty option (kitty, wezterm) adds no word, so the words follow the program directly.
    if (const char* option = commandOption(terminal); *option != '\0') command.emplace_back(option);
    command.insert(command.end(), words.begin(), words.end());
    return command;
}

} // namespace velloc
