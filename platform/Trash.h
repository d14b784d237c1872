// The user's trash, as the desktop keeps it (the freedesktop.org trash): a
// deleted file or folder is moved to $XDG_DATA_HOME/Trash/files/ (by default
// ~/.local/share/Trash) under a name unique there, and beside it goes
// info/<name>.trashinfo with the original path and the deletion time, so that
// a file manager can list it and put it back.
#pragma once

#include <string>

namespace velloc {

// The trash folder the next move uses, without a trailing "/".
std::string TrashDirectory();

// Moves the file, folder or symbolic link at osPath (UTF-8, relative names
// against the current directory) into the trash. False when the path does not
// exist or cannot be moved; nothing is left behind in the trash then.
bool MoveToTrash(const std::string& osPath);

} // namespace velloc
