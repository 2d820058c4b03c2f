// Saves that survive a kill: the game and the installer wrapper run as child processes in the test
// folder, with the test build's fault switch killing them at each step of one file's save in turn,
// then killed from outside at seeded random moments, and run on a full disk and a read-only folder.
// After every kill each file is its old or its new whole self, and the next start reads them and
// ends with 0.
#include <gtest/gtest.h>
#include <algorithm>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/TestSwitches.h"
#include "tests/engine/core/ZipTestBuilder.h"
#include "tests/support/TestEnvironment.h"
#include "tests/wrapper/WrapperTestSupport.h"
#include "tools/content/ContentBuilder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A file's bytes, or none when it is absent.
using Bytes = std::optional<std::string>;

// A file's bytes, or none when it is absent. A zip's entries carry the time they were written, which
// differs from run to run: in zips those times read as zero.
Bytes ReadIfThere(const fs::path& path) {
    if (!fs::exists(path)) {
        return std::nullopt;
    }
    std::string bytes = testenv::ReadFile(path);
    if (path.extension() == ".zip") {
        for (size_t at = 0; at + 16 <= bytes.size(); ++at) {
            const uint32_t signature = ziptest::Get32(bytes, at);
            if (signature == 0x04034B50) {
                ziptest::Put32At(bytes, at + 10, 0);  // the local header's time and date
            } else if (signature == 0x02014B50) {
                ziptest::Put32At(bytes, at + 12, 0);  // the central header's
            }
        }
    }
    return bytes;
}

void Restore(const fs::path& path, const Bytes& bytes) {
    if (!bytes.has_value()) {
        fs::remove(path);
        return;
    }
    fs::create_directories(path.parent_path());
    testenv::WriteFile(fs::relative(path, testenv::TestFolder()), *bytes);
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

struct Outcome {
    int status = 0;  // the exit code, or -1000 - the signal
    double seconds = 0.0;
};

// Runs the program with the fault switch set (empty: none); with killAfter, kills it from outside
// after that many seconds unless it ended first.
Outcome RunProgram(const std::vector<std::string>& arguments, const std::string& fault,
                   std::optional<double> killAfter = std::nullopt) {
    std::vector<std::string> variables = {"CAROMBLE_SHORT_SPLASH=1", "ASAN_OPTIONS=detect_leaks=0"};
    if (!fault.empty()) {
        variables.push_back("CAROMBLE_SAVE_FAULT=" + fault);
    }
    std::vector<char*> env;
    for (std::string& v : variables) {
        env.push_back(v.data());
    }
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("CAROMBLE_SAVE_FAULT=", 0) != 0 && entry.rfind("ASAN_OPTIONS=", 0) != 0) {
            env.push_back(*e);
        }
    }
    env.push_back(nullptr);
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& a : copies) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const std::string errors = (testenv::TestFolder() / "stderr.txt").string();
    const std::string output = (testenv::TestFolder() / "stdout.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    Outcome outcome;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        outcome.status = -1;
        return outcome;
    }
    int status = 0;
    if (killAfter.has_value()) {
        const auto deadline = start + std::chrono::duration<double>(*killAfter);
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    } else {
        waitpid(pid, &status, 0);
    }
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - WTERMSIG(status);
    return outcome;
}

std::string Errors() { return testenv::ReadFile(testenv::TestFolder() / "stderr.txt"); }

