// Saves that survive a kill: the game and the installer wrapper run as child processes, each run in a
// folder of its own, with the test build's fault switch killing them at each step of one file's saves
// in turn, then killed from outside at seeded random moments, and run on a full disk and a read-only
// folder. After every kill each file is its old self or a whole version the run saves, and the next
// start reads them and ends with 0. Runs go in parallel, as many as the test may use cores.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/TestSwitches.h"
#include "tests/engine/core/ZipTestBuilder.h"
#include "tests/support/BuiltSet.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"
#include "tests/wrapper/WrapperTestSupport.h"
#include "tools/content/ContentBuilder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A file's bytes, or none when it is absent.
using Bytes = std::optional<std::string>;

// A zip's entries carry the time they were written, which differs from run to run: in zips those
// times read as zero.
std::string WithoutZipTimes(std::string bytes) {
    for (size_t at = 0; at + 16 <= bytes.size(); ++at) {
        const uint32_t signature = ziptest::Get32(bytes, at);
        if (signature == 0x04034B50) {
            ziptest::Put32At(bytes, at + 10, 0);  // the local header's time and date
        } else if (signature == 0x02014B50) {
            ziptest::Put32At(bytes, at + 12, 0);  // the central header's
        }
    }
    return bytes;
}

// The file's bytes; where they name the run's folder (the install path the game records), they read
// "<run>" there instead, so that runs in different folders compare.
Bytes ReadIfThere(const fs::path& path, const fs::path& run = {}) {
    if (!fs::exists(path)) {
        return std::nullopt;
    }
    std::string bytes = testenv::ReadFile(path);
    if (path.extension() == ".zip") {
        return WithoutZipTimes(std::move(bytes));
    }
    const std::string folder = run.string();
    for (size_t at = 0; !folder.empty() && (at = bytes.find(folder, at)) != std::string::npos;) {
        bytes.replace(at, folder.size(), "<run>");
    }
    return bytes;
}

void Put(const fs::path& path, const Bytes& bytes) {
    fs::remove(path);
    if (bytes.has_value()) {
        fs::create_directories(path.parent_path());
        testenv::WriteFile(path, *bytes);
    }
}

// Copies the folder with its files' times, which tell the game its caches are up to date.
void CopyFolder(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        const fs::path target = to / fs::relative(entry.path(), from);
        if (entry.is_directory()) {
            fs::create_directories(target);
        } else if (entry.is_regular_file()) {
            fs::copy_file(entry.path(), target);
            fs::last_write_time(target, entry.last_write_time());
        }
    }
}

// The temporaries of saves left beside the file.
std::vector<std::string> TemporariesBeside(const fs::path& file) {
    std::vector<std::string> found;
    if (!fs::exists(file.parent_path())) {
        return found;
    }
    const std::string prefix = file.filename().string() + ".tmp";
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            found.push_back(entry.path().filename().string());
        }
    }
    return found;
}

// The cores this test may use.
unsigned UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) {
        return 1;
    }
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

// Calls job(1), job(2), ... on as many threads as there are usable cores, until a job answers false:
// no job above that one starts then (those already started finish).
void RunInParallel(const std::function<bool(int)>& job, int limit = INT_MAX) {
    std::atomic<int> next{1};
    std::atomic<int> last{limit};
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < UsableCores(); ++i) {
        workers.emplace_back([&] {
            for (int n = next++; n <= last; n = next++) {
                if (!job(n)) {
                    for (int seen = last; n < seen && !last.compare_exchange_weak(seen, n);) {
                    }
                }
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
}

struct Outcome {
    int status = 0;  // the exit code, or -1000 - the signal
    double seconds = 0.0;
};

// Waits for the child to end, until the deadline (none: for good). False when the deadline came first.
bool WaitForEnd(pid_t pid, int* status, std::optional<std::chrono::steady_clock::time_point> deadline) {
    if (!deadline.has_value()) {
        return waitpid(pid, status, 0) == pid;
    }
    const int handle = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
        if (waitpid(pid, status, WNOHANG) == pid) {
            break;
        }
        if (left.count() <= 0) {
            if (handle >= 0) {
                close(handle);
            }
            return false;
        }
        if (handle >= 0) {
            pollfd ended{handle, POLLIN, 0};
            (void)poll(&ended, 1, static_cast<int>(left.count()));
        } else {
            // Kernels without process handles: look again soon.
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(2)));
        }
    }
    if (handle >= 0) {
        close(handle);
    }
    return true;
}

