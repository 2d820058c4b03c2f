// The wrapper's steps: read the archive and its settings, record the partner, show the splash,
// copy "Channel.dat" and the installer out, run it and clean up. Every path ends with exit code 0.
#include "wrapper/WrapperStart.h"

#include <memory>

#include "engine/core/CommandLine.h"
#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "engine/core/SystemHelpers.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/TerminationSignals.h"
#include "wrapper/InstallerRun.h"
#include "wrapper/PartnerValues.h"
#include "wrapper/SplashWindow.h"
#include "wrapper/WrapperSettings.h"
#include "wrapper/ZipLiteArchive.h"
#include "wrapper/ZipLiteChecks.h"
#include "wrapper/ZipLiteEntryList.h"

namespace {

constexpr const char* kSettingsEntry = "settings.txt";
// An entry that does not match the archive's checks: the download is damaged and nothing of it is used.
constexpr const char* kDamagedMessage = "Found a damaged file in wrapper.";

// Reads "settings.txt" into the record; false when the archive has no such entry.
bool ReadSettingsEntry(CZipLiteArchive& archive, CWrapperSettings& settings) {
    auto buffer = std::make_unique<CMemoryFileBuf>();
    if (!archive.CopyEntryToMemory(kSettingsEntry, *buffer)) {
        return false;
    }
    CFileStream stream;
    if (stream.Attach(std::move(buffer), kOpenRead)) {
        ParseWrapperSettings(settings, stream);
        stream.Close();
    }
    return true;
}

// The entries, the checks entry named as what it is, and what reading every entry through found.
CString FormatEntries(const CZipLiteEntryList& entries, CZipLiteArchive& archive) {
    CString text;
    text.AppendFormat("Entries (%d):\n", entries.GetCount());
    for (int i = 0; i < entries.GetCount(); ++i) {
        const CString name = entries.GetName(i);
        if (CompareNoCase(name.GetText(), kZipLiteChecksEntry) == 0) {
            text.AppendFormat("  %s  (sizes and checksums of the other %d entries)\n", name.GetText(),
                              entries.GetCount() - 1);
        } else {
            text.AppendFormat("  %s  (%u bytes)\n", name.GetText(), entries.GetSize(i));
        }
    }
    if (archive.GetChecks() == CZipLiteArchive::Checks::Absent) {
        text += "Checks: none (made without checksums)\n";
    } else {
        text += archive.VerifyEntries() ? "Checks: every entry is whole\n" : "Checks: DAMAGED, download it again\n";
    }
    return text;
}

// Steps 4 to 12 over an open archive; the error to show, or null. *reason says what failed on this
// machine when that is known (the archive itself is then not to blame).
const char* RunFromArchive(CZipLiteArchive& archive, CZipLiteEntryList& entries, CWrapperSettings& settings,
                           CString* reason) {
    if (archive.ListEntries(entries) <= 0) {
        return "Didn't find any files in wrapper.";
    }
    // Each entry is checked as it is read; a damaged one has no effect and ends the run.
    if (ReadSettingsEntry(archive, settings)) {
        WriteChannelRegistryValues(settings);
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
    PumpSplashProgress(1.0f);
    CopyChannelFile(archive, settings);
    if (archive.IsDamaged()) {
        return kDamagedMessage;
    }
    CString installer;
    if (!FindInstallerEntry(entries, &installer)) {
        return "Didn't find an installer exe file.";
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
    if (!OpenOwnArchive(archive)) {
        ShowWrapperError("Couldn't open this file as a ZipLite archive.");
        return;
    }
    CZipLiteEntryList entries;
    if (archive.ListEntries(entries) <= 0) {
        archive.Close();
        ShowWrapperError("Didn't find any files in wrapper.");
        return;
    }
    CWrapperSettings settings;
    const bool found = ReadSettingsEntry(archive, settings);
    CString text = FormatEntries(entries, archive);
    const bool damaged = archive.IsDamaged();
    archive.Close();
    if (!found && !damaged) {
        ShowWrapperError(
            "Couldn't find \"settings.txt\" file. Either an error has occured or wrapper has not been applied.\n");
        return;
    }
    if (found) {
        text += "\nSettings:\n";
        text += FormatWrapperSettings(settings);
    }
    platform::ShowMessageBox("Wrapped file information", text.GetText());
}

CString FormatWrapperError(const char* message, const char* reason) {
    CString text;
    if (reason != nullptr && *reason != 0) {
        // The file is whole; downloading it again would not help.
        text.Format(
            "%s\n\n%s\n\nPlease make room or set TMPDIR to a folder that can run programs, then start this file "
            "again. If the problem persists then please contact Quillon Entertainment for assistance (see %s for "
            "contact details).",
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

bool OpenOwnArchive(CZipLiteArchive& archive) { return archive.Open(platform::GetProgramPath().c_str()); }

void ExitWrapper(int code) { platform::ExitProcess(code); }

int WrapperWinMain(const char* commandLine) {
    CWrapperSettings& settings = WrapperSettings();
    // Before the video system starts, so a Ctrl+C cancels the run instead of closing the splash.
    platform::CatchTerminationSignals();
    if (!ParseWrapperCommandLine(commandLine)) {
        return 0;
    }
    RemoveAbandonedInstallerCopies();
    CZipLiteArchive archive;
    if (!OpenOwnArchive(archive)) {
        ShowWrapperError("Couldn't open this file as a ZipLite archive.");
        return 0;
    }
    CZipLiteEntryList entries;
    CString reason;
    const char* error = RunFromArchive(archive, entries, settings, &reason);
    archive.Close();
    if (error != nullptr && !platform::IsTerminationRequested()) {
        ShowWrapperError(error, reason.GetText());
    }
    settings.splashWindow.reset();
    entries.RemoveAll();
    return 0;
}
