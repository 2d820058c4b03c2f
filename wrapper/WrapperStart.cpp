// The wrapper's steps: read the archive and its settings, record the partner, show the splash,
// copy "Channel.dat" and the installer out, run it and clean up. Every path ends with exit code 0.
#include "wrapper/WrapperStart.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/CommandLine.h"
#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "engine/core/SystemHelpers.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/TerminationSignals.h"
#include "platform/TestSwitches.h"
#include "platform/Window.h"
#include "wrapper/InstallerRun.h"
#include "wrapper/PartnerValues.h"
#include "wrapper/SplashWindow.h"
#include "wrapper/WrapperSettings.h"
#include "wrapper/ZipLiteArchive.h"
#include "wrapper/ZipLiteChecks.h"
#include "wrapper/ZipLiteEntryList.h"

namespace {

constexpr const char* kSettingsEntry = "settings.txt";
constexpr const char* kNotAnArchiveMessage = "Couldn't open this file as a ZipLite archive.";
// The system would not say where the program's own file is: it may well be whole.
constexpr const char* kOwnFileUnknownMessage = "Couldn't find this program's own file.";
// An entry that does not match the archive's checks: the download is damaged and nothing of it is used.
constexpr const char* kDamagedMessage = "Found a damaged file in wrapper.";
// The disk the file is on refused a read while its bytes were checked: nothing says they are damaged.
constexpr const char* kUnreadableMessage = "Couldn't read this file.";

// The box's message and reason for a package its disk would not read whole.
const char* UnreadablePackage(const CZipLiteArchive& archive, CString* reason) {
    *reason = DescribeUnreadablePackage(archive).c_str();
    return kUnreadableMessage;
}

bool IsChecksEntry(const CZipLiteEntryList& entries, int i) {
    return CompareNoCase(entries.GetName(i).GetText(), kZipLiteChecksEntry) == 0;
}

// The entries running on in lines of at most columns characters, with or without their sizes.
std::vector<std::string> RunOnEntries(const CZipLiteEntryList& entries, int columns, bool sizes) {
    std::vector<std::string> lines(1);
    for (int i = 0; i < entries.GetCount(); ++i) {
        std::string item = entries.GetName(i).GetText();
        if (IsChecksEntry(entries, i)) {
            item += " (checksums)";
        } else if (sizes) {
            item += " (" + std::to_string(entries.GetSize(i)) + ")";
        }
        item += i + 1 < entries.GetCount() ? "," : "";
        std::string& line = lines.back();
        if (!line.empty() && line.size() + 1 + item.size() > static_cast<size_t>(columns)) {
            lines.push_back(item);
        } else {
            line += (line.empty() ? "" : " ") + item;
        }
    }
    return lines;
}

// One entry a line with its size. When that would take more than lines lines, the entries run on
// in lines of at most columns characters (without their sizes when even that is too long), so that
// a box of many entries still fits the screen.
CString FormatEntries(const CZipLiteEntryList& entries, int lines, int columns) {
    CString text;
    if (entries.GetCount() < lines) {
        text.AppendFormat("Entries (%d):\n", entries.GetCount());
        for (int i = 0; i < entries.GetCount(); ++i) {
            if (IsChecksEntry(entries, i)) {
                text.AppendFormat("  %s  (sizes and checksums of the other %d entries)\n", entries.GetName(i).GetText(),
                                  entries.GetCount() - 1);
            } else {
                text.AppendFormat("  %s  (%u bytes)\n", entries.GetName(i).GetText(), entries.GetSize(i));
            }
        }
        return text;
    }
    std::vector<std::string> runOn = RunOnEntries(entries, columns, true);
    if (static_cast<int>(runOn.size()) < lines) {
        text.AppendFormat("Entries (%d, sizes in bytes):\n", entries.GetCount());
    } else {
        uint64_t total = 0;
        for (int i = 0; i < entries.GetCount(); ++i) {
            total += IsChecksEntry(entries, i) ? 0 : entries.GetSize(i);
        }
        runOn = RunOnEntries(entries, columns, false);
        text.AppendFormat("Entries (%d, %llu bytes in all):\n", entries.GetCount(),
                          static_cast<unsigned long long>(total));
    }
    for (const std::string& line : runOn) {
        text.AppendFormat("%s\n", line.c_str());
    }
    return text;
}

// Why a run refuses the installer's name, which its copy's name could not hold; empty when it fits.
std::string InstallerNameRefusal(const CString& installer) {
    if (installer.GetLength() <= GetMaxInstallerNameLength()) {
        return {};
    }
    return "The installer's name in this file is " + std::to_string(installer.GetLength()) +
           " bytes long: too long for the name of the copy it runs from, which allows at most " +
           std::to_string(GetMaxInstallerNameLength()) + ".";
}

// What reading every entry through against the checks entry found.
std::string ChecksLine(CZipLiteArchive& archive) {
    if (archive.GetChecks() == CZipLiteArchive::Checks::Absent) {
        return "Checks: none (made without checksums)\n";
    }
    if (!archive.VerifyEntries()) {
        const std::string& part = archive.GetDamagedPart();
        return "Checks: DAMAGED" + (part.empty() ? std::string() : " (" + part + ")") + ", download it again\n";
    }
    return archive.HasProgramCheck() ? kProgramCheckedLine : "Checks: every entry is whole\n";
}

// The bytes the pass over every entry reads, and those of the installer, which the copy reads again:
// the splash's bar shows both reads.
void ShareBarByBytes(const CZipLiteEntryList& entries, const CString& installer, CWrapperSettings& settings) {
    uint64_t checked = 0;
    uint64_t copied = 0;
    for (int i = 0; i < entries.GetCount(); ++i) {
        checked += entries.GetSize(i);
        if (copied == 0 && entries.GetName(i) == installer) {
            copied = entries.GetSize(i);
        }
    }
    ShareSplashBar(settings, checked, copied);
}

// Steps 4 to 12 over an open archive; the error to show, or null. *reason says what failed on this
// machine when that is known (the archive itself is then not to blame).
const char* RunFromArchive(CZipLiteArchive& archive, CZipLiteEntryList& entries, CWrapperSettings& settings,
                           CString* reason) {
    if (archive.ListEntries(entries) <= 0) {
        return archive.GetReadError() != 0 ? UnreadablePackage(archive, reason) : "Didn't find any files in wrapper.";
    }
    // The directory alone refuses a package without an installer, or with one whose name cannot be a
    // file name or is too long for the copy's (a package other tools made, or a tampered one with
    // valid checks).
    CString installer;
    if (!FindInstallerEntry(entries, &installer)) {
        return "Didn't find an installer exe file.";
    }
    if (!IsPlainEntryName(installer.GetText())) {
        return "Couldn't copy out the exe file.";
    }
    if (const std::string refusal = InstallerNameRefusal(installer); !refusal.empty()) {
        // The package is whole and would fail the same way again: the name is to blame, not the download.
        *reason =
            (refusal + "\n\nPlease ask the file's distributor for one whose installer has a shorter name.").c_str();
        return "Couldn't copy out the exe file.";
    }
    // Nothing is stored, copied or run before every entry has been read through against its check,
    // so that a damaged download changes nothing. The settings and the splash are read (and checked)
    // first, so that the splash is up during the pass; the partner values wait for its end.
    const SettingsEntry settingsEntry = ReadSettingsEntry(archive, settings);
    if (settingsEntry == SettingsEntry::Unreadable) {
        return UnreadablePackage(archive, reason);
    }
    if (archive.IsDamaged()) {
        return kDamagedMessage;
    }
    if (!settings.verySilent) {
        LoadSplashPicture(settings, archive);
        if (archive.IsDamaged()) {
            return kDamagedMessage;
        }
        ShowSplashWindow(settings);
    }
    settings.startTick = GetTickCount32();
    const bool checked = archive.GetChecks() != CZipLiteArchive::Checks::Absent;
    if (checked) {
        ShareBarByBytes(entries, installer, settings);
    }
    // The pass over every entry before the first effect: the splash is kept up, its bar moved and a
    // termination request heard after each chunk read.
    PumpSplashCheckProgress(1.0f);
    if (checked && !archive.VerifyEntries(PumpSplashCheckProgress)) {
        return platform::IsTerminationRequested() ? nullptr : kDamagedMessage;
    }
    // A read the disk refused on the way (of a record, the splash picture or the checks) may have hidden
    // what a whole read shows: nothing is stored, copied or run from a package not read whole.
    if (archive.GetReadError() != 0) {
        return UnreadablePackage(archive, reason);
    }
    if (settingsEntry == SettingsEntry::Read) {
        WriteChannelRegistryValues(settings);
    }
    if (!CopyChannelFile(archive, settings)) {
        return UnreadablePackage(archive, reason);
    }
    if (archive.IsDamaged()) {
        return kDamagedMessage;
    }
    switch (RunInstaller(archive, installer.GetText(), settings, reason)) {
        case InstallerResult::CopyFailed:
            return archive.IsDamaged() ? kDamagedMessage : "Couldn't copy out the exe file.";
        case InstallerResult::LaunchFailed: return "Couldn't launch installer.";
        case InstallerResult::Finished:
        case InstallerResult::Cancelled: break;
    }
    return nullptr;
}

}  // namespace

