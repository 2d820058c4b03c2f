// The installer's run inside the wrapper's process: where the copy goes when the temporary folder
// cannot take it, what the reason says, and that no path leaves the copy behind.
#include "wrapper/InstallerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/PrivateFolder.h"
#include "platform/TempFolder.h"
#include "platform/TerminationSignals.h"
#include "platform/TestSwitches.h"
#include "tests/support/HiddenProc.h"
#include "tests/support/TestEnvironment.h"
#include "tests/wrapper/WrapperTestSupport.h"
#include "wrapper/WrapperSettings.h"
#include "wrapper/ZipLiteArchive.h"

namespace {

namespace fs = std::filesystem;

class InstallerCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testenv::TestFolder();
        fs::create_directories(folder / "tmp");
        fs::create_directories(folder / "runtime");
        fs::permissions(folder / "runtime", fs::perms::owner_all);
        setenv("TMPDIR", (folder / "tmp").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
        WrapperSettings() = CWrapperSettings();
        WrapperSettings().verySilent = true;
    }
    void TearDown() override {
        ClearFaults();
        platform::SetTerminationRequestedForTests(false);
        unsetenv("TMPDIR");
        unsetenv("XDG_RUNTIME_DIR");
        WrapperSettings() = CWrapperSettings();
    }

    // Opens an archive whose installer is the given program text.
    void Wrap(const std::string& installer) {
        const std::string path =
            testenv::WriteFile("wrapped", ziplite::BuildWrapped("program", {{"Setup.exe", installer}})).string();
        ASSERT_TRUE(archive.Open(path.c_str()));
    }

    InstallerResult Run(CString* reason) { return RunInstaller(archive, "Setup.exe", WrapperSettings(), reason); }

    void ClearFaults() {
        for (const fs::path& parent : {folder / "tmp", OwnTempFolder()}) {
            platform::SetFolderRefusalForTests(parent.string(), 0);
            platform::SetFolderNoExecForTests(parent.string(), false);
        }
        platform::SetExecutableModeRefusalForTests(0);
        platform::SetBadSpotForTests(-1);
        platform::SetFolderNoExecForTests(platform::GetPrivateTempFolder(), false);
        platform::SetDiskSpaceForTests(-1, false);
    }

    // The wrapper's own folder in the temporary folder, "$TMPDIR/caromble-<uid>".
    fs::path OwnTempFolder() const { return folder / "tmp" / ("caromble-" + std::to_string(geteuid())); }

    // No copy and no run folder is left in either place.
    void ExpectNothingLeft() const {
        for (const char* place : {"tmp", "runtime"}) {
            for (const auto& entry : fs::recursive_directory_iterator(folder / place)) {
                EXPECT_EQ(entry.path().filename().string().rfind("run-", 0), std::string::npos)
                    << "left behind: " << entry.path();
            }
        }
    }

    fs::path folder;
    CZipLiteArchive archive;
};

// Records the path the installer was started by, and the file it leads to.
const std::string kRecordFolder = "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$(readlink -f \"$0\")\" > run-record.txt\n";

TEST_F(InstallerCopyTest, ATemporaryFolderThatCannotRunProgramsGivesWayToTheRuntimeFolder) {
    Wrap(kRecordFolder);
    platform::SetFolderNoExecForTests(platform::GetPrivateTempFolder(), true);
    CString reason;
    EXPECT_EQ(Run(&reason), InstallerResult::Finished);
    const std::string ran = testenv::ReadFile(folder / "run-record.txt");
    const std::string own = (folder / "runtime").string() + "/caromble-" + std::to_string(geteuid());
    // Started through the folder the wrapper holds, never by the folder's name.
    EXPECT_EQ(ran.rfind("/proc/" + std::to_string(getpid()) + "/fd/", 0), 0u) << ran;
    EXPECT_NE(ran.find("\n" + own + "/run-"), std::string::npos) << ran;
    ExpectNothingLeft();

    // With no runtime folder either, the reason names the folder and what is wrong with it.
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(Run(&reason), InstallerResult::CopyFailed);
    EXPECT_NE(std::string(reason.GetText()).find("mounted noexec"), std::string::npos) << reason.GetText();
    EXPECT_NE(std::string(reason.GetText()).find(platform::GetPrivateTempFolder()), std::string::npos);
    ExpectNothingLeft();
}