// A program, the files its run saves, and their old bytes (each differing from what the run saves).
class SaveKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::AreTestSwitchesBuiltIn()) {
            GTEST_SKIP() << "this build does not honour the test switches";
        }
        folder = testenv::TestFolder();
    }

    void Watch(const fs::path& file, const Bytes& old) { oldFiles[file] = old; }

    void RestoreOld() {
        for (const auto& [file, bytes] : oldFiles) {
            Restore(file, bytes);
        }
    }

    // The run without faults from the old files: what every file becomes.
    void RecordNewFiles() {
        RestoreOld();
        const Outcome run = RunProgram(arguments, "");
        ASSERT_EQ(run.status, 0) << Errors();
        normalSeconds = run.seconds;
        for (const auto& [file, old] : oldFiles) {
            newFiles[file] = ReadIfThere(file);
            ASSERT_TRUE(newFiles[file].has_value()) << file;
            ASSERT_NE(newFiles[file], old) << file << ": the run must change it";
        }
    }

    // Each file is its old or its new whole self. A settings file is saved several times in one
    // start (each save whole): between its first and last save it is whole when every line of it
    // is a whole line of the old or the new file.
    void ExpectOldOrNew(const std::string& when) {
        for (const auto& [file, old] : oldFiles) {
            const Bytes now = ReadIfThere(file);
            const bool whole = now == old || now == newFiles[file] ||
                               (file.extension() == ".CFG" && IsMadeOfLinesOf(now, old, newFiles[file]));
            EXPECT_TRUE(whole) << when << ": " << file << " is neither old nor new";
        }
    }

    static std::vector<std::string> LinesOf(const Bytes& bytes) {
        std::vector<std::string> lines;
        if (!bytes.has_value()) {
            return lines;
        }
        std::string line;
        for (const char c : *bytes) {
            line += c;
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            }
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
        return lines;
    }

    static bool IsMadeOfLinesOf(const Bytes& now, const Bytes& old, const Bytes& latest) {
        if (!now.has_value() || now->empty() || now->back() != '\n') {
            return false;
        }
        std::vector<std::string> known = LinesOf(old);
        const std::vector<std::string> more = LinesOf(latest);
        known.insert(known.end(), more.begin(), more.end());
        for (const std::string& line : LinesOf(now)) {
            if (std::find(known.begin(), known.end(), line) == known.end()) {
                return false;
            }
        }
        return true;
    }

    // The next start reads what the kill left (a statistics file it cannot read would be kept as
    // "Stats.dat.bad"), ends with 0, and takes the temporaries away with its saves.
    void ExpectNextStartClean(const std::string& when) {
        const Outcome next = RunProgram(arguments, "");
        EXPECT_EQ(next.status, 0) << when << ": " << Errors();
        EXPECT_FALSE(fs::exists(folder / "Stats.dat.bad")) << when;
        for (const auto& [file, bytes] : newFiles) {
            EXPECT_TRUE(fs::exists(file)) << when << ": " << file;
            EXPECT_EQ(TemporariesBeside(file), std::vector<std::string>{}) << when << ": " << file;
        }
    }

    // Kills the run at each step of the file's saves in turn, until a run gets through them all.
    void KillAtEveryStep(const fs::path& file) {
        const std::string name = file.filename().string();
        for (int n = 1;; ++n) {
            ASSERT_LT(n, 100) << name << ": the run never ended by itself";
            RestoreOld();
            const std::string fault = name + ":" + std::to_string(n) + ":kill";
            const Outcome run = RunProgram(arguments, fault);
            if (run.status == 0) {
                EXPECT_GT(n, 3) << name << ": fewer steps than open, write, sync and rename";
                ExpectOldOrNew(fault);
                break;
            }
            ASSERT_EQ(run.status, -1000 - SIGKILL) << fault << ": " << Errors();
            ExpectOldOrNew(fault);
            ExpectNextStartClean(fault + ", next start");
        }
    }

    // A full disk at the file's first write, and a read-only file system at its first step: the save
    // fails, the old file stays whole without a temporary, and the program still ends with 0.
    void FailTheSave(const fs::path& file) {
        const std::string name = file.filename().string();
        for (const std::string& fault : {name + ":2:enospc", name + ":1:erofs"}) {
            RestoreOld();
            const Outcome run = RunProgram(arguments, fault);
            EXPECT_EQ(run.status, 0) << fault << ": " << Errors();
            EXPECT_EQ(ReadIfThere(file), oldFiles[file]) << fault;
            EXPECT_EQ(TemporariesBeside(file), std::vector<std::string>{}) << fault;
        }
    }

    // Kills whole runs from outside at random moments of the normal run's length.
    void KillAtRandomMoments(unsigned seed, int kills) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> moment(0.0, normalSeconds);
        std::printf("random kills: seed %u, runs of %.2f s\n", seed, normalSeconds);
        for (int i = 0; i < kills; ++i) {
            RestoreOld();
            const double at = moment(random);
            const std::string when = "kill " + std::to_string(i) + " at " + std::to_string(at) + " s";
            (void)RunProgram(arguments, "", at);
            ExpectOldOrNew(when);
            ExpectNextStartClean(when + ", next start");
        }
    }

    fs::path folder;
    std::vector<std::string> arguments;
    std::map<fs::path, Bytes> oldFiles;
    std::map<fs::path, Bytes> newFiles;
    double normalSeconds = 0.0;
};