bool ParseWrapperCommandLine(const char* commandLine) {
    WrapperSettings().commandLine = commandLine != nullptr ? commandLine : "";
    SetCommandLine(WrapperSettings().commandLine.GetText());
    if (HasCommandLineSwitch("/?")) {
        ShowWrapperUsage();
        ExitWrapper(0);
    }
    if (HasCommandLineSwitch("/i")) {
        ShowWrappedFileInfo();
        return false;
    }
    if (HasCommandLineSwitch("/verysilent")) {
        WrapperSettings().verySilent = true;
    }
    return true;
}

void ShowWrapperUsage() {
    platform::ShowMessageBox("Usage:",
                             "Usage: [options]\n"
                             "\n"
                             "Options:\n"
                             " /?    Display Usage\n"
                             " /i    Display information about wrapped file.\n");
}

void ShowWrappedFileInfo() {
    CZipLiteArchive archive;
    CString reason;
    if (const char* error = OpenOwnArchive(archive, &reason)) {
        ShowWrapperError(error, reason.GetText());
        return;
    }
    CZipLiteEntryList entries;
    const bool listed = archive.ListEntries(entries) > 0;
    CWrapperSettings settings;
    const bool found = listed && ReadSettingsEntry(archive, settings) == SettingsEntry::Read;
    const std::string checks = listed ? ChecksLine(archive) : std::string();
    const bool damaged = archive.IsDamaged();
    archive.Close();
    // What could not be read is not told as missing or damaged.
    if (archive.GetReadError() != 0) {
        ShowWrapperError(kUnreadableMessage, DescribeUnreadablePackage(archive).c_str());
        return;
    }
    if (!listed) {
        ShowWrapperError("Didn't find any files in wrapper.");
        return;
    }
    if (!found && !damaged) {
        ShowWrapperError(
            "Couldn't find \"settings.txt\" file. Either an error has occured or wrapper has not been applied.\n");
        return;
    }
    // The checks may find every entry whole where a run still refuses the package.
    CString installer;
    const std::string refusal = FindInstallerEntry(entries, &installer) ? InstallerNameRefusal(installer) : "";
    const std::string installerLine =
        refusal.empty() ? "" : "Installer: a run would refuse its name. " + refusal + "\n";
    const CString settingsText = found ? FormatWrapperSettings(settings) : CString();
    // The lines the entries may take in the box: what the screen holds less the settings, the checks
    // line, the installer's line and the headings. Without a screen the text goes to standard error, one entry a line.
    int entryLines = std::numeric_limits<int>::max();
    int columns = std::numeric_limits<int>::max();
    if (!platform::IsHeadless()) {
        const platform::DesktopSize desktop = platform::GetMessageBoxScreenSize();
        const int settingsLines = static_cast<int>(
            std::count(settingsText.GetText(), settingsText.GetText() + settingsText.GetLength(), '\n'));
        entryLines = platform::GetMessageBoxLines(desktop.height) - settingsLines - 4 - (refusal.empty() ? 0 : 1);
        columns = platform::GetMessageBoxColumns(desktop.width);
    }
    CString text = FormatEntries(entries, entryLines, columns);
    text += checks.c_str();
    text += installerLine.c_str();
    if (found) {
        text += "\nSettings:\n";
        text += settingsText;
    }
    platform::ShowMessageBox("Wrapped file information", text.GetText());
}