TEST_F(InstallerCopyTest, AFullDiskRunsNothingAndSaysSo) {
    Wrap(kRecordFolder + std::string(5000, '#'));
    for (const bool atClose : {false, true}) {
        SCOPED_TRACE(atClose);
        platform::SetDiskSpaceForTests(4096, atClose);
        CString reason;
        EXPECT_EQ(Run(&reason), InstallerResult::CopyFailed);
        const std::string text = reason.GetText();
        EXPECT_NE(text.find("could not be written whole to " + platform::GetPrivateTempFolder()), std::string::npos)
            << text;
        EXPECT_NE(text.find((folder / "runtime").string()), std::string::npos) << text;  // tried second
        EXPECT_FALSE(fs::exists(folder / "run-record.txt"));
        ExpectNothingLeft();
    }
}

// Each way the disk can refuse the copy is said with its own reason; only room, which a full disk or a
// used-up quota lacks, is asked for, and only a name too long is blamed on the name.
TEST_F(InstallerCopyTest, EachCopyFailureGivesItsOwnReasonAndAdvice) {
    struct FailureCase {
        int error;
        const char* before;  // the reason around each folder tried
        const char* after;
        const char* advice;
    };
    constexpr const char* kRoom = "Please make room or set TMPDIR to a folder that can run programs";
    constexpr const char* kAnother = "Please set TMPDIR to another folder that can run programs";
    const FailureCase cases[] = {
        {ENOSPC, "could not be written whole to ", " (No space left on device)", kRoom},
        {EDQUOT, "could not be written whole to ", " (Disk quota exceeded)", kRoom},
        {EPERM, "could not be written to ", " (Operation not permitted)", kAnother},
        {EACCES, "could not be written to ", " (Permission denied)", kAnother},
        {EIO, "could not be written to ", " (Input/output error)", kAnother},
        {ENAMETOOLONG, " bytes, a few more while it is written) is too long for ", "",
         "Please set TMPDIR to a folder with a shorter path"},
    };
    Wrap(kRecordFolder);
    // The loss shows at the write, or only at the close (the sync), as on a disk that buffers writes.
    for (const bool atClose : {false, true}) {
        for (const FailureCase& c : cases) {
            SCOPED_TRACE(std::to_string(c.error) + (atClose ? " at the close" : " at the write"));
            platform::SetDiskSpaceForTests(0, atClose, c.error);
            CString reason;
            EXPECT_EQ(Run(&reason), InstallerResult::CopyFailed);
            const std::string text = reason.GetText();
            for (const std::string& place : {platform::GetPrivateTempFolder(), platform::GetPrivateRuntimeFolder()}) {
                EXPECT_NE(text.find(c.before + place), std::string::npos) << text;
                EXPECT_NE(text.find(place + c.after), std::string::npos) << text;
            }
            EXPECT_NE(text.find(".\n\n" + std::string(c.advice)), std::string::npos) << text;
            const bool noRoom = c.error == ENOSPC || c.error == EDQUOT;
            EXPECT_EQ(text.find("make room") != std::string::npos, noRoom) << text;
            EXPECT_FALSE(fs::exists(folder / "run-record.txt"));
            ExpectNothingLeft();
        }
    }
}