// No run takes this long unless it hangs.
constexpr double kHangSeconds = 300.0;

// Runs the program in the run folder, which is its program folder and holds its configuration, data
// and temporary folders, with the fault switch set (empty: none) and, with versions, every version its
// saves put in place kept there. With killAfter, kills it from outside after that many seconds unless
// it ended first.
Outcome RunProgram(const fs::path& run, const std::vector<std::string>& arguments, const std::string& fault,
                   std::optional<double> killAfter = std::nullopt, const fs::path& versions = {}) {
    fs::create_directories(run / "config");
    fs::create_directories(run / "tmp");
    std::vector<std::string> variables = {
        "CAROMBLE_SHORT_SPLASH=1",
        "ASAN_OPTIONS=detect_leaks=0",
        "CAROMBLE_PROGRAM_FOLDER=" + run.string(),
        "CAROMBLE_CONFIG_DIR=" + (run / "config").string(),
        "CAROMBLE_LOCK_DIR=" + run.string(),
        "XDG_DATA_HOME=" + (run / "data").string(),
        "TMPDIR=" + (run / "tmp").string(),
    };
    if (!fault.empty()) {
        variables.push_back("CAROMBLE_SAVE_FAULT=" + fault);
    }
    if (!versions.empty()) {
        variables.push_back("CAROMBLE_SAVE_VERSIONS=" + versions.string());
    }
    testenv::ChildStrings env = testenv::ChildEnvironment(
        variables, [](std::string_view entry) { return entry.rfind("CAROMBLE_SAVE_", 0) == 0; });
    testenv::ChildStrings argv(arguments);
    const char* program = argv.Get()[0];
    const std::string errors = (run / "stderr.txt").string();
    const std::string output = (run / "stdout.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, run.c_str());
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv.Get(), env.Get());
    posix_spawn_file_actions_destroy(&actions);
    Outcome outcome;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program;
        outcome.status = -1;
        return outcome;
    }
    int status = 0;
    const auto deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(killAfter.value_or(kHangSeconds)));
    if (!WaitForEnd(pid, &status, deadline)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        if (!killAfter.has_value()) {
            ADD_FAILURE() << program << " hangs in " << run;
        }
    }
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - WTERMSIG(status);
    return outcome;
}

std::string Errors(const fs::path& run) { return testenv::ReadFile(run / "stderr.txt"); }

// The file's identity, to tell whether a program was built again.
std::string Stamp(const fs::path& file) {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) {
        return "?";
    }
    return std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec);
}

