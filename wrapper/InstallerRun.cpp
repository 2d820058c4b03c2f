// Running the installer. The copy goes into a new folder only its owner can enter, inside the
// private temporary folder, so no one can put another file in its place before it starts; it runs
// straight from its argument vector, with no shell and no length limit.
#include "wrapper/InstallerRun.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/SystemHelpers.h"
#include "platform/FileSystem.h"
#include "platform/PrivateFolder.h"
#include "platform/Spawn.h"
#include "platform/TempFolder.h"
#include "wrapper/SplashWindow.h"
#include "wrapper/WrapperSettings.h"
#include "wrapper/ZipLiteArchive.h"

namespace {

constexpr const char* kInstallerSuffix = ".exe";
constexpr uint32_t kSuffixLength = 4;
constexpr int kCopyNumberModulus = 100000;

// The private folder and the copy inside it, removed when the run is over whatever happened.
class InstallerCopy {
public:
    explicit InstallerCopy(std::string folderPath) : folder(std::move(folderPath)) {}
    ~InstallerCopy() {
        if (!file.empty()) {
            platform::RemoveFile(file);
        }
        if (!folder.empty()) {
            platform::RemoveEmptyFolder(folder);
        }
    }
    InstallerCopy(const InstallerCopy&) = delete;
    InstallerCopy& operator=(const InstallerCopy&) = delete;

    std::string folder;
    std::string file;
};

// A Windows program ("MZ") cannot run here; no handler the desktop may have is given the chance.
bool IsWindowsProgram(CZipLiteArchive& archive, const char* entryName) {
    char start[2] = {};
    return archive.ReadEntryStart(entryName, start, 2) == 2 && start[0] == 'M' && start[1] == 'Z';
}

bool StartAndWait(const std::string& program, const CString& commandLine) {
    platform::ProcessHandle process = 0;
    if (!platform::SpawnProcess({program, commandLine.GetText()}, nullptr, &process)) {
        return false;
    }
    // The process is waited for itself: an exit code that happens to mean "still running" elsewhere
    // cannot end the wait early.
    (void)platform::WaitForProcess(process, nullptr);
    platform::CloseProcessHandle(process);
    return true;
}

}  // namespace

bool FindInstallerEntry(const CZipLiteEntryList& entries, CString* name) {
    for (int i = 0; i < entries.GetCount(); ++i) {
        const CString entry = entries.GetName(i);
        const uint32_t length = entry.GetLength();
        const char* tail = entry.GetText() + (length > kSuffixLength ? length - kSuffixLength : 0);
        if (CompareNoCase(tail, kInstallerSuffix) == 0) {
            *name = entry;
            return true;
        }
    }
    return false;
}

bool IsPlainEntryName(const char* name) {
    return name != nullptr && *name != 0 && std::strpbrk(name, "/\\:") == nullptr && std::strcmp(name, "..") != 0 &&
           std::strcmp(name, ".") != 0;
}

CString MakeInstallerCopyName(const char* entryName, int number) {
    const uint32_t length = static_cast<uint32_t>(std::strlen(entryName));
    const uint32_t stem = length > kSuffixLength ? length - kSuffixLength : 0;
    const std::string name = std::string(entryName, stem) + std::to_string(number) + (entryName + stem);
    return CString(name.c_str());
}

InstallerResult RunInstaller(CZipLiteArchive& archive, const char* entryName, CWrapperSettings& settings) {
    if (!IsPlainEntryName(entryName)) {
        return InstallerResult::CopyFailed;
    }
    InstallerCopy copy(platform::CreatePrivateFolder(platform::GetPrivateTempFolder()));
    if (copy.folder.empty()) {
        return InstallerResult::CopyFailed;
    }
    CRuntimeRandom random(GetTickCount32());
    const CString name = MakeInstallerCopyName(entryName, random.Next() % kCopyNumberModulus);
    const std::string path = copy.folder + name.GetText();
    if (!archive.CopyEntryToFile(entryName, path.c_str(), PumpSplashProgress)) {
        return InstallerResult::CopyFailed;
    }
    copy.file = path;
    if (!platform::MakeOwnerExecutable(path)) {
        return InstallerResult::CopyFailed;
    }
    WaitOutSplash(settings);
    if (IsWindowsProgram(archive, entryName) || !StartAndWait(path, settings.commandLine)) {
        return InstallerResult::LaunchFailed;
    }
    return InstallerResult::Finished;
}
