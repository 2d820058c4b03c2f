// The shared sample set: made by the built programs under a file lock, copied into each test folder.
#include "tests/support/BuiltSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"

extern char** environ;

namespace testenv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStampName = "stamp.txt";

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program's identity, to tell whether it was built again.
std::string Stamp(const fs::path& file) {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) {
        return "?";
    }
    return file.string() + " " + std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec) + "\n";
}

// Runs the program to its end with these variables set over the inherited ones, its output in the
// folder's "output.txt"; the exit code, or -1 when it did not end by itself.
int Run(const std::vector<std::string>& arguments, const std::vector<std::string>& variables,
        const fs::path& outputFolder) {
    ChildStrings env =
        ChildEnvironment(variables, [](std::string_view entry) { return entry.rfind("CAROMBLE_WINDOWED=", 0) == 0; });
    ChildStrings argv(arguments);
    const std::string output = (outputFolder / "output.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, outputFolder.c_str());
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv.Get()[0], &actions, nullptr, argv.Get(), env.Get());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct FileState {
    std::uintmax_t size = 0;
    fs::file_time_type time;
    bool operator==(const FileState&) const = default;
};

std::map<fs::path, FileState> FilesBelow(const fs::path& folder) {
    std::map<fs::path, FileState> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), folder)] = {entry.file_size(), entry.last_write_time()};
        }
    }
    return files;
}

// Copies the folder's files over the target's, with their times.
void CopyFiles(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        const fs::path relative = fs::relative(entry.path(), from);
        const fs::path target = to / relative;
        if (entry.is_directory()) {
            fs::create_directories(target);
        } else if (entry.is_regular_file() && relative != kStampName) {
            fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
            fs::last_write_time(target, entry.last_write_time());
        }
    }
}

// The builder's set in "none": what content::BuildContent writes into a program folder.
bool MakeSetWithoutCaches(const fs::path& ready) {
    const fs::path building = ready.string() + ".new";
    fs::remove_all(building);
    fs::create_directories(building);
    const int status = Run({CAROMBLE_CONTENT_BINARY, building.string()}, {}, building);
    const std::string output = ReadAll(building / "output.txt");
    fs::remove(building / "output.txt");
    if (status != 0) {
        ADD_FAILURE() << "the content builder ended with " << status << ": " << output;
        return false;
    }
    fs::remove_all(ready);
    fs::rename(building, ready);
    return true;
}

// The builder's set with what a start at 16 bits writes under "Data/": the caches and palette tables.
// Everything else the start writes (settings, statistics, the registry store) is left out, so that
// tests of the launch count and the install path still see a first start.
bool MakeSetWithCaches(const fs::path& withoutCaches, const fs::path& ready) {
    const fs::path building = ready.string() + ".new";
    const fs::path started = ready.string() + ".start";
    fs::remove_all(building);
    fs::remove_all(started);
    CopyFiles(withoutCaches, started);
    fs::create_directories(started / "config");
    fs::create_directories(started / "tmp");
    const int status =
        Run({CAROMBLE_GAME_BINARY, "/exit", "/ScreenBitDepth", "16"},
            {"CAROMBLE_SHORT_SPLASH=1", "ASAN_OPTIONS=detect_leaks=0", "CAROMBLE_PROGRAM_FOLDER=" + started.string(),
             "CAROMBLE_CONFIG_DIR=" + (started / "config").string(), "CAROMBLE_LOCK_DIR=" + started.string(),
             "XDG_DATA_HOME=" + (started / "data").string(), "TMPDIR=" + (started / "tmp").string(),
             "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"},
            started);
    if (status != 0) {
        ADD_FAILURE() << "the start that writes the caches ended with " << status << ": "
                      << ReadAll(started / "output.txt");
        return false;
    }
    CopyFiles(withoutCaches, building);
    const std::map<fs::path, FileState> before = FilesBelow(withoutCaches / "Data");
    for (const auto& [relative, state] : FilesBelow(started / "Data")) {
        const auto found = before.find(relative);
        if (found == before.end() || !(found->second == state)) {
            const fs::path target = building / "Data" / relative;
            fs::create_directories(target.parent_path());
            fs::copy_file(started / "Data" / relative, target, fs::copy_options::overwrite_existing);
            fs::last_write_time(target, state.time);
        }
    }
    fs::remove_all(started);
    fs::remove_all(ready);
    fs::rename(building, ready);
    return true;
}

// Makes the set unless it is there from the same programs; under the lock.
bool MakeSet(SetCaches caches) {
    const fs::path withoutCaches = BuiltSetFolder() / "none";
    const std::string builderStamp = Stamp(CAROMBLE_CONTENT_BINARY);
    if (ReadAll(withoutCaches / kStampName) != builderStamp) {
        fs::remove_all(BuiltSetFolder() / "start");
        if (!MakeSetWithoutCaches(withoutCaches)) {
            return false;
        }
        std::ofstream(withoutCaches / kStampName) << builderStamp;
    }
    if (caches == SetCaches::OfAStart) {
        const fs::path withCaches = BuiltSetFolder() / "start";
        const std::string stamp = builderStamp + Stamp(CAROMBLE_GAME_BINARY);
        if (ReadAll(withCaches / kStampName) != stamp) {
            if (!MakeSetWithCaches(withoutCaches, withCaches)) {
                return false;
            }
            std::ofstream(withCaches / kStampName) << stamp;
        }
    }
    return true;
}

// Holds the lock on the set's folder: the other test processes of the build wait for the one that
// makes it.
class SetLock {
public:
    SetLock() {
        fs::create_directories(BuiltSetFolder());
        handle_ = open((BuiltSetFolder() / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        while (handle_ >= 0 && flock(handle_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~SetLock() {
        if (handle_ >= 0) {
            close(handle_);
        }
    }
    SetLock(const SetLock&) = delete;
    SetLock& operator=(const SetLock&) = delete;
    bool Held() const { return handle_ >= 0; }
    // Once the set is made, copies may go on side by side.
    void Share() {
        while (flock(handle_, LOCK_SH) != 0 && errno == EINTR) {
        }
    }

private:
    int handle_ = -1;
};

}  // namespace

fs::path BuiltSetFolder() { return CAROMBLE_BUILT_SET_FOLDER; }

bool CopyBuiltSet(SetCaches caches, const fs::path& into) {
    SetLock lock;
    if (!lock.Held()) {
        ADD_FAILURE() << "cannot lock " << BuiltSetFolder();
        return false;
    }
    if (!MakeSet(caches)) {
        return false;
    }
    lock.Share();
    CopyFiles(BuiltSetFolder() / (caches == SetCaches::OfAStart ? "start" : "none"),
              into.empty() ? TestFolder() : into);
    return true;
}

}  // namespace testenv
