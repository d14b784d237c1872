// File associations of source files (".vel") and compiled programs (".cvl")
// as the desktop keeps them: a MIME type for each in the user's MIME package
// folder, a ".desktop" entry for each action in the user's applications
// folder, and the default actions in that folder's "mimeapps.list".
//
//   text/x-velloc                  *.vel  open: Velloc "<file>" -co   edit: VellocEditor
//   application/x-velloc-compiled  *.cvl  open: Velloc "<file>"
//
// Registering writes the files; unregistering removes them. The desktop's
// caches are then refreshed with update-mime-database and
// update-desktop-database where those programs are installed.
#pragma once

#include <string>

namespace velloc {

inline constexpr const char* kSourceMimeType = "text/x-velloc";
inline constexpr const char* kCompiledMimeType = "application/x-velloc-compiled";

struct AssociationResult {
    bool ok = true;
    std::string failedPath; // the file that could not be written, when !ok
    int removed = 0;        // files removed
};

// dataHome is $XDG_DATA_HOME (without a trailing "/"); the folders end with
// "/": windowed runtime R, console runtime C, editor E.
AssociationResult RegisterAssociations(const std::string& dataHome, bool source, bool compiled,
                                       const std::string& windowedFolder, const std::string& consoleFolder,
                                       const std::string& editorFolder);
bool SourceAssociated(const std::string& dataHome);
bool CompiledAssociated(const std::string& dataHome);

// The Exec line of a desktop entry for a program and its arguments: every
// argument quoted as desktop entries quote, "%f" left as it stands.
std::string DesktopExec(const std::string& program, const std::string& afterFile);

} // namespace velloc