// The sample set every game test starts from, copied from the tests' built set once for all test
// processes of one build and started once, so that its caches are made: a later start only makes what a test makes
// stale. Built again when the game or this test was built again.
fs::path SharedGameSet() {
    static std::once_flag once;
    static fs::path set;
    std::call_once(once, [] {
        const fs::path ready = KILL_TEST_SET_FOLDER;
        const std::string stamp = Stamp(CAROMBLE_GAME_BINARY) + "\n" + Stamp("/proc/self/exe") + "\n";
        fs::create_directories(ready.parent_path());
        // The lock lets the other test processes wait for the one that builds it.
        const int lock = open((ready.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(flock(lock, LOCK_EX), 0);
        if (!fs::exists(ready / "stamp.txt") || testenv::ReadFile(ready / "stamp.txt") != stamp) {
            const fs::path building = ready.string() + ".new";
            fs::remove_all(building);
            ASSERT_TRUE(testenv::CopyBuiltSet(testenv::SetCaches::None, building));
            const Outcome start = RunProgram(building, {CAROMBLE_GAME_BINARY, "/exit"}, "");
            ASSERT_EQ(start.status, 0) << Errors(building);
            fs::remove(building / "VantorCurrentlyRunningMutex-0.lock");
            fs::remove(building / "stdout.txt");
            fs::remove(building / "stderr.txt");
            fs::remove_all(ready);
            fs::rename(building, ready);
            testenv::WriteFile(ready / "stamp.txt", stamp);
        }
        close(lock);
        set = ready;
    });
    return set;
}

// A program, the files its runs save, and their old bytes (each differing from what a run saves).
class SaveKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::AreTestSwitchesBuiltIn()) {
            GTEST_SKIP() << "this build does not honour the test switches";
        }
    }

    void Watch(const fs::path& file, const Bytes& old) { oldFiles[file] = old; }
    // A file of the base folder that no run folder gets.
    void Drop(const fs::path& file) { dropped.push_back(file); }

    // A fresh run folder: the base folder's copy with the old files in it.
    fs::path NewRun() {
        fs::path run = testenv::TestFolder() / ("run" + std::to_string(++runs));
        fs::remove_all(run);
        CopyFolder(base, run);
        for (const auto& [file, bytes] : oldFiles) {
            Put(run / file, bytes);
        }
        for (const fs::path& file : dropped) {
            fs::remove(run / file);
        }
        return run;
    }

    static void Finish(const fs::path& run) {
        if (!::testing::Test::HasFailure()) {
            fs::remove_all(run);
        }
    }

    // The run without faults from the old files: what every file becomes, and every whole version of
    // it in between (a start saves the settings file several times).
    void RecordNewFiles() {
        const fs::path run = NewRun();
        const fs::path versions = run / "saved-versions";
        fs::create_directories(versions);
        const Outcome outcome = RunProgram(run, arguments, "", std::nullopt, versions);
        ASSERT_EQ(outcome.status, 0) << Errors(run);
        normalSeconds = outcome.seconds;
        std::map<int, fs::path> saved;
        for (const auto& entry : fs::directory_iterator(versions)) {
            const std::string name = entry.path().filename().string();
            saved[std::stoi(name.substr(0, name.find('-')))] = entry.path();
        }
        for (const auto& [file, old] : oldFiles) {
            newFiles[file] = ReadIfThere(run / file, run);
            ASSERT_TRUE(newFiles[file].has_value()) << file;
            ASSERT_NE(newFiles[file], old) << file << ": the run must change it";
            wholeVersions[file] = {old};
            for (const auto& [number, path] : saved) {
                if (path.filename().string().substr(path.filename().string().find('-') + 1) == file.filename()) {
                    wholeVersions[file].push_back(ReadIfThere(path, run));
                }
            }
            ASSERT_EQ(wholeVersions[file].back(), newFiles[file]) << file << ": the last version saved";
        }
        Finish(run);
    }

    // Each file is its old self or a whole version the run saves.
    void ExpectOldOrWhole(const fs::path& run, const std::string& when) {
        for (const auto& [file, old] : oldFiles) {
            const Bytes now = ReadIfThere(run / file, run);
            const std::vector<Bytes>& whole = wholeVersions[file];
            EXPECT_NE(std::find(whole.begin(), whole.end(), now), whole.end())
                << when << ": " << file << " is neither old nor a whole version";
        }
    }

    void ExpectNew(const fs::path& run, const std::string& when) {
        for (const auto& [file, bytes] : newFiles) {
            EXPECT_EQ(ReadIfThere(run / file, run), bytes) << when << ": " << file;
        }
    }

    // The next start reads what the kill left (a statistics file it cannot read would be kept as
    // "Stats.dat.bad"), ends with 0, and takes the temporaries away with its saves.
    void ExpectNextStartClean(const fs::path& run, const std::string& when) {
        const Outcome next = RunProgram(run, arguments, "");
        EXPECT_EQ(next.status, 0) << when << ": " << Errors(run);
        EXPECT_FALSE(fs::exists(run / "Stats.dat.bad")) << when;
        for (const auto& [file, bytes] : newFiles) {
            EXPECT_TRUE(fs::exists(run / file)) << when << ": " << file;
            EXPECT_EQ(TemporariesBeside(run / file), std::vector<std::string>{}) << when << ": " << file;
        }
    }

    // Kills a run at each step of the file's saves in turn (counted over all its saves in the run),
    // until a run gets through them all.
    void KillAtEveryStep(const fs::path& file) {
        const std::string name = file.filename().string();
        std::mutex lock;
        std::map<int, int> endings;  // step: the run's status
        RunInParallel(
            [&](int n) {
                const fs::path run = NewRun();
                const std::string fault = name + ":" + std::to_string(n) + ":kill";
                const Outcome outcome = RunProgram(run, arguments, fault);
                {
                    std::lock_guard<std::mutex> hold(lock);
                    endings[n] = outcome.status;
                }
                if (outcome.status == 0) {
                    ExpectNew(run, fault);
                } else {
                    EXPECT_EQ(outcome.status, -1000 - SIGKILL) << fault << ": " << Errors(run);
                    ExpectOldOrWhole(run, fault);
                    ExpectNextStartClean(run, fault + ", next start");
                }
                Finish(run);
                return outcome.status != 0;
            },
            100);
        const auto normal =
            std::find_if(endings.begin(), endings.end(), [](const auto& ending) { return ending.second == 0; });
        ASSERT_NE(normal, endings.end()) << name << ": the run never ended by itself";
        EXPECT_GT(normal->first, 4) << name << ": fewer steps than open, write, sync, rename and the folder's sync";
        for (const auto& [n, status] : endings) {
            EXPECT_EQ(status == 0, n >= normal->first) << name << ": step " << n;
        }
        std::printf("%s: %d steps killed\n", name.c_str(), normal->first - 1);
    }

    // A full disk from the file's first write on, and a read-only file system from its first step: its
    // saves fail, the old file stays whole without a temporary, and the program still ends with 0.
    void FailTheSave(const fs::path& file) {
        const std::string name = file.filename().string();
        const std::vector<std::string> faults = {name + ":2:enospc", name + ":1:erofs"};
        RunInParallel(
            [&](int n) {
                const std::string& fault = faults[static_cast<size_t>(n - 1)];
                const fs::path run = NewRun();
                const Outcome outcome = RunProgram(run, arguments, fault);
                EXPECT_EQ(outcome.status, 0) << fault << ": " << Errors(run);
                EXPECT_EQ(ReadIfThere(run / file, run), oldFiles[file]) << fault;
                EXPECT_EQ(TemporariesBeside(run / file), std::vector<std::string>{}) << fault;
                Finish(run);
                return true;
            },
            static_cast<int>(faults.size()));
    }

    // Kills whole runs from outside at seeded random moments of the normal run's length. The seed
    // comes from CAROMBLE_KILL_SEED when set, to replay a failure.
    void KillAtRandomMoments(unsigned seed, int kills) {
        if (const char* replay = std::getenv("CAROMBLE_KILL_SEED")) {
            seed = static_cast<unsigned>(std::strtoul(replay, nullptr, 10));
        }
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> moment(0.0, normalSeconds);
        std::vector<double> moments;
        for (int i = 0; i < kills; ++i) {
            moments.push_back(moment(random));
        }
        std::printf("random kills: seed %u (CAROMBLE_KILL_SEED=%u replays), runs of %.2f s\n", seed, seed,
                    normalSeconds);
        RunInParallel(
            [&](int n) {
                const double at = moments[static_cast<size_t>(n - 1)];
                const std::string when =
                    "seed " + std::to_string(seed) + ", kill " + std::to_string(n) + " at " + std::to_string(at) + " s";
                const fs::path run = NewRun();
                (void)RunProgram(run, arguments, "", at);
                ExpectOldOrWhole(run, when);
                ExpectNextStartClean(run, when + ", next start");
                Finish(run);
                return true;
            },
            kills);
    }

    fs::path base;  // what every run folder starts as
    std::vector<std::string> arguments;
    std::map<fs::path, Bytes> oldFiles;  // by their place in a run folder
    std::vector<fs::path> dropped;
    std::map<fs::path, Bytes> newFiles;
    std::map<fs::path, std::vector<Bytes>> wholeVersions;  // the old file, then every version the run saves
    double normalSeconds = 0.0;
    std::atomic<int> runs{0};
};

