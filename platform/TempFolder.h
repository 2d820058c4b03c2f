// The per-user private temporary folder.
#pragma once

#include <string>

#include "platform/HeldFolder.h"

namespace platform {

// Why no private folder could be had: the folder it was to be made in, and the errno.
struct PrivateFolderFailure {
    std::string parent;
    int error = 0;
    bool unreachable = false;  // it was had, but /proc, the way to it through its descriptor, was not
};

// $TMPDIR (else /tmp) plus "caromble-<uid>", created with mode 0700 and used only while it is a
// real folder (not a link) owned by this user and closed to everyone else. When that name is
// taken by someone else, a fresh private folder is made instead. Ends with "/"; empty when no
// private folder can be had (*failure, when given, then says where and why).
std::string GetPrivateTempFolder(PrivateFolderFailure* failure = nullptr);

// The second place for files that are run: a folder of our own inside the per-user runtime folder
// ($XDG_RUNTIME_DIR, an absolute path to a folder this user owns), "caromble-<uid>" made and checked
// as the temporary one is. The runtime folder itself is left as it is, whatever its mode. Ends with
// "/"; empty when the variable names no folder of this user's or no private folder can be had.
// Without create only a folder of ours already there is given: nothing is made. *failure is set only
// when a folder of ours was to be made and could not be (no runtime folder of this user's is none).
std::string GetPrivateRuntimeFolder(bool create = true, PrivateFolderFailure* failure = nullptr);

// The private temporary folder by its path resolved once (no link left in it), for programs that
// are written there and started after this process has ended, when no descriptor can hold it: given
// only when no other user can put another folder in the place of any folder on that path. Every
// folder from "/" down must be owned by this user or root and closed to writing by its group and
// others unless it has the sticky bit; the last must be this user's own, closed to everyone else.
// Ends with "/"; empty when no private folder can be had or a folder on its path fails the check.
std::string GetPrivateTempFolderOthersCannotReplace();

// The same folders, held from their check on (HeldFolder.h), for files that are written and then run:
// no one who may rename entries in the base, or in a folder above it, can put another folder in their
// place. A folder had that /proc cannot reach through its descriptor is refused: not held, *failure
// then says so (unreachable). Otherwise as above: not held when none can be had.
HeldFolder HoldPrivateTempFolder(PrivateFolderFailure* failure = nullptr);
// The private temporary folder only when one of ours is already there: nothing is made.
HeldFolder HoldPrivateTempFolderIfThere();
HeldFolder HoldPrivateRuntimeFolder(bool create = true, PrivateFolderFailure* failure = nullptr);

}  // namespace platform
