// Running the installer. The copy goes into a new folder only its owner can enter, inside the
// private temporary folder, which is held open from its check on: the run's folder is made, the copy
// written, made runnable, started and removed through that folder's descriptor, never by its name,
// so no one, not even a user who may rename entries in TMPDIR, can put another file in the copy's
// place before it starts. It runs straight from its argument vector, with no shell and no length limit.
#include "wrapper/InstallerRun.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/SystemHelpers.h"
#include "platform/Clock.h"
#include "platform/PrivateFolder.h"
#include "platform/Spawn.h"
#include "platform/TempFolder.h"
#include "platform/TerminationSignals.h"
#include "platform/TestSwitches.h"
#include "wrapper/SplashWindow.h"
#include "wrapper/WrapperSettings.h"
#include "wrapper/ZipLiteArchive.h"

namespace {

constexpr const char* kInstallerSuffix = ".exe";
constexpr uint32_t kSuffixLength = 4;
constexpr int kCopyNumberModulus = 100000;
// A file name's bytes at most, on the file systems Linux is installed on.
constexpr uint32_t kMaxFileNameLength = 255;
// What the copy's temporary name adds while it is written ("<name>.tmp<pid>-<n>", see
// platform::FileReplacement): a process number has at most 7 digits (Linux's limit is 2^22), and the
// handful of files a wrapper's run saves keeps the count to 4.
constexpr uint32_t kTemporaryEndingLength = 4 + 7 + 1 + 4;

constexpr uint32_t DigitsOf(uint32_t n) { return n < 10 ? 1 : 1 + DigitsOf(n / 10); }

constexpr uint32_t kWaitPollMilliseconds = 100;
// How long an installer asked to end may take to end (to roll back what it did) before its file goes.
constexpr uint32_t kStopWaitMilliseconds = 10000;

// Room helps only where a step failed for want of it: a full disk or a used-up quota.
constexpr const char* kCopyAdvice =
    "Please make room or set TMPDIR to a folder that can run programs, then start this file again.";
// Room does not help a folder that refuses the copy for a reason of its own (a permission, a read-only
// or failing disk) or cannot run it (noexec, a file system that keeps no modes).
constexpr const char* kCopyRefusedAdvice =
    "Please set TMPDIR to another folder that can run programs, then start this file again.";
// Room does not help a name that the folder's path or file system leaves no room for.
constexpr const char* kCopyNameAdvice =
    "Please set TMPDIR to a folder with a shorter path, on a file system that takes names of 255 bytes, "
    "then start this file again.";
// A package that cannot be read is on a disk at fault: no other folder for the copy helps.
constexpr const char* kUnreadableAdvice =
    "Please download this file again, onto another disk, then start it from there.";
// Without /proc no folder is reached by the descriptor it was checked by: no other folder helps.
constexpr const char* kProcAdvice = "Please start this file where /proc is mounted.";

// The system's own reason for the errno, in brackets after the step it failed.
std::string SystemReason(int error) {
    return " (" + (error != 0 ? std::generic_category().message(error) : std::string("no reason given")) + ")";
}

bool IsOutOfRoom(int error) { return error == ENOSPC || error == EDQUOT; }

// The private folder and the copy inside it, removed when the run is over whatever happened: at the
// end of its scope, or from the exit handler when the process exits on the way (a lost display
// during the copy among them: the folder then goes with the part copied so far).
class InstallerCopy {
public:
    InstallerCopy() {
        static const bool registered = std::atexit(RemoveLiveCopyAtExit) == 0;
        (void)registered;
        liveCopy = this;
    }
    ~InstallerCopy() {
        Remove();
        liveCopy = nullptr;
    }
    InstallerCopy(const InstallerCopy&) = delete;
    InstallerCopy& operator=(const InstallerCopy&) = delete;

    // Makes the copy's private folder inside the held base folder, which the copy holds from now on;
    // false when none could be made.
    [[nodiscard]] bool MakeFolderIn(platform::HeldFolder held) {
        base = std::move(held);
        folder = platform::CreatePrivateFolder(base);
        return !folder.empty();
    }
    // Where a file of this name goes inside the folder, through the base's descriptor.
    std::string PathInFolder(const CString& name) const { return base.GetPath() + folder + "/" + name.GetText(); }
    // From now on the file of this name in the folder is the copy, removed with the folder.
    void AdoptFile(const CString& name) { file = name.GetText(); }
    // The copy's path for the program that starts it, through the base's descriptor.
    std::string GetFile() const { return base.GetPathForChildren() + folder + "/" + file; }