// ---- The game -------------------------------------------------------------------------------

// A built set, and old versions of what a start and "/exit" save: statistics the start compresses, a
// settings value it writes back, an install path it corrects, a brick type whose text it rewrites in
// its writer's form, and (where a test asks for it, as it makes each start longer) a frame cache in a
// writable folder zip that it rebuilds.
class GameSaveKillTest : public SaveKillTest {
protected:
    bool withTheCacheZip = false;

    void SetUp() override {
        SaveKillTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        base = SharedGameSet();
        ASSERT_FALSE(base.empty());
        arguments = {CAROMBLE_GAME_BINARY, "/exit"};

        Watch("Stats.dat",
              "CStats\n{\nPlayers=Array\n{\nItem Count=1\nPlayer=CPlayerStats\n{\n"
              "Name=Old Hand\n}\n}\n}\n");
        // The start writes the screen size back, then the first player's joystick as none.
        Watch("Caromble.CFG",
              "[Options]\r\nUse Legacy Color Mode2=0\r\nControler ID Number=-2147483648\r\n"
              "Player 2 Controler ID Number=0\r\nPlayer 3 Controler ID Number=0\r\n");
        Watch("config/registry-hklm.ini",
              "; Caromble registry store: machine hive\n[SOFTWARE\\Quillon Entertainment\\Caromble]\n"
              "InstallPath=sz:/old/place\n");
        const fs::path brick = "Data/Resources/Bricks/Normal.Brick";
        std::string text = testenv::ReadFile(base / brick);
        text.insert(text.find('\n') + 1, "\n");  // a blank line the writer would not write
        Watch(brick, text);
        if (withTheCacheZip) {
            // A stale copy of the splash's cache inside a writable folder zip over the cache folder,
            // and none in the folder: the start rebuilds it in the zip.
            ziptest::Entry entry("Resources/-Splash.frm16", "stale");
            entry.date = 0x2021;  // 1996: older than any source
            Watch("Data/Cache.zip", WithoutZipTimes(ziptest::Build({entry})));
            Drop("Data/Cache/Resources/-Splash.frm16");
        }
        RecordNewFiles();
    }
};

