// The partner values and folders.
#include "wrapper/PartnerValues.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/core/Settings.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "wrapper/WrapperSettings.h"
#include "wrapper/ZipLiteArchive.h"

namespace {

constexpr const char* kWindowsVersionKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
// The folder is cut to this many bytes, so a 300-byte value keeps only its first 259.
constexpr size_t kMaxFolderPath = 259;  // a 260-byte buffer with its NUL

}  // namespace

// The id is printed with %d: 42 ends the key in "\42", and a negative id keeps its minus sign.
CString GetStoreApplicationKeyPath(int32_t applicationId) {
    CString path;
    path.Format("SOFTWARE\\QuillonArcade\\%d", applicationId);
    return path;
}

CString GetProgramFilesFolder() {
    const std::optional<platform::RegistryValue> value =
        platform::RegistryQueryValue(platform::RegistryHive::LocalMachine, kWindowsVersionKey, "ProgramFilesDir");
    if (value.has_value() && value->type == platform::RegistryString) {
        // The string data is cut at its first NUL, dropping a stored terminator and anything after
        // it; without a NUL, find gives npos and the whole value stays.
        std::string folder = value->data.substr(0, value->data.find('\0'));
        folder.resize(std::min(folder.size(), kMaxFolderPath));
        if (!folder.empty()) {
            return CString(folder.c_str());
        }
    }
    // Reached when the value is missing, is not of the string type, or is empty after the cut.
    return CString(platform::GetDataHomeFolder().c_str());
}

CString GetStoreFolder() {
    CString folder = GetProgramFilesFolder();
    folder += "/QuillonArcade";
    return folder;
}

CString GetChannelFolder(int32_t channelId) {
    CString folder = GetStoreFolder();
    // Channel 7, for example, gives the store folder followed by "/Channels/7".
    folder.AppendFormat("/Channels/%d", channelId);
    return folder;
}

void WriteChannelRegistryValues(const CWrapperSettings& settings) {
    // The channel id is written as its 32-bit pattern, so -1 is stored as 0xFFFFFFFF.
    const CString key = GetStoreApplicationKeyPath(settings.applicationId);
    (void)RegWriteDword(key.GetText(), "ChannelID", static_cast<uint32_t>(settings.channelId));
    (void)RegWriteString(key.GetText(), "ChannelName", settings.channelName.GetText());
}

bool CopyChannelFile(CZipLiteArchive& archive, const CWrapperSettings& settings) {
    CString path = GetChannelFolder(settings.channelId);
    path += "/Channel.dat";
    // A failed copy still returns true when GetReadError is 0, so only a nonzero read error from
    // the archive yields false.
    return archive.CopyEntryToFile("Channel.dat", path.GetText(), nullptr) || archive.GetReadError() == 0;
}