CString FormatWrapperError(const char* message, const char* reason) {
    CString text;
    if (reason != nullptr && *reason != 0) {
        // The file is whole; downloading it again would not help. The reason says what to do instead.
        text.Format(
            "%s\n\n%s If the problem persists then please contact Quillon Entertainment for assistance (see %s "
            "for contact details).",
            message, reason, kStoreWebAddress);
        return text;
    }
    text.Format(
        "%s\n\nThis file appears to be corrupted. Please try downloading it again. If the problem persists then "
        "please contact Quillon Entertainment for assistance (see %s for contact details).",
        message, kStoreWebAddress);
    return text;
}

void ShowWrapperError(const char* message, const char* reason) {
    WrapperSettings().splashWindow.reset();
    platform::ShowMessageBox("Error", FormatWrapperError(message, reason).GetText());
}

const char* OpenOwnArchive(CZipLiteArchive& archive, CString* reason) {
    errno = 0;
    const std::string path = platform::GetProgramPath();
    if (path.empty()) {
        *reason = DescribeUnknownProgramPath(errno).c_str();
        return kOwnFileUnknownMessage;
    }
    // Test builds: one call on the package of each kind asked for fails, as on a scratched disc.
    for (const platform::FileCall call : platform::kFileCalls) {
        if (const int64_t ordinal = platform::GetFailedCallForTests(call); ordinal > 0) {
            platform::FailFileCallForTests(path, call, ordinal, EIO);
        }
    }
    if (const int64_t ordinal = platform::GetEndedReadForTests(); ordinal > 0) {
        platform::FailFileCallForTests(path, platform::FileCall::Read, ordinal, 0);
    }
    if (!archive.Open(path.c_str())) {
        // A call the disk refused is no sign of a damaged download.
        return archive.GetReadError() != 0 ? UnreadablePackage(archive, reason) : kNotAnArchiveMessage;
    }
    return nullptr;
}

