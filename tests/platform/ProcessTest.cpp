/*
 * Tests the per-name instance lock and several folder lookups, using forked children as the other
 * processes. AcquireInstanceLock keeps a lock file named <name>-<uid>.lock open. A second process
 * asking for the same name is refused, the lock goes when its holder ends, and neither started nor
 * forked programs keep it. The remaining tests check which program, current, config and lock
 * folders are picked from environment variables, and how IsFolderWritable treats modes, spellings
 * and a test-only mark.
 */
#include "platform/Process.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Builds the path where the lock is expected: the name, a dash, the real user id and .lock, inside
// the given folder.
std::string LockFile(const std::string& name, const fs::path& folder = testenv::TestFolder()) {
    return (folder / (name + "-" + std::to_string(getuid()) + ".lock")).string();
}

// Runs the check in a forked child and returns its exit code.
template <typename Check>
int InChild(Check check) {
    const pid_t child = fork();
    if (child == 0) {
        // _exit ends the child without running the parent's exit handlers or flushing its copied
        // output buffers.
        _exit(check());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal gives -1, which matches neither code below.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr int kAcquired = 10;
constexpr int kRefused = 20;

int TryLock(const char* name) { return platform::AcquireInstanceLock(name) ? kAcquired : kRefused; }

TEST(ProcessTest, InstanceLockRefusesASecondProcess) {
    ASSERT_TRUE(platform::AcquireInstanceLock("Caromble"));
    EXPECT_TRUE(fs::exists(LockFile("Caromble")));
    // The holder asking again is still the holder.
    EXPECT_TRUE(platform::AcquireInstanceLock("Caromble"));

    // The child is a different process, so the same name is refused there while a different name
    // is free.
    EXPECT_EQ(InChild([] { return TryLock("Caromble"); }), kRefused);
    EXPECT_EQ(InChild([] { return TryLock("Parcelo"); }), kAcquired);
}

TEST(ProcessTest, InstanceLockEndsWithItsHolder) {
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    if (child == 0) {
        // Each side closes the pipe ends it does not use. If the child did not close release[1],
        // its read would never see end of file.
        close(ready[0]);
        close(release[1]);
        const char acquired = platform::AcquireInstanceLock("Caromble") ? 'y' : 'n';
        (void)!write(ready[1], &acquired, 1);
        char ignored;
        (void)!read(release[0], &ignored, 1);  // until the parent closes its end
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char acquired = 0;
    ASSERT_EQ(read(ready[0], &acquired, 1), 1);
    EXPECT_EQ(acquired, 'y');
    // While the child holds the lock, this process is refused.
    EXPECT_FALSE(platform::AcquireInstanceLock("Caromble"));

    // Closing the last write end lets the child's read return, and waitpid makes sure the child
    // has exited before the lock is asked for again.
    close(release[1]);
    int status = 0;
    waitpid(child, &status, 0);
    close(ready[0]);
    EXPECT_TRUE(platform::AcquireInstanceLock("Caromble"));
}

TEST(ProcessTest, InstanceLockIsNotInheritedByStartedPrograms) {
    ASSERT_TRUE(platform::AcquireInstanceLock("Caromble"));
    const std::string lockFile = LockFile("Caromble");
    int found = 0;
    // Each open descriptor of this process is listed under /proc/self/fd as a link to its file.
    // Exactly one must point at the lock file and carry close-on-exec.
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (fs::read_symlink(entry.path(), error).string() != lockFile) {
            continue;
        }
        ++found;
        const int fd = std::stoi(entry.path().filename().string());
        EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    }
    EXPECT_EQ(found, 1);
}

// A process the program forks (the video system shows a box in one) shares the program's open files:
// it must let go of the lock, so that a next start runs once the program has ended, however long
// the forked one stays.
TEST(ProcessTest, InstanceLockIsNotKeptByAForkedChild) {
    const fs::path idFile = testenv::TestFolder() / "forked-id";
    const pid_t program = fork();
    if (program == 0) {
        if (!platform::AcquireInstanceLock("Caromble")) {
            _exit(1);
        }
        const pid_t forked = fork();
        if (forked == 0) {
            const std::string id = std::to_string(getpid());
            // The id goes into a .part file first and is renamed into place, so the waiting
            // program never reads half a number.
            const int fd = open((idFile.string() + ".part").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || write(fd, id.data(), id.size()) != static_cast<ssize_t>(id.size()) || close(fd) != 0 ||
                rename((idFile.string() + ".part").c_str(), idFile.c_str()) != 0) {
                _exit(1);
            }
            sleep(60);  // gone long before: the test ends it
            _exit(0);
        }
        // The program exits only once the forked process is running, which leaves that process as
        // the last holder of the inherited descriptors.
        while (!fs::exists(idFile)) {
            usleep(1000);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(program, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const pid_t forked = std::stoi(testenv::ReadFile(idFile));
    EXPECT_EQ(kill(forked, 0), 0) << "the forked process still runs";
    EXPECT_EQ(InChild([] { return TryLock("Caromble"); }), kAcquired);
    kill(forked, SIGKILL);
}

TEST(ProcessTest, InstanceLockFolderAndName) {
    const fs::path runtime = testenv::TestFolder() / "runtime";
    // With the lock-folder variable unset, the lock goes straight into XDG_RUNTIME_DIR. The
    // slashes in the name become underscores, so the name stays a single file name in that folder.
    unsetenv("CAROMBLE_LOCK_DIR");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ASSERT_TRUE(platform::AcquireInstanceLock("a/../b"));
    EXPECT_TRUE(fs::exists(LockFile("a_.._b", runtime)));
}

TEST(ProcessTest, ProgramAndCurrentFolders) {
    const fs::path program = platform::GetProgramPath();
    EXPECT_EQ(program.filename(), "platform_tests");
    EXPECT_EQ(platform::GetProgramFolder(), testenv::TestFolder().string());
    // Once the program-folder variable is unset, the folder holding the executable is reported
    // instead of the test folder.
    unsetenv("CAROMBLE_PROGRAM_FOLDER");
    EXPECT_EQ(platform::GetProgramFolder(), program.parent_path().string());

    const fs::path sub = testenv::TestFolder() / "sub";
    fs::create_directories(sub);
    EXPECT_TRUE(platform::SetCurrentFolder(sub.string()));
    EXPECT_EQ(fs::path(platform::GetCurrentFolder()), fs::canonical(sub));
    // Failed changes, for a missing folder or an empty path, leave the current folder where it
    // was.
    EXPECT_FALSE(platform::SetCurrentFolder((sub / "missing").string()));
    EXPECT_FALSE(platform::SetCurrentFolder(""));
    EXPECT_EQ(fs::path(platform::GetCurrentFolder()), fs::canonical(sub));
}

TEST(ProcessTest, ConfigFolderIsChosenAndCreated) {
    const fs::path root = testenv::TestFolder();
    // Precedence: CAROMBLE_CONFIG_DIR as given, else XDG_CONFIG_HOME plus caromble, else HOME plus
    // .config/caromble. The chosen folder is created each time.
    setenv("CAROMBLE_CONFIG_DIR", (root / "explicit").c_str(), 1);
    EXPECT_EQ(platform::GetConfigFolder(), (root / "explicit").string());
    EXPECT_TRUE(fs::is_directory(root / "explicit"));

    unsetenv("CAROMBLE_CONFIG_DIR");
    setenv("XDG_CONFIG_HOME", (root / "xdg").c_str(), 1);
    EXPECT_EQ(platform::GetConfigFolder(), (root / "xdg" / "caromble").string());
    EXPECT_TRUE(fs::is_directory(root / "xdg" / "caromble"));

    // A relative XDG_CONFIG_HOME is ignored, and nothing is created under it relative to the
    // current folder.
    setenv("XDG_CONFIG_HOME", "relative/path", 1);
    setenv("HOME", (root / "home").c_str(), 1);
    EXPECT_EQ(platform::GetConfigFolder(), (root / "home" / ".config" / "caromble").string());
    EXPECT_TRUE(fs::is_directory(root / "home" / ".config" / "caromble"));
    EXPECT_FALSE(fs::exists(root / "relative"));
}

TEST(ProcessTest, FolderWritability) {
    const fs::path root = testenv::TestFolder();
    const fs::path folder = root / "folder";
    fs::create_directories(folder);
    testenv::WriteFile("file.txt", "x");
    fs::create_directory_symlink(folder, root / "link");

    EXPECT_TRUE(platform::IsFolderWritable(folder.string()));
    // Relative spellings resolve against the current folder, which here is the test folder.
    EXPECT_TRUE(platform::IsFolderWritable("folder"));
    EXPECT_FALSE(platform::IsFolderWritable((root / "file.txt").string()));
    EXPECT_FALSE(platform::IsFolderWritable((root / "missing").string()));
    EXPECT_FALSE(platform::IsFolderWritable(""));

    // The owner's write bit decides even for root.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    EXPECT_FALSE(platform::IsFolderWritable(folder.string()));
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    EXPECT_TRUE(platform::IsFolderWritable(folder.string()));

    // The test mark holds for every spelling of the folder.
    platform::SetFolderNotWritableForTests((root / "link" / "").string(), true);
    for (const std::string& spelling :
         {folder.string(), (folder / "").string(), (root / "folder" / ".." / "folder").string(), std::string("folder"),
          std::string("./folder/")}) {
        EXPECT_FALSE(platform::IsFolderWritable(spelling)) << spelling;
    }
    EXPECT_TRUE(platform::IsFolderWritable(root.string()));
    platform::SetFolderNotWritableForTests(folder.string(), false);
    EXPECT_TRUE(platform::IsFolderWritable(folder.string()));
}

}  // namespace
