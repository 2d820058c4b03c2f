// Where the wrapper records the distribution partner: the registry key the game reads and the
// partner's folder that receives "Channel.dat".
#pragma once

#include <cstdint>

#include "engine/core/String.h"

class CZipLiteArchive;
struct CWrapperSettings;

// "SOFTWARE\QuillonArcade\" and the application id in decimal.
CString GetStoreApplicationKeyPath(int32_t applicationId);
// "ProgramFilesDir" of the machine hive's "SOFTWARE\Microsoft\Windows\CurrentVersion"; when it is
// missing or empty, the per-user data folder ($XDG_DATA_HOME, else ~/.local/share).
CString GetProgramFilesFolder();
CString GetStoreFolder();                     // the Program Files folder + "/QuillonArcade"
CString GetChannelFolder(int32_t channelId);  // the store folder + "/Channels/" + the id

// "ChannelID" and "ChannelName" under the application's key, machine hive first, else the user's;
// failures pass silently.
void WriteChannelRegistryValues(const CWrapperSettings& settings);
// "Channel.dat" of the archive into the channel folder. False only when a read of the archive failed
// (its disk at fault): the file is then left as it was. A package without the entry, or a folder that
// cannot take it, passes silently.
[[nodiscard]] bool CopyChannelFile(CZipLiteArchive& archive, const CWrapperSettings& settings);