SettingsEntry ReadSettingsEntry(CZipLiteArchive& archive, CWrapperSettings& settings) {
    auto buffer = std::make_unique<CMemoryFileBuf>();
    if (!archive.CopyEntryToMemory(kSettingsEntry, *buffer)) {
        return archive.GetReadError() != 0 ? SettingsEntry::Unreadable : SettingsEntry::Absent;
    }
    CFileStream stream;
    if (stream.Attach(std::move(buffer), kOpenRead)) {
        ParseWrapperSettings(settings, stream);
        stream.Close();
    }
    return SettingsEntry::Read;
}

void ExitWrapper(int code) { platform::ExitProcess(code); }

int WrapperWinMain(const char* commandLine) {
    CWrapperSettings& settings = WrapperSettings();
    // Before the video system starts, so a Ctrl+C cancels the run instead of closing the splash. A
    // box waits for its button in a loop of its own: a signal then ends the run at once, as every
    // box comes when nothing is left to clean up.
    platform::CatchTerminationSignals();
    platform::EndBlockingWaitsOnRequest(0);
    // Test builds: a bad spot in the package's file, as on a failing disk or disc.
    if (const int64_t spot = platform::GetBadSpotForTests(); spot >= 0) {
        platform::SetBadSpotForTests(spot);
    }
    if (!ParseWrapperCommandLine(commandLine)) {
        return 0;
    }
    CZipLiteArchive archive;
    CString reason;
    const char* error = OpenOwnArchive(archive, &reason);
    const bool opened = error == nullptr;
    // The program's own bytes are checked before it does anything: a damaged one may do anything.
    const bool programWhole = !opened || archive.VerifyProgram();
    if (programWhole) {
        RemoveAbandonedInstallerCopies();
    }
    if (!opened) {
        ShowWrapperError(error, reason.GetText());
        return 0;
    }
    CZipLiteEntryList entries;
    error = programWhole ? RunFromArchive(archive, entries, settings, &reason) : kDamagedMessage;
    // What the directory or the checks seemed to lack may only have been unread.
    if (error != nullptr && reason.IsEmpty() && archive.GetReadError() != 0) {
        error = UnreadablePackage(archive, &reason);
    }
    archive.Close();
    if (error != nullptr && !platform::IsTerminationRequested()) {
        ShowWrapperError(error, reason.GetText());
    }
    // Test builds: a failure asked for past the last call of its kind is said, so that a sweep over the
    // calls knows its end.
    if (platform::IsFileCallFailurePendingForTests()) {
        std::fprintf(stderr,
                     "No call failed: the package had fewer calls of a kind than a CAROMBLE_FAILED_ or "
                     "CAROMBLE_ENDED_ switch says.\n");
    }
    settings.splashWindow.reset();
    entries.RemoveAll();
    return 0;
}
