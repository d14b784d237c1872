// Where the editor keeps its files. The editor folder is the folder of the
// running VellocEditor. The working files ("Backup.vel", "Backup.cvl",
// "Velloc_Editing.txt") and "editor.ini" belong there; when that folder is
// not writable (an installed copy), the working files go to the per-user data
// folder ($XDG_DATA_HOME/velloc/) and the settings to the per-user
// configuration folder ($XDG_CONFIG_HOME/velloc/). Every path is an
// operating-system (UTF-8) name; folders end with "/".
#pragma once

#include <string>

namespace velloc {

struct EditorFolders {
    std::string editorFolder;
    std::string workFolder;
    std::string settingsFile;

    // The folders of the running program (creates the per-user folders when
    // they are needed).
    static EditorFolders ForRunningProgram();
    // All three in one folder (which must exist).
    static EditorFolders InFolder(const std::string& folder);
};

// The folder with a trailing "/".
std::string WithSeparator(std::string folder);
bool IsWritableFolder(const std::string& folder);
// $XDG_DATA_HOME (default ~/.local/share) and $XDG_CONFIG_HOME (default
// ~/.config), without a trailing "/".
std::string UserDataHome();
std::string UserConfigHome();
// Creates a folder and its parents; true when it exists afterwards.
bool MakeFolders(const std::string& folder);

} // namespace velloc