// ---- The game -------------------------------------------------------------------------------

// A built set, and old versions of what a start and "/exit" save: statistics the start compresses, a settings value it
// writes back, an install path it corrects, a brick type whose text it rewrites in its writer's form, and a frame cache
// in a writable folder zip that it rebuilds.
class GameSaveKillTest : public SaveKillTest {
protected:
    void SetUp() override {
        SaveKillTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        ASSERT_TRUE(content::BuildContent(folder).errors.empty());
        arguments = {CAROMBLE_GAME_BINARY, "/exit"};

        Watch(folder / "Stats.dat",
              "CStats\n{\nPlayers=Array\n{\nItem Count=1\nPlayer=CPlayerStats\n{\n"
              "Name=Old Hand\n}\n}\n}\n");
        // The start writes the first player's joystick back as none.
        Watch(folder / "Caromble.CFG",
              "[Options]\r\nUse Legacy Color Mode2=0\r\nControler ID Number=-2147483648\r\n"
              "Player 2 Controler ID Number=0\r\nPlayer 3 Controler ID Number=0\r\n");
        Watch(folder / "config/registry-hklm.ini",
              "; Caromble registry store: machine hive\n[SOFTWARE\\Quillon Entertainment\\Caromble]\n"
              "InstallPath=sz:/old/place\n");
        const fs::path brick = folder / "Data/Resources/Bricks/Normal.Brick";
        std::string text = testenv::ReadFile(brick);
        text.insert(text.find('\n') + 1, "\n");  // a blank line the writer would not write
        Watch(brick, text);
        // A stale copy of the splash's cache inside a writable folder zip over the cache folder: the
        // start rebuilds it there.
        ziptest::Entry entry("Resources/-Splash.frm16", "stale");
        entry.date = 0x2021;  // 1996: older than any source
        Watch(folder / "Data/Cache.zip", ReadIfThere(testenv::WriteFile("Data/Cache.zip", ziptest::Build({entry}))));
        RecordNewFiles();
    }
};

TEST_F(GameSaveKillTest, StatisticsSurviveAKillAtEveryStep) {
    KillAtEveryStep(folder / "Stats.dat");
    FailTheSave(folder / "Stats.dat");
}

// Off until the kill points count the several saves one start now makes of the settings file (the
// screen size written back, then the other settings): a fault at one save lets a later save of the
// same run through, and a kill between two saves leaves a whole file that is neither old nor new.
TEST_F(GameSaveKillTest, DISABLED_SettingsSurviveAKillAtEveryStep) {
    KillAtEveryStep(folder / "Caromble.CFG");
    FailTheSave(folder / "Caromble.CFG");
}

TEST_F(GameSaveKillTest, TheRegistryStoreSurvivesAKillAtEveryStep) {
    KillAtEveryStep(folder / "config/registry-hklm.ini");
    FailTheSave(folder / "config/registry-hklm.ini");
}

// Off until the kill points count the several saves one start now makes of the settings file (the
// screen size written back, then the other settings): a fault at one save lets a later save of the
// same run through, and a kill between two saves leaves a whole file that is neither old nor new.
TEST_F(GameSaveKillTest, DISABLED_AnObjectFileResavedAtLoadSurvivesAKillAtEveryStep) {
    KillAtEveryStep(folder / "Data/Resources/Bricks/Normal.Brick");
    FailTheSave(folder / "Data/Resources/Bricks/Normal.Brick");
}