// A TMPDIR whose path leaves no room for the wrapper's folder's name (the longest path is 4095 bytes)
// is said as such, with the advice of a shorter path: room or another folder as such would not help.
// One just short of that, so deep that the copy's whole path would pass the longest, is no hindrance:
// every step below the wrapper's folder goes through the folder it holds, never by the whole path.
TEST_F(InstallerCopyTest, ATemporaryFolderPathTooLongIsSaidAsSuch) {
    const std::string name = std::string(196, 's') + ".exe";
    const std::string path =
        testenv::WriteFile("wrapped", ziplite::BuildWrapped("program", {{name, kRecordFolder}})).string();
    ASSERT_TRUE(archive.Open(path.c_str()));
    unsetenv("XDG_RUNTIME_DIR");
    for (const size_t depth : {size_t{4085}, size_t{3950}}) {
        SCOPED_TRACE(depth);
        fs::path deep = folder / "tmp";
        while (deep.string().size() < depth) {
            deep /= std::string(std::min<size_t>(200, depth - deep.string().size()), 'd');
        }
        fs::create_directories(deep);
        setenv("TMPDIR", deep.c_str(), 1);
        CString reason;
        const InstallerResult result = RunInstaller(archive, name.c_str(), WrapperSettings(), &reason);
        const std::string text = reason.GetText();
        if (depth + ("/caromble-" + std::to_string(geteuid())).size() > 4095) {
            EXPECT_EQ(result, InstallerResult::CopyFailed);
            EXPECT_EQ(text, "No private folder could be made in " + deep.string() +
                                " (File name too long).\n\nPlease set TMPDIR to a folder with a shorter path, on a "
                                "file system that takes names of 255 bytes, then start this file again.");
            EXPECT_FALSE(fs::exists(folder / "run-record.txt"));
        } else {
            EXPECT_EQ(result, InstallerResult::Finished) << text;
            EXPECT_EQ(testenv::ReadFile(folder / "run-record.txt").rfind("/proc/", 0), 0u);
        }
        ExpectNothingLeft();
        fs::remove(folder / "run-record.txt");
    }
}

// Every step of the copy that fails is named with the system's own reason. Only a step that lacked
// room asks for room; a folder that refuses the copy or cannot run it asks for another TMPDIR; a
// package whose own disk refuses a read says so, and asks for no other folder.
TEST_F(InstallerCopyTest, EachFailedStepIsNamedWithTheSystemsReason) {
    constexpr const char* kRoom =
        "Please make room or set TMPDIR to a folder that can run programs, then start this file again.";
    constexpr const char* kAnother =
        "Please set TMPDIR to another folder that can run programs, then start this file again.";
    constexpr const char* kShorter =
        "Please set TMPDIR to a folder with a shorter path, on a file system that takes names of 255 bytes, then "
        "start this file again.";
    const std::string tmp = (folder / "tmp").string();
    const std::string own = OwnTempFolder().string() + "/";
    struct StepCase {
        const char* what;
        bool ownFolderMadeBefore;  // an earlier run made the wrapper's folder in TMPDIR
        std::function<void()> fault;
        std::string reason;  // "<package>" stands for the package's path
    };
    const StepCase cases[] = {
        {"a full disk at the write", true, [] { platform::SetDiskSpaceForTests(0, false, ENOSPC); },
         "The installer could not be written whole to " + own + " (No space left on device).\n\n" + kRoom},
        {"a used-up quota at the write", true, [] { platform::SetDiskSpaceForTests(0, false, EDQUOT); },
         "The installer could not be written whole to " + own + " (Disk quota exceeded).\n\n" + kRoom},
        {"a full disk at the run folder", true, [&] { platform::SetFolderRefusalForTests(own, ENOSPC); },
         "No folder could be made in " + own + " (No space left on device).\n\n" + kRoom},
        {"a TMPDIR the player may not write", false, [&] { platform::SetFolderRefusalForTests(tmp, EACCES); },
         "No private folder could be made in " + tmp + " (Permission denied).\n\n" + kAnother},
        {"a read-only TMPDIR", false, [&] { platform::SetFolderRefusalForTests(tmp, EROFS); },
         "No private folder could be made in " + tmp + " (Read-only file system).\n\n" + kAnother},
        {"a name too long for the wrapper's folder", false,
         [&] { platform::SetFolderRefusalForTests(tmp, ENAMETOOLONG); },
         "No private folder could be made in " + tmp + " (File name too long).\n\n" + kShorter},
        {"a name too long for the run's folder", true, [&] { platform::SetFolderRefusalForTests(own, ENAMETOOLONG); },
         "No folder could be made in " + own + " (File name too long).\n\n" + kShorter},
        {"a read-only TMPDIR with the wrapper's folder in it", true,
         [&] {
             platform::SetFolderRefusalForTests(tmp, EROFS);
             platform::SetFolderRefusalForTests(own, EROFS);
         },
         "No folder could be made in " + own + " (Read-only file system).\n\n" + kAnother},
        {"a file system that keeps no modes (FAT through FUSE)", true,
         [] { platform::SetExecutableModeRefusalForTests(ENOSYS); },
         "The copy in " + own + " could not be made runnable (Function not implemented).\n\n" + kAnother},
        {"a folder mounted noexec", true, [&] { platform::SetFolderNoExecForTests(own, true); },
         "Programs cannot be started from " + own + " (it is mounted noexec).\n\n" + kAnother},
        {"the package's own disk refusing a read", true,
         [this] {
             const std::string bytes = testenv::ReadFile(folder / "wrapped");
             platform::SetBadSpotForTests(static_cast<int64_t>(bytes.find("bad spot here")));
         },
         "This file, <package>, could not be read (Input/output error): the disk or disc it is on may be "
         "failing.\n\nPlease download this file again, onto another disk, then start it from there."},
    };
    Wrap(kRecordFolder + "# bad spot here\n");
    const std::string package = (folder / "wrapped").string();
    unsetenv("XDG_RUNTIME_DIR");  // one folder to try: the reason is that folder's alone
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(OwnTempFolder());
        if (c.ownFolderMadeBefore) {
            ASSERT_EQ(platform::GetPrivateTempFolder(), own);
        }
        c.fault();
        CString reason;
        EXPECT_EQ(Run(&reason), InstallerResult::CopyFailed);
        std::string expected = c.reason;
        if (const size_t at = expected.find("<package>"); at != std::string::npos) {
            expected.replace(at, 9, package);
        }
        EXPECT_EQ(std::string(reason.GetText()), expected);
        EXPECT_FALSE(fs::exists(folder / "run-record.txt"));
        ExpectNothingLeft();
        ClearFaults();
    }

    // A package that cannot be read is not tried in the second folder: the disk at fault is the package's.
    setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
    cases[std::size(cases) - 1].fault();
    CString reason;
    EXPECT_EQ(Run(&reason), InstallerResult::CopyFailed);
    EXPECT_EQ(std::string(reason.GetText()).find("TMPDIR"), std::string::npos) << reason.GetText();
    EXPECT_TRUE(fs::is_empty(folder / "runtime"));
    ExpectNothingLeft();
}

