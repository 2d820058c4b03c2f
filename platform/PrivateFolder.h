// Fresh private folders for files a program writes and then runs, the owner-only execute mode and
// the removal of an emptied folder.
#pragma once

#include <string>

#include "platform/HeldFolder.h"

namespace platform {

// Makes a new folder with a unique name inside the held parent, open to its owner alone (0700). Its
// name carries the process id. Returns its name within the parent, or an empty text (errno then says
// why).
std::string CreatePrivateFolder(const HeldFolder& parent);

// Tests make every new folder inside the parent (named as it is held) meet a file system that refuses it with the errno
// given (EACCES for a folder the user may not write, EROFS for a read-only one); a name already
// there still reads as taken (EEXIST), as on such a disk. 0 takes the refusal away.
void SetFolderRefusalForTests(const std::string& parent, int error);
// The errno tests gave new folders inside the parent; 0 when none.
int GetFolderRefusalForTests(const std::string& parent);

// Removes, with what they hold, the folders CreatePrivateFolder made in the parent for processes
// that no longer run: what a run that was killed or lost its display could not clean up. Only
// folders this user owns go; the parent is only read. Returns how many went.
int RemoveAbandonedPrivateFolders(const HeldFolder& parent);

// Whether programs can be started from files in the folder (false on a file system mounted noexec);
// tests can mark a folder, by the name it is held under, as such.
bool CanRunProgramsFrom(const HeldFolder& folder);
void SetFolderNoExecForTests(const std::string& folder, bool noExec);

// Gives the file mode 0700: its owner may read, write and run it, nobody else anything. Refused
// for anything but a regular file (a link is never followed); errno then says why.
[[nodiscard]] bool MakeOwnerExecutable(const std::string& path);
// Tests make every later mode change of MakeOwnerExecutable fail with the errno given, as on a file
// system that keeps no modes (ENOSYS on FAT through FUSE); 0 takes the refusal away.
void SetExecutableModeRefusalForTests(int error);

// Removes a folder that holds nothing; false when it is not empty, not a folder or cannot go.
bool RemoveEmptyFolder(const std::string& path);

// Removes a folder that CreatePrivateFolder made in the parent, with whatever it holds (links are
// removed, never followed), through the parent's descriptor; false when something stays.
bool RemovePrivateFolder(const HeldFolder& parent, const std::string& name);

}  // namespace platform
