// The installer's run in a TMPDIR where another user may rename entries: that user exchanges the
// wrapper's checked folder for one of their own at each point between the check and the start, and
// neither the run's folder, the copy nor the program started may come from their folder.
#include "wrapper/InstallerRun.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/TempFolder.h"
#include "tests/support/TestEnvironment.h"
#include "tests/wrapper/WrapperTestSupport.h"
#include "wrapper/WrapperSettings.h"
#include "wrapper/ZipLiteArchive.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 4242;

// Records the path the installer was started by, and the file it leads to.
const std::string kRecordingInstaller =
    "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$(readlink -f \"$0\")\" > installer-record.txt\n";

// The base folders a TMPDIR may be: who owns it, its mode, and whether the other user may rename the
// wrapper's folder in it.
struct BaseCase {
    const char* what;
    uid_t owner;
    mode_t mode;
    bool otherMayRename;
};
const BaseCase kBases[] = {
    {"a folder of root's that everyone may write, without the sticky bit", 0, 0777, true},
    {"a shared folder (sticky) of the other user's", kOtherUser, 01777, true},
    {"a shared folder (sticky) of root's, as /tmp", 0, 01777, false},
    {"a folder of the player's own", 0, 0700, false},
};

class InstallerFolderSwapTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "needs root to act as another user";
        }
        folder = testenv::TestFolder();
        base = folder / "base";
        setenv("TMPDIR", base.c_str(), 1);
        unsetenv("XDG_RUNTIME_DIR");
        WrapperSettings() = CWrapperSettings();
        WrapperSettings().verySilent = true;
        const std::string path =
            testenv::WriteFile("wrapped", ziplite::BuildWrapped("program", {{"Setup.exe", kRecordingInstaller}}))
                .string();
        ASSERT_TRUE(archive.Open(path.c_str()));
    }
    void TearDown() override {
        SetInstallerRunHookForTests(nullptr);
        unsetenv("TMPDIR");
        WrapperSettings() = CWrapperSettings();
    }

    // A fresh base of the case, holding the wrapper's folder as an earlier run left it.
    void MakeBase(const BaseCase& c) {
        fs::remove_all(base);
        fs::create_directories(base);
        ASSERT_EQ(chown(base.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(chmod(base.c_str(), c.mode), 0);
        ASSERT_EQ(platform::GetPrivateTempFolder(), Own().string() + "/");
        ownFolder = InodeOf(Own());
    }

    fs::path Own() const { return base / ("caromble-" + std::to_string(geteuid())); }

    static ino_t InodeOf(const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
        return info.st_ino;
    }

    // The other user's folder, which holds a program of theirs under each name the run gave its
    // folder and its copy so far.
    void MakeTheirFolder() {
        const fs::path theirs = base / "theirs";
        fs::create_directories(theirs);
        for (const auto& run : fs::directory_iterator(Own())) {
            if (run.path().filename().string().rfind("run-" + std::to_string(getpid()) + "-", 0) != 0) {
                continue;
            }
            fs::create_directories(theirs / run.path().filename());
            for (const auto& copy : fs::directory_iterator(run.path())) {
                const fs::path program = theirs / run.path().filename() / copy.path().filename();
                testenv::WriteFile(program, "#!/bin/sh\n: > '" + (folder / "theirs-ran").string() + "'\n");
                ASSERT_EQ(chmod(program.c_str(), 0755), 0);
            }
        }
        for (const auto& entry : fs::recursive_directory_iterator(theirs)) {
            ASSERT_EQ(lchown(entry.path().c_str(), kOtherUser, kOtherUser), 0);
        }
        ASSERT_EQ(chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
        ASSERT_EQ(chmod(theirs.c_str(), 0777), 0);
    }

    // As the other user, exchanges the wrapper's folder with theirs; the errno of the exchange, 0 when
    // it was made.
    int ExchangeAsTheOtherUser() {
        const int at = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const std::string own = Own().filename().string();
        const pid_t child = fork();
        if (child == 0) {
            if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) {
                _exit(255);
            }
            _exit(renameat2(at, own.c_str(), at, "theirs", RENAME_EXCHANGE) == 0 ? 0 : errno);
        }
        close(at);
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
    }

    fs::path folder;
    fs::path base;
    ino_t ownFolder = 0;
    CZipLiteArchive archive;
};

// At each point between the check and the start, the other user exchanges the folders where the base
// lets them: the installer still runs from the folder the wrapper checked, their program never runs,
// and nothing of the run is left in either folder.
TEST_F(InstallerFolderSwapTest, AFolderExchangedAfterItsCheckIsNeverUsed) {
    for (const BaseCase& c : kBases) {
        for (const InstallerRunPoint point : {InstallerRunPoint::FolderHeld, InstallerRunPoint::CopyReady}) {
            SCOPED_TRACE(std::string(c.what) + (point == InstallerRunPoint::FolderHeld ? ", once the folder is held"
                                                                                       : ", once the copy is ready"));
            MakeBase(c);
            int exchange = -1;
            SetInstallerRunHookForTests([&](InstallerRunPoint at, const std::string& name) {
                EXPECT_EQ(name, Own().string() + "/");
                if (at == point) {
                    MakeTheirFolder();
                    exchange = ExchangeAsTheOtherUser();
                }
            });
            CString reason;
            EXPECT_EQ(RunInstaller(archive, "Setup.exe", WrapperSettings(), &reason), InstallerResult::Finished)
                << reason.GetText();
            SetInstallerRunHookForTests(nullptr);
            EXPECT_EQ(exchange == 0, c.otherMayRename) << exchange;

            EXPECT_FALSE(fs::exists(folder / "theirs-ran"));
            const std::string record = testenv::ReadFile(folder / "installer-record.txt");
            EXPECT_EQ(record.rfind("/proc/" + std::to_string(getpid()) + "/fd/", 0), 0u) << record;
            // The file that ran lay in a run folder of the folder checked, wherever that is now.
            const size_t second = record.find('\n') + 1;
            const fs::path ran = record.substr(second, record.find('\n', second) - second);
            EXPECT_EQ(InodeOf(ran.parent_path().parent_path()), ownFolder) << ran;
            // Nothing of the run is left: in the folder checked, and in theirs, which holds only what is theirs.
            for (const fs::path& name : {Own(), base / "theirs"}) {
                for (const auto& entry : fs::recursive_directory_iterator(name)) {
                    struct stat info {};
                    ASSERT_EQ(lstat(entry.path().c_str(), &info), 0);
                    EXPECT_EQ(info.st_uid, InodeOf(name) == ownFolder ? 0u : kOtherUser) << entry.path();
                }
            }
            fs::remove(folder / "installer-record.txt");
            fs::remove(folder / "theirs-ran");
        }
    }
}

}  // namespace