TEST_F(GameSaveKillTest, StatisticsSurviveAKillAtEveryStep) {
    KillAtEveryStep("Stats.dat");
    FailTheSave("Stats.dat");
}

// One start saves the settings several times: the kill points count over all those saves.
TEST_F(GameSaveKillTest, SettingsSurviveAKillAtEveryStep) {
    KillAtEveryStep("Caromble.CFG");
    FailTheSave("Caromble.CFG");
}

TEST_F(GameSaveKillTest, TheRegistryStoreSurvivesAKillAtEveryStep) {
    KillAtEveryStep("config/registry-hklm.ini");
    FailTheSave("config/registry-hklm.ini");
}

TEST_F(GameSaveKillTest, AnObjectFileResavedAtLoadSurvivesAKillAtEveryStep) {
    KillAtEveryStep("Data/Resources/Bricks/Normal.Brick");
    FailTheSave("Data/Resources/Bricks/Normal.Brick");
}

class GameCacheZipKillTest : public GameSaveKillTest {
protected:
    GameCacheZipKillTest() { withTheCacheZip = true; }
};

TEST_F(GameCacheZipKillTest, AWritableFolderZipSurvivesAKillAtEveryStep) {
    KillAtEveryStep("Data/Cache.zip");
    FailTheSave("Data/Cache.zip");
}