    void Remove() {
        if (!folder.empty()) {
            platform::RemovePrivateFolder(base, folder);
            folder.clear();
        }
        file.clear();
    }

private:
    // The exit handler takes no argument: it finds the copy of the run in progress here.
    static void RemoveLiveCopyAtExit() {
        if (liveCopy != nullptr) {
            liveCopy->Remove();
        }
    }
    static inline InstallerCopy* liveCopy = nullptr;

    platform::HeldFolder base;
    std::string folder;  // the run's folder, by its name in the base
    std::string file;    // the copy, by its name in the run's folder
};

// A Windows program ("MZ") cannot run here; no handler the desktop may have is given the chance.
bool IsWindowsProgram(CZipLiteArchive& archive, const char* entryName) {
    char start[2] = {};
    return archive.ReadEntryStart(entryName, start, 2) == 2 && start[0] == 'M' && start[1] == 'Z';
}

// Whether the installer has had the request's signal from the terminal itself. The terminal's Ctrl+C
// goes to its whole foreground process group, and so does its hang-up once the session's leader
// has it; but the hang-up goes to the leader alone, so a wrapper that leads its session passes it on.
bool InstallerHadTheSignal(platform::ProcessHandle process) {
    if (!platform::IsTerminationSignalFromTerminal() || !platform::SharesProcessGroup(process)) {
        return false;
    }
    return platform::GetTerminationSignal() != SIGHUP || !platform::LeadsSession();
}

// After a termination request: passes the signal on and gives the installer its time to end. An
// installer that had the signal already is not sent a second one, which would start its rollback again.
void StopAndWait(platform::ProcessHandle process) {
    const int signal = platform::GetTerminationSignal();
    if (!InstallerHadTheSignal(process)) {
        (void)platform::StopProcess(process, signal != 0 ? signal : SIGTERM);
    }
    const uint32_t start = GetTickCount32();
    while (platform::IsProcessRunning(process) && GetTickCount32() - start < kStopWaitMilliseconds) {
        platform::SleepMilliseconds(kWaitPollMilliseconds);
    }
}

// Starts the copy, made in the base folder, and waits for it, checking for a termination request
// between looks; a request passes on to the installer, which is then waited for a while longer.
InstallerResult StartAndWait(const std::string& program, const std::string& base, const CString& commandLine,
                             std::string* why) {
    platform::ProcessHandle process = 0;
    if (!platform::SpawnProcess({program, commandLine.GetText()}, nullptr, &process)) {
        const int error = errno;
        if (error == E2BIG) {
            *why = "The command line this file was started with (" + std::to_string(commandLine.GetLength()) +
                   " bytes) is longer than this system lets a program be given.\n\nPlease start this file "
                   "again with a shorter command line.";
        } else if (error == EACCES || error == EPERM) {
            // The folder runs no programs for a reason the noexec check cannot see: a file system mounted
            // with a mode mask, or a policy that refuses programs there. The package is whole.
            *why = "Programs cannot be started from " + base + SystemReason(error) + ".\n\n" + kCopyRefusedAdvice;
        }
        return InstallerResult::LaunchFailed;
    }
    // The process is watched itself: an exit code that happens to mean "still running" elsewhere
    // cannot end the wait early.
    InstallerResult result = InstallerResult::Finished;
    while (platform::IsProcessRunning(process)) {
        if (platform::IsTerminationRequested()) {
            StopAndWait(process);
            result = InstallerResult::Cancelled;
            break;
        }
        platform::SleepMilliseconds(kWaitPollMilliseconds);
    }
    platform::CloseProcessHandle(process);
    return result;
}

// Test builds: writes the number of each chunk copied to the switch's file, and holds the copy after
// the first chunk until a termination request comes.
void PauseCopyForTests() {
    static const std::string record = platform::GetCopyPauseFileForTests();
    static int chunks = 0;
    if (record.empty()) {
        return;
    }
    ++chunks;
    std::ofstream(record, std::ios::app) << chunks << '\n' << std::flush;
    while (chunks == 1 && !platform::IsTerminationRequested()) {
        platform::SleepMilliseconds(kWaitPollMilliseconds / 10);
    }
}

// The installer copy's progress: the splash, and a stop when the run is cancelled.
int ReportCopyProgress(float remaining) {
    PauseCopyForTests();
    return PumpSplashProgress(remaining);
}

// The folders a copy may go to, in order, held from their check on: the private temporary folder,
// then the wrapper's folder in the runtime folder, which is asked for (and made) only when the first
// could not take the copy. Not held when none could be had (*failure then says where and why, when it
// was to be made).
platform::HeldFolder CopyFolder(int index, platform::PrivateFolderFailure* failure) {
    return index == 0 ? platform::HoldPrivateTempFolder(failure) : platform::HoldPrivateRuntimeFolder(true, failure);
}
constexpr int kCopyFolderCount = 2;

enum class CopyResult {
    Copied,
    NoRoom,       // a step failed for want of room (a full disk or quota)
    Refused,      // the folder refused a step, or cannot run programs, for a reason room does not mend
    NameTooLong,  // the folder's path or its file system has no room for the copy's name
    Unreadable,   // the package itself could not be read: the copy's folder is not to blame
};

CopyResult ResultOf(int error) {
    if (error == ENAMETOOLONG) {
        return CopyResult::NameTooLong;
    }
    return IsOutOfRoom(error) ? CopyResult::NoRoom : CopyResult::Refused;
}

// Why a folder for the copy could not be had in its base.
std::string DescribeFolderFailure(const platform::PrivateFolderFailure& made) {
    if (made.unreachable) {
        return "no private folder could be used in " + made.parent +
               " (/proc, the one way to it that no one else can change, could not be read" +
               SystemReason(made.error).replace(0, 2, ": ");
    }
    return "no private folder could be made in " + made.parent + SystemReason(made.error);
}

InstallerRunHookForTests g_runHookForTests;

void AtRunPointForTests(InstallerRunPoint point, const std::string& folder) {
    if (g_runHookForTests) {
        g_runHookForTests(point, folder);
    }
}

// Copies the entry into a fresh private folder of the held base folder, which the copy then holds;
// *why names the step that failed (the folder by its name) and the system's reason.
CopyResult CopyInto(platform::HeldFolder held, CZipLiteArchive& archive, const char* entryName, InstallerCopy& copy,
                    std::string* why) {
    const std::string base = held.GetName();
    AtRunPointForTests(InstallerRunPoint::FolderHeld, base);
    if (!platform::CanRunProgramsFrom(held)) {
        *why = "programs cannot be started from " + base + " (it is mounted noexec)";
        return CopyResult::Refused;
    }
    if (!copy.MakeFolderIn(std::move(held))) {
        const int error = errno;
        *why = "no folder could be made in " + base + SystemReason(error);
        return ResultOf(error);
    }
    CRuntimeRandom random(GetTickCount32());
    const CString name = MakeInstallerCopyName(entryName, random.Next() % kCopyNumberModulus);
    const std::string path = copy.PathInFolder(name);
    errno = 0;
    if (!archive.CopyEntryToFile(entryName, path.c_str(), ReportCopyProgress)) {
        const int error = errno;
        copy.Remove();
        if (archive.GetReadError() != 0) {
            return CopyResult::Unreadable;
        }
        // Some file systems take names shorter than 255 bytes, and a deep folder may pass the longest path.
        if (error == ENAMETOOLONG) {
            *why = "the name of the installer's copy (" + std::to_string(name.GetLength()) +
                   " bytes, a few more while it is written) is too long for " + base;
            return CopyResult::NameTooLong;
        }
        *why = (IsOutOfRoom(error) ? "the installer could not be written whole to "
                                   : "the installer could not be written to ") +
               base + SystemReason(error);
        return ResultOf(error);
    }
    copy.AdoptFile(name);
    if (!platform::MakeOwnerExecutable(path)) {
        const int error = errno;
        *why = "the copy in " + base + " could not be made runnable" + SystemReason(error);
        copy.Remove();
        return ResultOf(error);
    }
    AtRunPointForTests(InstallerRunPoint::CopyReady, base);
    return CopyResult::Copied;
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

uint32_t GetMaxInstallerNameLength() {
    return kMaxFileNameLength - DigitsOf(kCopyNumberModulus - 1) - kTemporaryEndingLength;
}

InstallerResult RunInstaller(CZipLiteArchive& archive, const char* entryName, CWrapperSettings& settings,
                             CString* reason) {
    if (!IsPlainEntryName(entryName)) {
        return InstallerResult::CopyFailed;
    }
    InstallerCopy copy;
    std::string why;
    std::vector<std::string> folders;
    bool copied = false;
    bool unreadable = false;
    bool anyFailure = false;
    bool onlyNamesTooLong = true;  // every folder tried had no room for the copy's name
    bool onlyUnreachable = true;   // /proc reached no folder tried
    bool roomMayHelp = false;      // some step failed for want of room
    for (int i = 0; i < kCopyFolderCount; ++i) {
        platform::PrivateFolderFailure made;
        platform::HeldFolder base = CopyFolder(i, &made);
        std::string failure;
        CopyResult result = CopyResult::Refused;
        bool unreachable = false;
        if (!base.IsHeld()) {
            if (made.error == 0 && !made.unreachable) {
                continue;  // no such place on this machine (no runtime folder): nothing failed
            }
            failure = DescribeFolderFailure(made);
            result = ResultOf(made.error);
            unreachable = made.unreachable;
        } else if (std::find(folders.begin(), folders.end(), base.GetName()) != folders.end()) {
            continue;
        } else {
            folders.push_back(base.GetName());
            result = CopyInto(std::move(base), archive, entryName, copy, &failure);
        }
        copied = result == CopyResult::Copied;
        unreadable = result == CopyResult::Unreadable;
        if (copied || unreadable || platform::IsTerminationRequested() || archive.IsDamaged()) {
            break;
        }
        anyFailure = true;
        onlyNamesTooLong = onlyNamesTooLong && result == CopyResult::NameTooLong;
        onlyUnreachable = onlyUnreachable && unreachable;
        roomMayHelp = roomMayHelp || result == CopyResult::NoRoom;
        why += (why.empty() ? "" : ", and ") + failure;
    }
    if (platform::IsTerminationRequested()) {
        return InstallerResult::Cancelled;
    }
    if (archive.IsDamaged()) {
        return InstallerResult::CopyFailed;  // no reason: the download is to blame, not this machine
    }
    if (unreadable) {
        if (reason != nullptr) {
            *reason = DescribeUnreadablePackage(archive).c_str();
        }
        return InstallerResult::CopyFailed;
    }
    if (!copied) {
        if (!anyFailure) {
            why = "no private temporary folder could be made";
        }
        if (reason != nullptr) {
            why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
            const char* advice = roomMayHelp                      ? kCopyAdvice
                                 : anyFailure && onlyNamesTooLong ? kCopyNameAdvice
                                 : anyFailure && onlyUnreachable  ? kProcAdvice
                                                                  : kCopyRefusedAdvice;
            *reason = (why + ".\n\n" + advice).c_str();
        }
        return InstallerResult::CopyFailed;
    }
    WaitOutSplash(settings);
    if (platform::IsTerminationRequested()) {
        return InstallerResult::Cancelled;
    }
    if (IsWindowsProgram(archive, entryName)) {
        return InstallerResult::LaunchFailed;
    }
    if (archive.GetReadError() != 0) {  // the look at the installer's first bytes was refused
        if (reason != nullptr) {
            *reason = DescribeUnreadablePackage(archive).c_str();
        }
        return InstallerResult::CopyFailed;
    }
    std::string launchFailure;
    const InstallerResult result = StartAndWait(copy.GetFile(), folders.back(), settings.commandLine, &launchFailure);
    if (result == InstallerResult::LaunchFailed && reason != nullptr) {
        *reason = launchFailure.c_str();
    }
    return result;
}

void SetInstallerRunHookForTests(InstallerRunHookForTests hook) { g_runHookForTests = std::move(hook); }

std::string DescribeUnreadablePackage(const CZipLiteArchive& archive) {
    if (archive.GetReadError() == 0) {
        return {};
    }
    const int error = archive.GetReadError();
    const std::string why =
        error == CZipLiteArchive::kReadCutShort ? " (it became shorter while it was read)" : SystemReason(error);
    return "This file, " + archive.GetPath() + ", could not be read" + why +
           ": the disk or disc it is on may be failing.\n\n" + kUnreadableAdvice;
}

std::string DescribeUnknownProgramPath(int error) {
    // Short enough for the whole box to fit a 640 x 480 screen.
    return "The system did not say where this program's own file is: /proc/self/exe could not be read" +
           SystemReason(error) + ", as where /proc is not mounted.\n\n" + kProcAdvice;
}

void RemoveAbandonedInstallerCopies() {
    // The folders are only looked in: a folder of the wrapper's own is made when a copy first needs it,
    // so a run that stops before one makes nothing.
    platform::RemoveAbandonedPrivateFolders(platform::HoldPrivateTempFolderIfThere());
    platform::RemoveAbandonedPrivateFolders(platform::HoldPrivateRuntimeFolder(false));
}
