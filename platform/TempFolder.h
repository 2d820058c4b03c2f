// The per-user private temporary folder.
#pragma once

#include <string>

namespace platform {

// $TMPDIR (else /tmp) plus "caromble-<uid>", created with mode 0700 and used only while it is a
// real folder (not a link) owned by this user and closed to everyone else. When that name is
// taken by someone else, a fresh private folder is made instead. Ends with "/"; empty when no
// private folder can be had.
std::string GetPrivateTempFolder();

// The per-user runtime folder ($XDG_RUNTIME_DIR), the second place for files that are run, when it
// is an absolute path to a real folder of this user closed to everyone else. Ends with "/"; empty
// otherwise.
std::string GetPrivateRuntimeFolder();

}  // namespace platform