// A read-only folder by its mode: the saves there fail, the files stay whole and the game goes on.
TEST_F(GameSaveKillTest, AReadOnlyConfigurationFolderKeepsTheStoreWhole) {
    const fs::path run = NewRun();
    const fs::path config = run / "config";
    fs::permissions(config, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const Outcome outcome = RunProgram(run, arguments, "");
    fs::permissions(config, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(outcome.status, 0) << Errors(run);
    EXPECT_EQ(ReadIfThere(config / "registry-hklm.ini", run), oldFiles["config/registry-hklm.ini"]);
    EXPECT_EQ(TemporariesBeside(config / "registry-hklm.ini"), std::vector<std::string>{});
    Finish(run);
}

// Twenty kills from outside in all, at seeded random moments of whole runs, in four parts.
class GameRandomKillTest : public GameCacheZipKillTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(GameRandomKillTest, EveryFileIsOldOrWholeAfterAKillAtARandomMoment) {
    const unsigned seed = std::random_device{}() ^ GetParam();
    KillAtRandomMoments(seed, 5);
}

INSTANTIATE_TEST_SUITE_P(Parts, GameRandomKillTest, ::testing::Values(1u, 2u, 3u, 4u));

// ---- The wrapper ----------------------------------------------------------------------------

// The wrapper records its partner in the registry store and copies "Channel.dat" to the partner's
// folder: a new file, or one replacing what an earlier wrapper installed.
class WrapperSaveKillTest : public SaveKillTest {
protected:
    void Prepare(bool replacing) {
        const fs::path folder = testenv::TestFolder();
        base = folder / "wrapper";
        fs::create_directories(base);
        fs::create_directories(folder / "package");
        fs::copy_file(RECORDING_INSTALLER, folder / "package" / "Setup.exe");
        testenv::WriteFile("package/settings.txt",
                           wrappertest::Settings(
                               {"APPLICATION_ID=2", "CHANNEL_ID=4", "CHANNEL_NAME=Partner", "SPLASH_TIME=0", "END"}));
        testenv::WriteFile("package/Channel.dat", std::string(150000, 'p'));
        const fs::path making = folder / "making";
        const Outcome made = RunProgram(making,
                                        {MAKE_WRAPPER_BINARY, PARCELO_BINARY, (folder / "package").string(), "-o",
                                         (folder / "wrapped-setup").string()},
                                        "");
        ASSERT_EQ(made.status, 0) << Errors(making);
        // Shared by the runs: a program copied while another thread starts one could not be started
        // until that one ends (it would hold the copy open for writing).
        arguments = {(folder / "wrapped-setup").string(), "/VerySilent"};
        Watch("data/QuillonArcade/Channels/4/Channel.dat", replacing ? Bytes("an earlier partner file") : std::nullopt);
        // Only "ChannelID" changes, so the run saves the store once.
        Watch("config/registry-hklm.ini",
              "; Caromble registry store: machine hive\n[SOFTWARE\\QuillonArcade\\2]\n"
              "ChannelID=dword:3\nChannelName=sz:Partner\n");
        RecordNewFiles();
    }
};

TEST_F(WrapperSaveKillTest, ANewPartnerFileAndTheRegistryValuesSurviveAKillAtEveryStep) {
    Prepare(false);
    KillAtEveryStep("data/QuillonArcade/Channels/4/Channel.dat");
    KillAtEveryStep("config/registry-hklm.ini");
    FailTheSave("config/registry-hklm.ini");
}

TEST_F(WrapperSaveKillTest, AReplacedPartnerFileSurvivesAKillAtEveryStep) {
    Prepare(true);
    KillAtEveryStep("data/QuillonArcade/Channels/4/Channel.dat");
    FailTheSave("data/QuillonArcade/Channels/4/Channel.dat");
    KillAtRandomMoments(std::random_device{}(), 5);
}

}  // namespace
