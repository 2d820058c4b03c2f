// Fresh private folders for files a program writes and then runs, the owner-only execute mode and
// the removal of an emptied folder.
#pragma once

#include <string>

namespace platform {

// Makes a new folder with a unique name inside the parent (which must exist), open to its owner
// alone (0700). Its name carries the process id. Returns its path ending with "/", or an empty text.
std::string CreatePrivateFolder(const std::string& parent);

// Removes, with what they hold, the folders CreatePrivateFolder made in the parent for processes
// that no longer run: what a run that was killed or lost its display could not clean up. Only
// folders this user owns go; the parent is only read. Returns how many went.
int RemoveAbandonedPrivateFolders(const std::string& parent);

// Whether programs can be started from files in the folder (false on a file system mounted noexec);
// tests can mark a folder as such.
bool CanRunProgramsFrom(const std::string& folder);
void SetFolderNoExecForTests(const std::string& folder, bool noExec);

// Gives the file mode 0700: its owner may read, write and run it, nobody else anything. Refused
// for anything but a regular file (a link is never followed).
[[nodiscard]] bool MakeOwnerExecutable(const std::string& path);

// Removes a folder that holds nothing; false when it is not empty, not a folder or cannot go.
bool RemoveEmptyFolder(const std::string& path);

// Removes a folder that CreatePrivateFolder made, with whatever it holds (links are removed, never
// followed); false when something stays.
bool RemovePrivateFolder(const std::string& path);

}  // namespace platform