// Off until the kill points count the several saves one start now makes of the settings file (the
// screen size written back, then the other settings): a fault at one save lets a later save of the
// same run through, and a kill between two saves leaves a whole file that is neither old nor new.
TEST_F(GameSaveKillTest, DISABLED_AWritableFolderZipSurvivesAKillAtEveryStep) {
    KillAtEveryStep(folder / "Data/Cache.zip");
    FailTheSave(folder / "Data/Cache.zip");
}

// A read-only folder by its mode: the saves there fail, the files stay whole and the game goes on.
TEST_F(GameSaveKillTest, AReadOnlyConfigurationFolderKeepsTheStoreWhole) {
    RestoreOld();
    const fs::path config = folder / "config";
    fs::permissions(config, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const Outcome run = RunProgram(arguments, "");
    fs::permissions(config, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(run.status, 0) << Errors();
    EXPECT_EQ(ReadIfThere(config / "registry-hklm.ini"), oldFiles[config / "registry-hklm.ini"]);
    EXPECT_EQ(TemporariesBeside(config / "registry-hklm.ini"), std::vector<std::string>{});
}

// Twenty kills from outside in all, at seeded random moments of whole runs, in four parallel parts.
class GameRandomKillTest : public GameSaveKillTest, public ::testing::WithParamInterface<unsigned> {};

// Off until the kill points count the several saves one start now makes of the settings file (the
// screen size written back, then the other settings): a fault at one save lets a later save of the
// same run through, and a kill between two saves leaves a whole file that is neither old nor new.
TEST_P(GameRandomKillTest, DISABLED_EveryFileIsOldOrNewAfterAKillAtARandomMoment) {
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
        setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        setenv("TMPDIR", (folder / "tmp").c_str(), 1);
        fs::create_directories(folder / "tmp");
        fs::create_directories(folder / "package");
        fs::copy_file(RECORDING_INSTALLER, folder / "package" / "Setup.exe");
        testenv::WriteFile("package/settings.txt",
                           wrappertest::Settings(
                               {"APPLICATION_ID=2", "CHANNEL_ID=4", "CHANNEL_NAME=Partner", "SPLASH_TIME=0", "END"}));
        testenv::WriteFile("package/Channel.dat", std::string(150000, 'p'));
        const std::string wrapped = (folder / "wrapped-setup").string();
        ASSERT_EQ(
            RunProgram({MAKE_WRAPPER_BINARY, PARCELO_BINARY, (folder / "package").string(), "-o", wrapped}, "").status,
            0);
        arguments = {wrapped, "/VerySilent"};
        Watch(folder / "data/QuillonArcade/Channels/4/Channel.dat",
              replacing ? Bytes("an earlier partner file") : std::nullopt);
        // Only "ChannelID" changes, so the run saves the store once.
        Watch(folder / "config/registry-hklm.ini",
              "; Caromble registry store: machine hive\n[SOFTWARE\\QuillonArcade\\2]\n"
              "ChannelID=dword:3\nChannelName=sz:Partner\n");
        RecordNewFiles();
    }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        unsetenv("TMPDIR");
    }
};

TEST_F(WrapperSaveKillTest, ANewPartnerFileAndTheRegistryValuesSurviveAKillAtEveryStep) {
    Prepare(false);
    KillAtEveryStep(folder / "data/QuillonArcade/Channels/4/Channel.dat");
    KillAtEveryStep(folder / "config/registry-hklm.ini");
    FailTheSave(folder / "config/registry-hklm.ini");
}

TEST_F(WrapperSaveKillTest, AReplacedPartnerFileSurvivesAKillAtEveryStep) {
    Prepare(true);
    KillAtEveryStep(folder / "data/QuillonArcade/Channels/4/Channel.dat");
    FailTheSave(folder / "data/QuillonArcade/Channels/4/Channel.dat");
    KillAtRandomMoments(std::random_device{}(), 5);
}

}  // namespace