// Where /proc is not mounted, no folder is reached through the descriptor it was checked by: each
// is refused, as a folder that cannot be used, rather than used by its name, and the runtime folder
// is still tried; no other TMPDIR would help, so the box asks for /proc.
TEST_F(InstallerCopyTest, WithoutProcNoFolderIsUsedByItsName) {
    if (!testenv::CanHideProc()) {
        GTEST_SKIP() << "needs a mount namespace of its own (root) to hide /proc";
    }
    Wrap(kRecordFolder);
    const std::string reasonFile = (folder / "reason.txt").string();
    EXPECT_EXIT(
        {
            if (!testenv::HideProc()) {
                _exit(2);
            }
            CString reason;
            const bool failed = Run(&reason) == InstallerResult::CopyFailed;
            testenv::WriteFile(reasonFile, reason.GetText());
            _exit(failed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    const std::string said =
        " (/proc, the one way to it that no one else can change, could not be read: No such "
        "file or directory)";
    EXPECT_EQ(testenv::ReadFile(reasonFile), "No private folder could be used in " + (folder / "tmp").string() + said +
                                                 ", and no private folder could be used in " +
                                                 (folder / "runtime").string() + said +
                                                 ".\n\nPlease start this file where /proc is mounted.");
    EXPECT_FALSE(fs::exists(folder / "run-record.txt"));
    ExpectNothingLeft();
}

TEST_F(InstallerCopyTest, ATerminationRequestStartsNothing) {
    Wrap(kRecordFolder);
    platform::SetTerminationRequestedForTests(true);
    CString reason;
    EXPECT_EQ(Run(&reason), InstallerResult::Cancelled);
    EXPECT_FALSE(fs::exists(folder / "run-record.txt"));
    ExpectNothingLeft();
}

// The thread that waits for the installer while another thread exits; 0 outside that test.
std::atomic<pid_t> g_waitingThread{0};

// How many times the thread has gone to sleep of its own accord; -1 when that cannot be read.
long TimesAsleep(pid_t thread) {
    const std::string path = "/proc/self/task/" + std::to_string(thread) + "/status";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    char text[4096] = {};
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    const char* field = got > 0 ? std::strstr(text, "voluntary_ctxt_switches:") : nullptr;
    return field != nullptr ? std::strtol(field + std::strlen("voluntary_ctxt_switches:"), nullptr, 10) : -1;
}

// Runs after every static destructor: holds that exit until the waiting thread has woken and looked
// at its installer once more, on what the exit has destroyed by then. The limit only guards against
// a hang.
void HoldTheExitForAnotherLook() {
    const pid_t waiting = g_waitingThread.load();
    const long start = waiting != 0 ? TimesAsleep(waiting) : -1;
    if (start < 0) {
        return;
    }
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Two sleeps more: one whole look lies between them.
    while (TimesAsleep(waiting) < start + 2 && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Registered before any static object is made, so that it runs after they are all destroyed.
__attribute__((constructor(101))) void RegisterTheHold() { std::atexit(HoldTheExitForAnotherLook); }

// A lost display ends the process through exit on the way: the exit handler takes the copy away.
// The installer lives until the test ends it, so the run is still waiting when the exit comes and
// nothing else ends the process meanwhile; it keeps waiting while the exit runs.
TEST_F(InstallerCopyTest, ExitingOnTheWayLeavesNoCopy) {
    Wrap("#!/bin/sh\necho $$ > installer-pid\n: > installer-started\nexec sleep 600 </dev/null >/dev/null 2>&1\n");
    EXPECT_EXIT(
        {
            g_waitingThread = gettid();
            std::thread([this] {
                while (!fs::exists(folder / "installer-started")) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                std::exit(3);
            }).detach();
            (void)Run(nullptr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), "");
    ExpectNothingLeft();
    kill(std::stoi(testenv::ReadFile(folder / "installer-pid")), SIGKILL);
}

// An installer asked to end that does not is waited for 10 seconds (on the tests' clock); then the
// run ends and its copy goes, the installer still running.
TEST_F(InstallerCopyTest, AnInstallerThatDoesNotEndIsWaitedForTenSeconds) {
    Wrap("#!/bin/sh\ntrap '' TERM INT\necho $$ > installer-pid\n: > installer-started\nexec sleep 60\n");
    platform::DriveClock(1000);
    std::atomic<bool> returned{false};
    std::thread clock([&] {
        while (!fs::exists(folder / "installer-started")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        platform::SetTerminationRequestedForTests(true);
        while (!returned) {
            platform::AdvanceCounter(500);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const InstallerResult result = Run(nullptr);
    const uint64_t waited = platform::ReadCounter();
    returned = true;
    clock.join();
    platform::ReleaseClock();
    EXPECT_EQ(result, InstallerResult::Cancelled);
    EXPECT_GE(waited, 10000u);
    const pid_t installer = std::stoi(testenv::ReadFile(folder / "installer-pid"));
    EXPECT_EQ(kill(installer, 0), 0);  // still running: it ignored the signal
    kill(installer, SIGKILL);
    ExpectNothingLeft();
}

// The same during the copy: the part copied goes with its folder.
TEST_F(InstallerCopyTest, ExitingDuringTheCopyLeavesNoPart) {
    if (!platform::AreTestSwitchesBuiltIn()) {
        GTEST_SKIP() << "this build does not honour the test switches (the copy pause)";
    }
    Wrap("#!/bin/sh\n" + std::string(3u << 20, '#'));
    const fs::path chunks = folder / "copied-chunks.txt";
    setenv("CAROMBLE_COPY_PAUSE", chunks.c_str(), 1);
    EXPECT_EXIT(
        {
            std::thread([chunks] {
                while (testenv::ReadFile(chunks).empty()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                std::exit(3);
            }).detach();
            (void)Run(nullptr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), "");
    unsetenv("CAROMBLE_COPY_PAUSE");
    EXPECT_EQ(testenv::ReadFile(chunks), "1\n");
    ExpectNothingLeft();
}

}  // namespace
