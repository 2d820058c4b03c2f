// The installer wrapper as a whole: the built program packed by make-wrapper around a recording
// installer, run headless with its registry store, data and temporary folders in the test folder.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pty.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Settings.h"
#include "platform/TestSwitches.h"
#include "tests/support/HiddenProc.h"
#include "tests/support/TestEnvironment.h"
#include "tests/wrapper/WrapperProgramRun.h"
#include "tests/wrapper/WrapperTestSupport.h"
#include "tools/make-wrapper/PackageCheck.h"
#include "wrapper/InstallerRun.h"
#include "wrapper/SplashImages.h"
#include "wrapper/WrapperStart.h"
#include "wrapper/ZipLiteArchive.h"
#include "wrapper/ZipLiteChecks.h"
#include "wrapper/ZipLiteFormat.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using wrappertest::ProgramRun;
using wrappertest::RunProgram;
using wrappertest::StartProgram;
using wrappertest::WaitForProgram;

// Starts the program as the session leader of a new pseudo-terminal, which it has as its controlling
// terminal: a Ctrl+C typed there goes to its whole foreground process group, as from a shell that
// runs it. The process id, or -1; *terminal is the terminal's other side, to type into.
pid_t StartInTerminal(const std::vector<std::string>& arguments, int* terminal) {
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = forkpty(terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
        execve(argv[0], argv.data(), environ);
        _exit(127);
    }
    return pid;
}

constexpr int kNoSystemCallFilter = 126;  // the exit code of a child that could not set the filter

// Runs the program with every start of a program it makes refused with the error, as the system
// refuses a copy on a file system mounted with a mode mask, or a policy refuses programs in TMPDIR: a
// filter on the system calls, set in the child, fails every execve; the child itself starts the
// program through execveat, which the filter lets pass.
ProgramRun RunRefusingStarts(const std::vector<std::string>& arguments, int error) {
    const wrappertest::ProgramStart start(arguments);
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_execve, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<uint32_t>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
    const pid_t pid = fork();
    if (pid == 0) {
        const int output = open(start.outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errors = open(start.errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (output < 0 || errors < 0 || dup2(output, 1) < 0 || dup2(errors, 2) < 0 ||
            prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
            _exit(kNoSystemCallFilter);
        }
        syscall(SYS_execveat, AT_FDCWD, start.argv[0], start.argv.data(), environ, 0);
        _exit(127);
    }
    return WaitForProgram(pid);
}

// Waits for the file to appear (the wrapper reaching a step); false when the process ends first.
bool WaitForFile(pid_t pid, const std::function<bool()>& appeared) {
    while (!appeared()) {
        if (waitpid(pid, nullptr, WNOHANG) != 0) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class WrapperProgramTest : public ::testing::Test {
public:
    void SetUp() override {
        folder = testenv::TestFolder();
        setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        setenv("TMPDIR", (folder / "tmp").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);  // absent unless a test makes it
        fs::create_directories(folder / "tmp");
        fs::create_directories(folder / "package");
        fs::copy_file(RECORDING_INSTALLER, folder / "package" / "Setup.exe");
    }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        unsetenv("TMPDIR");
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("CAROMBLE_REGISTRY_HKLM_READONLY");
    }

    // A package of the recording installer and settings that wait for nothing.
    void ResetPackage() {
        fs::remove_all(folder / "package");
        fs::create_directories(folder / "package");
        fs::copy_file(RECORDING_INSTALLER, folder / "package" / "Setup.exe");
        AddFile("settings.txt", wrappertest::Settings({"SPLASH_TIME=0"}));
    }

    void AddFile(const std::string& name, const std::string& bytes) {
        testenv::WriteFile(fs::path("package") / name, bytes);
    }

    // Packs the package folder with the tool; returns the wrapped program's path.
    std::string Pack() {
        std::string out = (folder / "wrapped-setup").string();
        const ProgramRun made =
            RunProgram({MAKE_WRAPPER_BINARY, PARCELO_BINARY, (folder / "package").string(), "-o", out});
        EXPECT_EQ(made.exitCode, 0) << made.errors;
        return out;
    }

    std::vector<std::string> Record() const { return Lines(ReadWhole(folder / "installer-record.txt")); }

    // A copy of the installer in the private temporary folder, if there is one.
    bool HasCopy() const {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(folder / "tmp", ec)) {
            if (entry.path().extension() == ".exe") {
                return true;
            }
        }
        return false;
    }

    // The private temporary folder holds nothing once the wrapper is done.
    void ExpectNoCopyLeft() const {
        for (const auto& entry : fs::recursive_directory_iterator(folder / "tmp")) {
            EXPECT_TRUE(entry.is_directory() && entry.path().filename().string().rfind("caromble-", 0) == 0)
                << "left behind: " << entry.path();
        }
    }

    fs::path PartnerFile(const char* id) const { return folder / "data/QuillonArcade/Channels" / id / "Channel.dat"; }

    fs::path folder;
};

#ifdef PARCELO_SANITIZED
constexpr bool kParceloSanitized = true;
#else
constexpr bool kParceloSanitized = false;
#endif

const std::vector<std::string> kSettings = {"APPLICATION_ID=2",
                                            "CHANNEL_ID=4",
                                            "CHANNEL_NAME=Partner name / who",
                                            "SPLASH_TIME=200",
                                            "SPLASH_WINDOW_BORDER_STYLE=THICK",
                                            "SHOW_PROGRESS_BAR=TRUE",
                                            "END"};

TEST_F(WrapperProgramTest, RecordsThePartnerAndRunsTheInstaller) {
    AddFile("settings.txt", wrappertest::Settings(kSettings));
    AddFile("splash.bmp", wrappertest::MakeGradientBmp(40, 30));
    AddFile("Channel.dat", "partner data");
    const std::string program = Pack();
    const ProgramRun run = RunProgram({program, "/LANG=en", "two words"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;

    bool found = false;
    EXPECT_EQ(RegReadDword("SOFTWARE\\QuillonArcade\\2", "ChannelID", &found), 4);
    EXPECT_TRUE(found);
    EXPECT_STREQ(RegReadString("SOFTWARE\\QuillonArcade\\2", "ChannelName", &found).GetText(), "Partner name");
    EXPECT_EQ(ReadWhole(PartnerFile("4")), "partner data");

    const std::vector<std::string> record = Record();
    ASSERT_EQ(record.size(), 4u) << run.errors;
    EXPECT_EQ(record[0], "2");
    EXPECT_EQ(record[2], "/LANG=en \"two words\"");  // the whole command line as one argument
    EXPECT_EQ(fs::path(record[3]), folder);          // started in the wrapper's current folder
    const fs::path copy = record[1];
    EXPECT_EQ(copy.parent_path().parent_path().parent_path(), folder / "tmp");
    EXPECT_EQ(copy.extension(), ".exe");
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(copy.parent_path()));
    ExpectNoCopyLeft();
}

TEST_F(WrapperProgramTest, VerySilentRunsTheSameStepsWithoutASplash) {
    AddFile("settings.txt", wrappertest::Settings({"APPLICATION_ID=2", "CHANNEL_ID=4", "SPLASH_TIME=100000"}));
    AddFile("Channel.dat", "x");
    const ProgramRun run = RunProgram({Pack(), "/VerySilent"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(RegReadDword("SOFTWARE\\QuillonArcade\\2", "ChannelID", nullptr), 4);
    EXPECT_TRUE(fs::exists(PartnerFile("4")));
    const std::vector<std::string> record = Record();
    ASSERT_EQ(record.size(), 4u);
    EXPECT_EQ(record[2], "/VerySilent");
    ExpectNoCopyLeft();
}

TEST_F(WrapperProgramTest, WithoutSettingsTheDefaultsApplyAndNothingIsRegistered) {
    AddFile("Channel.dat", "default partner");
    const ProgramRun run = RunProgram({Pack(), "/verysilent"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    bool found = true;
    (void)RegReadDword("SOFTWARE\\QuillonArcade\\-1", "ChannelID", &found);
    EXPECT_FALSE(found);
    (void)RegReadDword("SOFTWARE\\QuillonArcade\\2", "ChannelID", &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(ReadWhole(PartnerFile("-1")), "default partner");
    EXPECT_EQ(Record().size(), 4u);
}

TEST_F(WrapperProgramTest, AReadOnlyMachineHiveSendsTheValuesToTheUser) {
    AddFile("settings.txt", wrappertest::Settings(kSettings));
    setenv("CAROMBLE_REGISTRY_HKLM_READONLY", "1", 1);
    const ProgramRun run = RunProgram({Pack(), "/verysilent"});
    unsetenv("CAROMBLE_REGISTRY_HKLM_READONLY");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_FALSE(fs::exists(folder / "config/registry-hklm.ini"));
    bool found = false;
    EXPECT_EQ(RegReadDword("SOFTWARE\\QuillonArcade\\2", "ChannelID", &found), 4);
    EXPECT_TRUE(found);
    EXPECT_STREQ(RegReadString("SOFTWARE\\QuillonArcade\\2", "ChannelName", &found).GetText(), "Partner name");
}

TEST_F(WrapperProgramTest, AMissingPartnerFileKeepsTheOneInstalled) {
    AddFile("settings.txt", wrappertest::Settings(kSettings));
    testenv::WriteFile(PartnerFile("4"), "installed before");
    const ProgramRun run = RunProgram({Pack(), "/verysilent"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(ReadWhole(PartnerFile("4")), "installed before");
}

TEST_F(WrapperProgramTest, AScriptInstallerRuns) {
    fs::remove(folder / "package" / "Setup.exe");
    AddFile("install.EXE", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > script-record.txt\n");
    const ProgramRun run = RunProgram({Pack(), "/verysilent", "x"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(ReadWhole(folder / "script-record.txt"), "1\n/verysilent x\n");
    ExpectNoCopyLeft();
}

// The wrapper program carrying the entries after a settings file that waits for nothing.
std::string WrappedWith(std::vector<ziplite::Entry> entries) {
    entries.insert(entries.begin(), {"settings.txt", "SPLASH_TIME=0"});
    return ziplite::BuildWrapped(ReadWhole(PARCELO_BINARY), entries);
}

// Runs that end in a box on standard error; nothing is started and nothing is left.
struct FailureCase {
    const char* what;
    void (*prepare)(WrapperProgramTest& test);
    void (*damage)(std::string& program);
    const char* message;
    const char* advice = "This file appears to be corrupted.";
};

TEST_F(WrapperProgramTest, FailuresShowTheirBoxAndEndWithZero) {
    const FailureCase cases[] = {
        {"truncated archive", nullptr, [](std::string& bytes) { bytes.resize(bytes.size() - 5); },
         "Error: Didn't find any files in wrapper."},
        {"program without an archive", nullptr, [](std::string& bytes) { bytes = ReadWhole(PARCELO_BINARY); },
         "Error: Didn't find any files in wrapper."},
        // Packages the tool refuses, built without it: the wrapper still refuses them itself.
        {"no installer", nullptr,
         [](std::string& bytes) {
             bytes = WrappedWith({{"readme.txt", "text"}});
         },
         "Error: Didn't find an installer exe file."},
        {"Windows program", nullptr,
         [](std::string& bytes) {
             bytes = WrappedWith({{"Setup.exe", std::string("MZ\x90\0 a PE file", 14)}});
         },
         "Error: Couldn't launch installer."},
        {"not a program", nullptr,
         [](std::string& bytes) {
             bytes = WrappedWith({{"Setup.exe", "plain text, no program"}});
         },
         "Error: Couldn't launch installer."},
        {"an entry name leading out of the folder", nullptr,
         [](std::string& bytes) {
             bytes = ziplite::BuildWrapped(ReadWhole(PARCELO_BINARY),
                                           {{"settings.txt", "SPLASH_TIME=0"}, {"../evil.exe", "#!/bin/sh\n"}});
         },
         "Error: Couldn't copy out the exe file."},
        {"no private temporary folder",
         [](WrapperProgramTest& test) {
             testenv::WriteFile("not-a-folder", "x");
             setenv("TMPDIR", (test.folder / "not-a-folder").c_str(), 1);
         },
         nullptr, "Error: Couldn't copy out the exe file.",
         "No private folder could be made in <folder>/not-a-folder (Not a directory).\n\nPlease set TMPDIR to "
         "another folder that can run programs"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        ResetPackage();
        if (c.prepare != nullptr) {
            c.prepare(*this);
        }
        std::string program = Pack();
        if (c.damage != nullptr) {
            std::string bytes = ReadWhole(program);
            c.damage(bytes);
            testenv::WriteFile(program, bytes);
            fs::permissions(program, fs::perms::owner_all);
        }
        const ProgramRun run = RunProgram({program});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        std::string advice = c.advice;
        if (const size_t at = advice.find("<folder>"); at != std::string::npos) {
            advice.replace(at, 8, folder.string());
        }
        EXPECT_NE(run.errors.find(advice), std::string::npos) << run.errors;
        EXPECT_FALSE(fs::exists(folder / "installer-record.txt"));
        EXPECT_FALSE(fs::exists(folder / "evil.exe"));
        ExpectNoCopyLeft();
    }
}

// Where /proc is not mounted (a minimal container, a chroot, a sandbox) the wrapper cannot find its own
// file: the box says so and what to do, and never calls a whole download damaged.
TEST(WrapperOwnFileTest, WithoutProcTheBoxNamesProcNotADamagedDownload) {
    if (!testenv::CanHideProc()) {
        GTEST_SKIP() << "needs a mount namespace of its own (root) to hide /proc";
    }
    const std::string boxFile = (testenv::TestFolder() / "box.txt").string();
    EXPECT_EXIT(
        {
            if (!testenv::HideProc()) {
                _exit(2);
            }
            CZipLiteArchive archive;
            CString reason;
            const char* error = OpenOwnArchive(archive, &reason);
            testenv::WriteFile(boxFile, error != nullptr ? FormatWrapperError(error, reason.GetText()).GetText() : "");
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const std::string box = testenv::ReadFile(boxFile);
    EXPECT_EQ(box.rfind("Couldn't find this program's own file.\n\nThe system did not say where this program's own "
                        "file is: /proc/self/exe could not be read (No such file or directory), as where /proc is not "
                        "mounted",
                        0),
              0u)
        << box;
    EXPECT_NE(box.find("Please start this file where /proc is mounted."), std::string::npos) << box;
    EXPECT_EQ(box.find("corrupted"), std::string::npos) << box;
    EXPECT_EQ(box.find("download"), std::string::npos) << box;
}

// Arguments each short enough to start the wrapper join into a command line too long to pass on:
// the box says so, and does not blame the file.
TEST_F(WrapperProgramTest, ACommandLineTooLongToPassOnIsReportedAsSuch) {
    const std::string part(100000, 'x');
    const ProgramRun run = RunProgram({Pack(), "/verysilent", part, part});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.errors.find("Error: Couldn't launch installer.\n\nThe command line this file was started with "
                              "(200013 bytes) is longer than this system lets a program be given."),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(run.errors.find("corrupted"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(folder / "installer-record.txt"));
    ExpectNoCopyLeft();
}

// A start of the copy that the system refuses, though its folder is not mounted noexec, is the folder's
// fault, not the file's: the box names the folder and the system's reason and asks for another TMPDIR.
TEST_F(WrapperProgramTest, AStartTheSystemRefusesAsksForAnotherTmpdir) {
    const std::string program = Pack();
    for (const int error : {EACCES, EPERM}) {
        SCOPED_TRACE(error);
        const ProgramRun run = RunRefusingStarts({program, "/verysilent"}, error);
        if (run.exitCode == kNoSystemCallFilter) {
            GTEST_SKIP() << "this system sets no system call filter";
        }
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.errors.rfind("Error: Couldn't launch installer.\n\nPrograms cannot be started from " +
                                       (folder / "tmp").string() + "/caromble-" + std::to_string(geteuid()) + "/ (" +
                                       std::strerror(error) +
                                       ").\n\nPlease set TMPDIR to another folder that can run programs, then "
                                       "start this file again.",
                                   0),
                  0u)
            << run.errors;
        EXPECT_EQ(run.errors.find("corrupted"), std::string::npos) << run.errors;
        EXPECT_FALSE(fs::exists(folder / "installer-record.txt"));
        ExpectNoCopyLeft();
    }
}

TEST_F(WrapperProgramTest, UsageAndInformationSwitches) {
    AddFile("settings.txt", wrappertest::Settings(kSettings));
    const std::string program = Pack();
    ProgramRun run = RunProgram({program, "/?"});
    EXPECT_EQ(run.exitCode, 0);
    // The usage text begins with its caption: it is not given twice.
    EXPECT_EQ(run.errors.rfind("Usage: [options]\n\nOptions:\n /?    Display Usage\n", 0), 0u) << run.errors;
    run = RunProgram({program, "/I"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.errors.find("Setup.exe"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("CHANNEL_NAME=Partner name\n"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("SPLASH_WINDOW_BORDER_STYLE=THICK\n"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(folder / "installer-record.txt"));
    bool found = true;
    (void)RegReadDword("SOFTWARE\\QuillonArcade\\2", "ChannelID", &found);
    EXPECT_FALSE(found);
    // A longer word that begins with "/i" is no switch: the installer runs.
    run = RunProgram({program, "/install", "/verysilent"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(fs::exists(folder / "installer-record.txt"));

    fs::remove(folder / "package" / "settings.txt");
    run = RunProgram({Pack(), "/i"});
    EXPECT_NE(run.errors.find("Couldn't find \"settings.txt\" file."), std::string::npos) << run.errors;
}

TEST_F(WrapperProgramTest, TheToolRefusesWhatTheWrapperCannotCarry) {
    fs::create_directories(folder / "package" / "sub");
    ProgramRun run = RunProgram({MAKE_WRAPPER_BINARY, PARCELO_BINARY, (folder / "package").string(), "-o", "out"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("subfolders"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(folder / "out"));
    fs::remove(folder / "package" / "sub");
    AddFile("setup.EXE", "other");
    run = RunProgram({MAKE_WRAPPER_BINARY, PARCELO_BINARY, (folder / "package").string(), "-o", "out"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("case"), std::string::npos) << run.errors;
    run = RunProgram({MAKE_WRAPPER_BINARY, PARCELO_BINARY});
    EXPECT_EQ(run.exitCode, 2);
}

TEST_F(WrapperProgramTest, TheToolSortsNamesAndCountsOffsetsFromTheFileStart) {
    AddFile("b.txt", "bb");
    AddFile("A.txt", "a");
    const std::string bytes = ReadWhole(Pack());
    const uint64_t programSize = fs::file_size(PARCELO_BINARY);
    EXPECT_EQ(bytes.substr(0, 4), ReadWhole(PARCELO_BINARY).substr(0, 4));
    ASSERT_EQ(wrappertest::Read32(bytes, bytes.size() - 12), kZipLiteTrailerMagic);
    EXPECT_EQ(wrappertest::Read32(bytes, bytes.size() - 8), 4u);
    // The checks come first in the directory; "A.txt" is the first file, at the program's end.
    const size_t directory = wrappertest::Read32(bytes, bytes.size() - 4);
    EXPECT_EQ(bytes.substr(directory + 12, 15), std::string("ZipLite/checks\0", 15));
    const size_t first = directory + wrappertest::Read32(bytes, directory);
    EXPECT_EQ(wrappertest::Read32(bytes, first + 4), programSize);
    EXPECT_EQ(bytes.substr(first + 12, 6), std::string("A.txt\0", 6));
    EXPECT_EQ(wrappertest::Read32(bytes, static_cast<size_t>(programSize)), kZipLiteEntryMagic);
    EXPECT_TRUE((fs::status(folder / "wrapped-setup").permissions() & fs::perms::owner_exec) != fs::perms::none);
}

// A download damaged in what make-wrapper wrote shows the damaged-download box, and nothing is
// stored, copied or run: every entry is read through against its check before the first effect.
TEST_F(WrapperProgramTest, ADamagedDownloadShowsItsBoxAndRunsNothing) {
    struct DamageCase {
        const char* what;
        const char* entry;
        bool sizeBit;  // else 20 bytes of its data
        bool partnerValues;
        bool partnerFile;
    };
    const DamageCase cases[] = {
        {"a bit of the installer's size", "Setup.exe", true, false, false},
        {"20 bytes of the installer's data", "Setup.exe", false, false, false},
        {"the settings' data", "settings.txt", false, false, false},
        {"the splash picture's data", "splash.bmp", false, false, false},
        {"the partner file's data", "Channel.dat", false, false, false},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        ResetPackage();
        AddFile("settings.txt", wrappertest::Settings({"APPLICATION_ID=2", "CHANNEL_ID=4", "SPLASH_TIME=0"}));
        AddFile("splash.bmp", wrappertest::MakeGradientBmp(40, 30));
        AddFile("Channel.dat", std::string(40, 'p'));
        fs::remove_all(folder / "config");
        fs::remove_all(folder / "data");
        const std::string program = Pack();
        std::string bytes = ReadWhole(program);
        if (c.sizeBit) {
            const size_t record = wrappertest::RecordOf(bytes, c.entry);
            ASSERT_NE(record, 0u);
            bytes[record + 9] = static_cast<char>(bytes[record + 9] ^ 0x04);  // 1024 bytes fewer or more
        } else {
            wrappertest::FlipData(bytes, c.entry, 8, 20);
        }
        testenv::WriteFile(program, bytes);
        fs::permissions(program, fs::perms::owner_all);
        const ProgramRun run = RunProgram({program});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.errors.find("Error: Found a damaged file in wrapper.\n\nThis file appears to be corrupted."),
                  std::string::npos)
            << run.errors;
        bool found = false;
        (void)RegReadDword("SOFTWARE\\QuillonArcade\\2", "ChannelID", &found);
        EXPECT_EQ(found, c.partnerValues);
        EXPECT_EQ(fs::exists(PartnerFile("4")), c.partnerFile);
        EXPECT_FALSE(fs::exists(folder / "installer-record.txt"));
        ExpectNoCopyLeft();
        // The information box says so too.
        const ProgramRun info = RunProgram({program, "/i"});
        EXPECT_NE(info.errors.find("Checks: DAMAGED"), std::string::npos) << info.errors;
    }
    // Whole, the same package runs, and /i names the checks as what they are.
    ResetPackage();
    const std::string program = Pack();
    const ProgramRun info = RunProgram({program, "/i"});
    EXPECT_NE(info.errors.find("ZipLite/checks  (sizes and checksums of the other 2 entries)"), std::string::npos)
        << info.errors;
    EXPECT_NE(info.errors.find("Checks: every entry is whole"), std::string::npos) << info.errors;
    EXPECT_EQ(RunProgram({program}).exitCode, 0);
    EXPECT_EQ(Record().size(), 4u);
}

// An archive other tools made, without the checks entry, is not checked ahead and runs its installer.
TEST_F(WrapperProgramTest, AnArchiveWithoutChecksStillRuns) {
    const std::string program = (folder / "older-wrapped").string();
    testenv::WriteFile(
        program, ziplite::BuildWrapped(ReadWhole(PARCELO_BINARY), {{"settings.txt", "SPLASH_TIME=0"},
                                                                   {"Setup.exe", ReadWhole(RECORDING_INSTALLER)}}));
    fs::permissions(program, fs::perms::owner_all);
    const ProgramRun run = RunProgram({program, "/verysilent"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(run.errors.empty()) << run.errors;
    EXPECT_EQ(Record().size(), 4u);
    EXPECT_NE(RunProgram({program, "/i"}).errors.find("Checks: none"), std::string::npos);
    ExpectNoCopyLeft();
}

// A package on a disk that refuses a read (a failing USB stick or disc) says so, naming the file and
// the system's reason; the copy's folder is not blamed and no other is asked for. The pass over a
// checked package meets the bad spot first; an unchecked one meets it in the copy (its installer too
// large to be looked at as a checks entry under another name).
TEST_F(WrapperProgramTest, APackageOnAFailingDiskIsNamedAsUnreadable) {
    if (!platform::AreTestSwitchesBuiltIn()) {
        GTEST_SKIP() << "this build does not honour the test switches (the bad spot)";
    }
    const std::string installer =
        "#!/bin/sh\n: > installer-record.txt\n# bad spot here\n" + std::string(CZipLiteChecks::kMaxBytes, '#');
    AddFile("settings.txt", wrappertest::Settings({"SPLASH_TIME=0"}));
    fs::remove(folder / "package" / "Setup.exe");
    AddFile("Setup.exe", installer);
    const std::string checked = Pack();
    const std::string unchecked = (folder / "unchecked-wrapped").string();
    testenv::WriteFile(unchecked, ziplite::BuildWrapped(ReadWhole(PARCELO_BINARY),
                                                        {{"settings.txt", "SPLASH_TIME=0"}, {"Setup.exe", installer}}));
    fs::permissions(unchecked, fs::perms::owner_all);
    const struct {
        std::string program;
        const char* message;
    } cases[] = {{checked, "Error: Couldn't read this file."}, {unchecked, "Error: Couldn't copy out the exe file."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string bytes = ReadWhole(c.program);
        setenv("CAROMBLE_BAD_SPOT", std::to_string(bytes.find("bad spot here")).c_str(), 1);
        const ProgramRun run = RunProgram({c.program, "/verysilent"});
        unsetenv("CAROMBLE_BAD_SPOT");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.errors.rfind(std::string(c.message) + "\n\nThis file, " + c.program +
                                       ", could not be read (Input/output error): the disk or disc it is on may be "
                                       "failing.\n\nPlease download this file again, onto another disk, then start "
                                       "it from there. If the problem persists",
                                   0),
                  0u)
            << run.errors;
        EXPECT_EQ(run.errors.find("TMPDIR"), std::string::npos) << run.errors;
        EXPECT_EQ(run.errors.find("corrupted"), std::string::npos) << run.errors;
        EXPECT_FALSE(fs::exists(folder / "installer-record.txt"));
        ExpectNoCopyLeft();
    }
}

// Ctrl+C or SIGTERM while the splash is up cancels the run: nothing starts and the copy goes.
TEST_F(WrapperProgramTest, ATerminationSignalDuringTheSplashStartsNothing) {
    AddFile("settings.txt", wrappertest::Settings({"SPLASH_TIME=60000", "SHOW_PROGRESS_BAR=TRUE"}));
    const std::string program = Pack();
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const pid_t pid = StartProgram({program});
        ASSERT_GT(pid, 0);
        // The copy is made before the splash wait begins.
        ASSERT_TRUE(WaitForFile(pid, [&] { return HasCopy(); }));
        ASSERT_EQ(kill(pid, signal), 0);
        const ProgramRun run = WaitForProgram(pid);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_EQ(run.errors.find("Error"), std::string::npos) << run.errors;
        EXPECT_FALSE(fs::exists(folder / "installer-record.txt"));
        ExpectNoCopyLeft();
    }
}

// A signal during the copy stops it: the part copied goes, nothing starts, and the chunks after
// the signal are never copied.
TEST_F(WrapperProgramTest, ATerminationSignalDuringTheCopyStopsIt) {
    if (!platform::AreTestSwitchesBuiltIn()) {
        GTEST_SKIP() << "this build does not honour the test switches (the copy pause)";
    }
    fs::remove(folder / "package" / "Setup.exe");
    AddFile("setup.exe", "#!/bin/sh\n: > installer-record.txt\n" + std::string(3u << 20, '#'));
    AddFile("settings.txt", wrappertest::Settings({"SPLASH_TIME=0", "SHOW_PROGRESS_BAR=TRUE"}));
    const std::string program = Pack();
    const fs::path chunks = folder / "copied-chunks.txt";
    setenv("CAROMBLE_COPY_PAUSE", chunks.c_str(), 1);
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        fs::remove(chunks);
        const pid_t pid = StartProgram({program});
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitForFile(pid, [&] { return !ReadWhole(chunks).empty(); }));
        ASSERT_EQ(kill(pid, signal), 0);
        const ProgramRun run = WaitForProgram(pid);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_EQ(run.errors.find("Error"), std::string::npos) << run.errors;
        EXPECT_EQ(ReadWhole(chunks), "1\n");
        EXPECT_FALSE(fs::exists(folder / "installer-record.txt"));
        ExpectNoCopyLeft();
    }
    unsetenv("CAROMBLE_COPY_PAUSE");
}

// A signal while the installer runs passes on to it; its file stays while it rolls back, and goes
// with the wrapper once the installer has ended.
TEST_F(WrapperProgramTest, ATerminationSignalDuringTheInstallerWaitsForItToEnd) {
    fs::remove(folder / "package" / "Setup.exe");
    AddFile("setup.exe",
            "#!/bin/sh\n"
            "rollback() { kill $child; sleep 0.3; if [ -e \"$0\" ]; then f=present; else f=gone; fi; "
            "echo \"$1 $f\" > rollback.txt; exit 3; }\n"
            "trap 'rollback INT' INT\ntrap 'rollback TERM' TERM\n"
            "sleep 60 & child=$!\n: > installer-started\nwait $child\n");
    AddFile("settings.txt", wrappertest::Settings({"SPLASH_TIME=0"}));
    const std::string program = Pack();
    for (const auto& [signal, name] : {std::pair{SIGINT, "INT"}, std::pair{SIGTERM, "TERM"}}) {
        SCOPED_TRACE(name);
        fs::remove(folder / "installer-started");
        const pid_t pid = StartProgram({program, "/verysilent"});
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitForFile(pid, [&] { return fs::exists(folder / "installer-started"); }));
        ASSERT_EQ(kill(pid, signal), 0);
        const ProgramRun run = WaitForProgram(pid);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_EQ(ReadWhole(folder / "rollback.txt"), std::string(name) + " present\n");
        ExpectNoCopyLeft();
    }
}

// The terminal's Ctrl+C reaches the installer in the wrapper's process group by itself: the wrapper
// does not send it a second one. A signal sent to the wrapper alone is passed on, once. The
// terminal's hang-up goes to the wrapper alone, as the session's leader: it is passed on at once,
// while the installer's file is still there to roll back with.
TEST_F(WrapperProgramTest, TheInstallerHasEachSignalOnce) {
    fs::remove(folder / "package" / "Setup.exe");
    AddFile("setup.exe",
            "#!/bin/sh\n"
            "trap 'echo INT >> signals.txt' INT\ntrap 'echo TERM >> signals.txt' TERM\n"
            "trap 'if [ -e \"$0\" ]; then echo HUP present; else echo HUP gone; fi >> signals.txt' HUP\n"
            ": > installer-started\n"
            // A minute at most: a wrapper that failed the test does not leave it running.
            "i=0; while [ ! -e finish ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n");
    AddFile("settings.txt", wrappertest::Settings({"SPLASH_TIME=0"}));
    const std::string program = Pack();
    struct SignalCase {
        const char* what;
        std::function<void(pid_t wrapper, int& terminal)> send;
        const char* heard;
    };
    const SignalCase cases[] = {
        {"Ctrl+C in the terminal", [](pid_t, int& terminal) { ASSERT_EQ(write(terminal, "\x03", 1), 1); }, "INT\n"},
        {"a signal to the wrapper alone", [](pid_t wrapper, int&) { ASSERT_EQ(kill(wrapper, SIGINT), 0); }, "INT\n"},
        {"the terminal closes",
         [](pid_t, int& terminal) {
             ASSERT_EQ(close(terminal), 0);
             terminal = -1;
         },
         "HUP present\n"},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"signals.txt", "finish", "installer-started"}) {
            fs::remove(folder / name);
        }
        int terminal = -1;
        const pid_t pid = StartInTerminal({program, "/verysilent"}, &terminal);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitForFile(pid, [&] { return fs::exists(folder / "installer-started"); }));
        c.send(pid, terminal);
        ASSERT_TRUE(WaitForFile(pid, [&] { return !ReadWhole(folder / "signals.txt").empty(); }));
        // A signal passed on follows within the wrapper's next look at the request (a tenth of a
        // second); the installer goes on listening for a whole second before it is let end.
        for (int i = 0; i < 100 && Lines(ReadWhole(folder / "signals.txt")).size() < 2; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        testenv::WriteFile(folder / "finish", "");
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        if (terminal >= 0) {
            close(terminal);
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(ReadWhole(folder / "signals.txt"), c.heard);
        ExpectNoCopyLeft();
    }
}

// A shared runtime folder (mode 1777, as root may be given) is only read: the wrapper works in a
// folder of its own inside it and cleans up only there, and only what is its user's.
TEST_F(WrapperProgramTest, ASharedRuntimeFolderKeepsItsModeAndOthersFolders) {
    const fs::path runtime = folder / "runtime";
    fs::create_directories(runtime);
    ASSERT_EQ(chmod(runtime.c_str(), 01777), 0);
    testenv::WriteFile(runtime / "run-999999999-x" / "theirs", "another program's");
    const fs::path own = runtime / ("caromble-" + std::to_string(geteuid()));
    testenv::WriteFile(own / "run-999999999-abcdef" / "Setup1.exe", "left by a killed run");
    const bool root = geteuid() == 0;
    if (root) {
        testenv::WriteFile(own / "run-999999998-abcdef" / "Setup2.exe", "another user's");
        ASSERT_EQ(chown((own / "run-999999998-abcdef").c_str(), 4242, 4242), 0);
    }
    // No temporary folder can be had: the copy goes to the runtime folder.
    testenv::WriteFile("not-a-folder", "x");
    setenv("TMPDIR", (folder / "not-a-folder").c_str(), 1);
    const ProgramRun run = RunProgram({Pack(), "/verysilent"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const std::vector<std::string> record = Record();
    ASSERT_EQ(record.size(), 4u) << run.errors;
    EXPECT_EQ(fs::path(record[1]).parent_path().parent_path(), own);

    struct stat info {};
    ASSERT_EQ(lstat(runtime.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 01777u);
    EXPECT_TRUE(fs::exists(runtime / "run-999999999-x" / "theirs"));
    ASSERT_EQ(lstat(own.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_FALSE(fs::exists(own / "run-999999999-abcdef"));
    EXPECT_EQ(fs::exists(own / "run-999999998-abcdef"), root);
    EXPECT_FALSE(fs::exists(fs::path(record[1]).parent_path()));
}

// The runtime folder is the second choice: a run whose temporary folder takes the copy makes nothing
// there, and a name there that another user (or a link) holds costs one substitute folder, used again
// by every later run, not one a run.
TEST_F(WrapperProgramTest, TheRuntimeFolderIsMadeOnlyWhenUsed) {
    const fs::path runtime = folder / "runtime";
    fs::create_directories(runtime);
    const std::string program = Pack();
    EXPECT_EQ(RunProgram({program, "/verysilent"}).exitCode, 0);
    EXPECT_EQ(Record().size(), 4u);
    EXPECT_TRUE(fs::is_empty(runtime));

    const fs::path own = runtime / ("caromble-" + std::to_string(geteuid()));
    fs::create_directories(folder / "elsewhere");
    fs::create_directory_symlink(folder / "elsewhere", own);
    testenv::WriteFile("not-a-folder", "x");
    setenv("TMPDIR", (folder / "not-a-folder").c_str(), 1);
    std::vector<fs::path> substitutes;
    for (int run = 0; run < 3; ++run) {
        fs::remove(folder / "installer-record.txt");
        const ProgramRun ran = RunProgram({program, "/verysilent"});
        EXPECT_EQ(ran.exitCode, 0) << ran.errors;
        const std::vector<std::string> record = Record();
        ASSERT_EQ(record.size(), 4u) << ran.errors;
        substitutes.push_back(fs::path(record[1]).parent_path().parent_path());
    }
    EXPECT_EQ(substitutes[0].parent_path(), runtime);
    EXPECT_EQ(substitutes[0].filename().string().rfind(own.filename().string() + "-", 0), 0u) << substitutes[0];
    EXPECT_EQ(substitutes[1], substitutes[0]);
    EXPECT_EQ(substitutes[2], substitutes[0]);
    EXPECT_EQ(std::distance(fs::directory_iterator(runtime), fs::directory_iterator()), 2);  // the link, one substitute
    EXPECT_TRUE(fs::is_empty(folder / "elsewhere"));
}

// Root given another user's runtime folder makes nothing in it, even when the copy has nowhere else
// to go.
TEST_F(WrapperProgramTest, AnotherUsersRuntimeFolderIsLeftAlone) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to hand the runtime folder to another user";
    }
    const fs::path runtime = folder / "runtime";
    fs::create_directories(runtime);
    ASSERT_EQ(chown(runtime.c_str(), 4242, 4242), 0);
    const std::string program = Pack();
    testenv::WriteFile("not-a-folder", "x");
    setenv("TMPDIR", (folder / "not-a-folder").c_str(), 1);
    const ProgramRun run = RunProgram({program, "/verysilent"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.errors.find("Error:"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(folder / "installer-record.txt"));
    EXPECT_TRUE(fs::is_empty(runtime));
}

// What a run that was killed outright left behind goes at the next start; a running one's stays.
TEST_F(WrapperProgramTest, LeftoversOfEndedRunsGoAtTheNextStart) {
    const fs::path privateFolder = folder / "tmp" / ("caromble-" + std::to_string(geteuid()));
    const std::string ended = "run-999999999-abcdef";
    testenv::WriteFile(privateFolder / ended / "Setup123.exe", "left by a killed run");
    fs::permissions(privateFolder, fs::perms::owner_all);
    const std::string running = "run-" + std::to_string(getpid()) + "-abcdef";
    fs::create_directories(privateFolder / running);
    const ProgramRun run = RunProgram({Pack(), "/verysilent"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_FALSE(fs::exists(privateFolder / ended));
    EXPECT_TRUE(fs::exists(privateFolder / running));
    fs::remove(privateFolder / running);
}

// A whole little-endian ELF file of the machine and type as a linker lays out a program for the
// system to map: the header, two program headers after it, and two loadable segments, the second
// reaching the file's end.
std::string LoadableElf(uint16_t machine, uint16_t type, bool wide = true, size_t size = 8192) {
    const auto put = [](std::string& bytes, size_t at, uint64_t value, size_t width) {
        for (size_t i = 0; i < width; ++i) {
            bytes[at + i] = static_cast<char>(value >> (8 * i));
        }
    };
    const size_t word = wide ? 8 : 4;
    const size_t header = wide ? 64 : 52;
    const size_t entry = wide ? 56 : 32;
    std::string bytes(size, '\0');
    bytes.replace(0, 4,
                  "\x7f"
                  "ELF");
    bytes[4] = wide ? 2 : 1;  // the class
    bytes[5] = 1;             // little-endian
    bytes[6] = 1;
    put(bytes, 16, type, 2);
    put(bytes, 18, machine, 2);
    put(bytes, 20, 1, 4);
    put(bytes, 24, 0x401000, word);       // the entry point
    put(bytes, 24 + word, header, word);  // the program headers
    put(bytes, wide ? 52 : 40, header, 2);
    put(bytes, wide ? 54 : 42, entry, 2);
    put(bytes, wide ? 56 : 44, 2, 2);
    const uint64_t segments[2][2] = {{0, 4096}, {4096, size - 4096}};
    for (size_t i = 0; i < 2; ++i) {
        const size_t at = header + i * entry;
        put(bytes, at, 1, 4);  // loadable
        put(bytes, at + (wide ? 8 : 4), segments[i][0], word);
        put(bytes, at + (wide ? 16 : 8), 0x400000 + segments[i][0], word);
        put(bytes, at + (wide ? 32 : 16), segments[i][1], word);
        put(bytes, at + (wide ? 40 : 20), segments[i][1], word);
    }
    return bytes;
}

// Where the last loadable segment of a 64-bit little-endian ELF program ends in its file.
size_t LoadedEnd(const std::string& bytes) {
    const auto get = [&bytes](size_t at, size_t width) {
        uint64_t value = 0;
        for (size_t i = width; i-- > 0;) {
            value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
        }
        return static_cast<size_t>(value);
    };
    size_t end = 0;
    for (size_t i = 0; i < get(56, 2); ++i) {
        const size_t at = get(32, 8) + i * get(54, 2);
        if (get(at, 4) == 1) {
            end = std::max(end, get(at + 8, 8) + get(at + 32, 8));
        }
    }
    return end;
}

// A position-independent ELF file for this machine as a linker lays it out: its entry point, an
// interpreter or none, and the DT_FLAGS_1 of its dynamic section.
std::string PositionIndependentElf(uint64_t entry, bool interpreter, uint64_t flags1) {
    const auto put = [](std::string& bytes, size_t at, uint64_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes[at + i] = static_cast<char>(value >> (8 * i));
        }
    };
    const size_t count = interpreter ? 2 : 1;
    const size_t dynamic = 64 + 56 * count;
    std::string bytes(dynamic + 32 + 32, '\0');
    bytes.replace(0, 7,
                  "\x7f"
                  "ELF\x02\x01\x01");
    put(bytes, 16, 3, 2);  // position-independent
    put(bytes, 18, 62, 2);
    put(bytes, 20, 1, 4);
    put(bytes, 24, entry, 8);
    put(bytes, 32, 64, 8);  // the program headers
    put(bytes, 52, 64, 2);
    put(bytes, 54, 56, 2);
    put(bytes, 56, count, 2);
    put(bytes, 64, 2, 4);  // the dynamic section
    put(bytes, 64 + 8, dynamic, 8);
    put(bytes, 64 + 32, 32, 8);
    if (interpreter) {
        put(bytes, 120, 3, 4);
        put(bytes, 120 + 8, dynamic + 32, 8);
        put(bytes, 120 + 32, 28, 8);
        bytes.replace(dynamic + 32, 27, "/lib64/ld-linux-x86-64.so.2");
    }
    put(bytes, dynamic, 0x6ffffffb, 8);  // DT_FLAGS_1, then DT_NULL
    put(bytes, dynamic + 8, flags1, 8);
    return bytes;
}

constexpr uint64_t kFlag1Pie = 0x08000000;
constexpr uint64_t kFlag1Now = 0x1;

// What can only fail on a player's machine is refused when the package is made, with its reason;
// nothing is written then.
TEST_F(WrapperProgramTest, TheToolRefusesPackagesTheWrapperCannotRun) {
    struct ToolCase {
        const char* what;
        void (*prepare)(WrapperProgramTest& test);
        const char* message;
        const char* program = PARCELO_BINARY;
        const char* output = "out";
    };
    wrappertest::BmpShape runLength;
    runLength.bits = 8;
    runLength.tableEntries = 256;
    runLength.compression = 1;
    static const std::string rleBmp = wrappertest::MakeBmp(runLength, std::string(8, '\0'));
    const ToolCase cases[] = {
        {"no installer", [](WrapperProgramTest& t) { fs::remove(t.folder / "package" / "Setup.exe"); },
         "no installer: no file name in"},
        {"an empty folder",
         [](WrapperProgramTest& t) {
             fs::remove(t.folder / "package" / "Setup.exe");
             fs::remove(t.folder / "package" / "settings.txt");
         },
         "is empty"},
        {"an empty installer", [](WrapperProgramTest& t) { t.AddFile("Setup.exe", ""); },
         "the installer Setup.exe is empty"},
        {"a Windows program", [](WrapperProgramTest& t) { t.AddFile("Setup.exe", "MZ\x90\0 a PE file"); },
         "is a Windows program"},
        {"a script without #!", [](WrapperProgramTest& t) { t.AddFile("Setup.exe", "echo installing\n"); },
         "neither a Linux program nor a script"},
        {"a PNG named splash.jpg", [](WrapperProgramTest& t) { t.AddFile("splash.jpg", "\x89PNG\r\n\x1a\nrest"); },
         "splash.jpg cannot be shown by the wrapper (it is a PNG picture)"},
        {"a run-length BMP", [](WrapperProgramTest& t) { t.AddFile("Splash.BMP", rleBmp); },
         "Splash.BMP cannot be shown by the wrapper"},
        {"a wrapper program that is not one", nullptr, "is not the wrapper program", RECORDING_INSTALLER},
        {"a missing folder", [](WrapperProgramTest& t) { fs::remove_all(t.folder / "package"); },
         "cannot read the folder"},
        {"the output inside the folder", nullptr, "must not be inside the packed folder", PARCELO_BINARY,
         "package/out"},
        {"a script saved with Windows line ends",
         [](WrapperProgramTest& t) { t.AddFile("Setup.exe", "#!/bin/sh\r\necho installing\r\n"); },
         "is a script whose \"#!\" line ends in a carriage return"},
        {"a program for another machine", [](WrapperProgramTest& t) { t.AddFile("Setup.exe", LoadableElf(183, 2)); },
         "is a program for 64-bit ARM, but the wrapper runs on 64-bit x86"},
        {"an object file", [](WrapperProgramTest& t) { t.AddFile("Setup.exe", LoadableElf(62, 1)); },
         "is an ELF file but no program"},
        {"a shared library",
         [](WrapperProgramTest& t) { t.AddFile("Setup.exe", PositionIndependentElf(0x1040, false, kFlag1Now)); },
         "the installer Setup.exe is a shared library, not a program"},
        {"a shared library with an interpreter but no entry point",
         [](WrapperProgramTest& t) { t.AddFile("Setup.exe", PositionIndependentElf(0, true, 0)); },
         "the installer Setup.exe is a shared library, not a program"},
        {"program headers past the end",
         [](WrapperProgramTest& t) { t.AddFile("Setup.exe", PositionIndependentElf(0x1040, false, 0).substr(0, 100)); },
         "the installer Setup.exe is cut short: its program header table (bytes 64 to 120) ends past the file's end "
         "(100 bytes)"},
        {"make-wrapper given as the wrapper", nullptr, "is make-wrapper itself, not the wrapper program",
         MAKE_WRAPPER_BINARY},
        {"a JPEG cut short",
         [](WrapperProgramTest& t) {
             const std::string jpeg = wrappertest::EncodedJpeg(64, 64);
             t.AddFile("splash.jpg", jpeg.substr(0, jpeg.size() - 8));
         },
         "splash.jpg makes the decoder warn (\"JPEG Error: Premature end of JPEG file\")"},
        {"a splash wider than the display shows",
         [](WrapperProgramTest& t) { t.AddFile("splash.bmp", wrappertest::MakeGradientBmp(kMaxSplashSide + 1, 1)); },
         "of at most 4096 pixels a side"},
        {"a splash window wider than the display shows",
         [](WrapperProgramTest& t) {
             t.AddFile("splash.bmp", wrappertest::MakeGradientBmp(kMaxSplashSide, 1));
             t.AddFile("settings.txt", wrappertest::Settings({"SPLASH_WINDOW_BORDER_STYLE=THICK"}));
         },
         "the splash window (splash.bmp with its border and bar) is 4102 x 7: the wrapper shows at most 4096"},
        {"an installer name with no room for the copy's",
         [](WrapperProgramTest& t) {
             fs::rename(t.folder / "package" / "Setup.exe",
                        t.folder / "package" / (std::string(GetMaxInstallerNameLength() - 3, 'n') + ".exe"));
         },
         "keep it to 234 bytes"},
        // The size is refused before any byte is read: the script's carriage return is never seen.
        {"an installer of 2 GiB",
         [](WrapperProgramTest& t) {
             t.AddFile("Setup.exe", "#!/bin/sh\r\n");
             fs::resize_file(t.folder / "package" / "Setup.exe", uint64_t{2} << 30);
         },
         "the result would reach 2 GiB"},
    };
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.what);
        ResetPackage();
        if (c.prepare != nullptr) {
            c.prepare(*this);
        }
        const ProgramRun run =
            RunProgram({MAKE_WRAPPER_BINARY, c.program, (folder / "package").string(), "-o", c.output});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        EXPECT_FALSE(fs::exists(folder / c.output));
    }
    // A wrapped program is no wrapper program to pack again.
    ResetPackage();
    const std::string wrapped = Pack();
    const ProgramRun again = RunProgram({MAKE_WRAPPER_BINARY, wrapped, (folder / "package").string(), "-o", "out"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.errors.find("already carries a package"), std::string::npos) << again.errors;
}

// A program cut short, installer or wrapper program alike, is refused with what of it is missing:
// the system could not start the one, and every package made of the other would crash at its start.
TEST_F(WrapperProgramTest, TheToolRefusesCutPrograms) {
    const std::string installer = LoadableElf(62, 2, true, 500000);
    const std::string wrapper = ReadWhole(PARCELO_BINARY);
    const size_t loaded = LoadedEnd(wrapper);
    ASSERT_GT(loaded, 400000u);
    ASSERT_LE(loaded, wrapper.size());
    struct CutCase {
        const char* what;
        std::string installer;
        std::string wrapper;
        std::string message;
    };
    const std::string cutInstaller = "the installer Setup.exe is cut short: ";
    const std::string cutWrapper = (folder / "program").string() + " is cut short: ";
    const CutCase cases[] = {
        {"the installer cut to 40 bytes", installer.substr(0, 40), wrapper,
         cutInstaller + "its ELF header (bytes 0 to 64) ends past the file's end (40 bytes)"},
        {"the installer cut within its program headers", installer.substr(0, 100), wrapper,
         cutInstaller + "its program header table (bytes 64 to 176) ends past the file's end (100 bytes)"},
        {"the installer cut to 5,000 bytes", installer.substr(0, 5000), wrapper,
         cutInstaller + "its loadable segment 2 (bytes 4096 to 500000) ends past the file's end (5000 bytes)"},
        {"the installer cut to 400,000 bytes", installer.substr(0, 400000), wrapper,
         cutInstaller + "its loadable segment 2 (bytes 4096 to 500000) ends past the file's end (400000 bytes)"},
        {"the wrapper program cut to 40 bytes", installer, wrapper.substr(0, 40), cutWrapper + "its ELF header"},
        {"the wrapper program cut to 5,000 bytes", installer, wrapper.substr(0, 5000), cutWrapper},
        {"the wrapper program cut to 400,000 bytes", installer, wrapper.substr(0, 400000), cutWrapper},
        {"the wrapper program one byte short of its last loaded byte", installer, wrapper.substr(0, loaded - 1),
         cutWrapper + "its loadable segment"},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.what);
        ResetPackage();
        AddFile("Setup.exe", c.installer);
        testenv::WriteFile(folder / "program", c.wrapper);
        const ProgramRun run = RunProgram(
            {MAKE_WRAPPER_BINARY, (folder / "program").string(), (folder / "package").string(), "-o", "out"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        EXPECT_FALSE(fs::exists(folder / "out"));
    }
    // Whole, both are packed.
    ResetPackage();
    AddFile("Setup.exe", installer);
    testenv::WriteFile(folder / "program", wrapper.substr(0, loaded));
    const ProgramRun whole =
        RunProgram({MAKE_WRAPPER_BINARY, (folder / "program").string(), (folder / "package").string(), "-o", "out"});
    EXPECT_EQ(whole.exitCode, 0) << whole.errors;
}

// A position-independent installer is a program when it was linked as one: a static PIE (the flag, no
// interpreter) and an older linker's PIE (an interpreter, no flag) are packed.
TEST_F(WrapperProgramTest, TheToolTakesPositionIndependentPrograms) {
    struct ProgramCase {
        const char* what;
        std::string bytes;
    };
    const ProgramCase cases[] = {
        {"a static PIE", PositionIndependentElf(0x1040, false, kFlag1Pie | kFlag1Now)},
        {"a PIE without the flag", PositionIndependentElf(0x1040, true, 0)},
        {"a PIE", PositionIndependentElf(0x1040, true, kFlag1Pie)},
        {"the built installer", ReadWhole(RECORDING_INSTALLER)},
    };
    for (const ProgramCase& c : cases) {
        SCOPED_TRACE(c.what);
        ResetPackage();
        AddFile("Setup.exe", c.bytes);
        const ProgramRun run =
            RunProgram({MAKE_WRAPPER_BINARY, PARCELO_BINARY, (folder / "package").string(), "-o", "out"});
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_TRUE(fs::exists(folder / "out"));
        fs::remove(folder / "out");
    }
}

// A run stopped on the way (a full disk, Ctrl+C, SIGTERM) leaves the earlier output whole, and no
// part of the new one beside it.
TEST_F(WrapperProgramTest, AToolRunStoppedOnTheWayLeavesTheEarlierOutput) {
    ResetPackage();
    const std::string earlier = ReadWhole(Pack());
    fs::copy_file(folder / "wrapped-setup", folder / "earlier");
    AddFile("data.bin", std::string(16u << 20, 'd'));
    const std::string output = (folder / "wrapped-setup").string();
    const auto noPartLeft = [&] {
        for (const auto& entry : fs::directory_iterator(folder)) {
            EXPECT_EQ(entry.path().filename().string().find("wrapped-setup."), std::string::npos) << entry.path();
        }
    };
    // The file size limit fails the write past it: with its signal ignored, as a full disk does; with
    // the signal's default action (ending the process), as "ulimit -f" sets it.
    for (const auto& [what, disposition] : {std::pair{"a full disk", SIG_IGN}, std::pair{"ulimit -f", SIG_DFL}}) {
        SCOPED_TRACE(what);
        const std::string errorPath = (folder / "stderr.txt").string();
        const std::vector<std::string> arguments = {MAKE_WRAPPER_BINARY, PARCELO_BINARY, (folder / "package").string(),
                                                    "-o", output};
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        const rlimit limit{earlier.size() + (1u << 20), earlier.size() + (1u << 20)};
        const pid_t pid = fork();
        if (pid == 0) {
            const int error = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(error, 2);
            signal(SIGXFSZ, disposition);
            setrlimit(RLIMIT_FSIZE, &limit);
            execve(argv[0], argv.data(), environ);
            _exit(127);
        }
        const ProgramRun run = WaitForProgram(pid);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.errors.find("cannot write " + output + ": File too large"), std::string::npos) << run.errors;
        EXPECT_TRUE(ReadWhole(output) == earlier);
        noPartLeft();
    }
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const pid_t pid =
            StartProgram({MAKE_WRAPPER_BINARY, PARCELO_BINARY, (folder / "package").string(), "-o", output});
        ASSERT_GT(pid, 0);
        const bool writing = WaitForFile(pid, [&] {
            for (const auto& entry : fs::directory_iterator(folder)) {
                if (entry.path().filename().string().rfind("wrapped-setup.part", 0) == 0) {
                    return true;
                }
            }
            return false;
        });
        if (writing) {
            kill(pid, signal);
        }
        const ProgramRun run = WaitForProgram(pid);
        // Stopped on the way, the earlier output stands; a run that ended first put the new one whole
        // in its place.
        if (run.exitCode != 0) {
            EXPECT_EQ(run.exitCode, -1000 - signal) << run.errors;
            EXPECT_TRUE(ReadWhole(output) == earlier);
        } else {
            const ProgramRun info = RunProgram({output, "/i"});
            EXPECT_NE(info.errors.find("Checks: every entry is whole"), std::string::npos) << info.errors;
            fs::copy_file(folder / "earlier", output, fs::copy_options::overwrite_existing);
        }
        noPartLeft();
    }
}

// What the wrapper would read as something other than meant is packed with a warning that names
// the key, the value and what the wrapper uses; the output runs whatever the program file's mode.
TEST_F(WrapperProgramTest, TheToolWarnsOfWhatTheWrapperReadsOtherwise) {
    AddFile("settings.txt",
            "\xEF\xBB\xBF" + wrappertest::Settings({"CHANNEL_ID=abc", "SPLASH_WINDOW_BORDER_STYLE=THIK",
                                                    "SHOW_PROGRESS_BAR=YES", "PROGRESS_BAR_TYPE= TOTAL",
                                                    "PROGRESS_BAR_FOREGROUND_COLOR=#ff0000", "SPLASH_TIME=90000"}));
    AddFile("splash.bmp", wrappertest::MakeGradientBmp(1100, 600));
    AddFile("Setup.exe", LoadableElf(3, 2, false));  // 32-bit
    fs::copy_file(PARCELO_BINARY, folder / "program");
    fs::permissions(folder / "program", fs::perms::owner_read | fs::perms::owner_write);
    const ProgramRun run = RunProgram({MAKE_WRAPPER_BINARY, "program", (folder / "package").string(), "-o", "out"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    for (const char* warning : {
             "settings.txt: the file begins with a UTF-8 byte-order mark; the wrapper skips it",
             "settings.txt: \"CHANNEL_ID=abc\": not a number; the wrapper reads 0",
             "settings.txt: \"SPLASH_WINDOW_BORDER_STYLE=THIK\": not one of NONE, THIN, THICK; the wrapper keeps NONE",
             "settings.txt: \"SHOW_PROGRESS_BAR=YES\": not one of FALSE, TRUE; the wrapper keeps FALSE",
             "settings.txt: \"PROGRESS_BAR_TYPE= TOTAL\": not one of EXTRACT, TOTAL (the blank after \"=\" is part of "
             "the value); the wrapper keeps TOTAL",
             "settings.txt: \"PROGRESS_BAR_FOREGROUND_COLOR=#ff0000\": not red,green,blue (three numbers from 0 to "
             "255); the wrapper reads 0,0,0",
             "settings.txt: \"SPLASH_TIME=90000\": outside 0 to 60000 ms; the wrapper waits 60000 ms",
             "the splash window (splash.bmp with its border and bar) is 1100 x 600: larger than a 1024 x 768 screen",
             "the installer Setup.exe is a 32-bit x86 program",
             "program is not stripped",
         }) {
        EXPECT_NE(run.errors.find(std::string("make-wrapper: warning: ") + warning), std::string::npos)
            << warning << "\n"
            << run.errors;
    }
    // The wrapper program of a build with sanitizers is named as one; a plain build's is not.
    EXPECT_EQ(run.errors.find("make-wrapper: warning: program is built with sanitizers") != std::string::npos,
              kParceloSanitized)
        << run.errors;
    EXPECT_TRUE((fs::status(folder / "out").permissions() & fs::perms::owner_exec) != fs::perms::none);
}

// A file that cannot be read is named as such, before any output is written.
TEST_F(WrapperProgramTest, TheToolNamesAFileItCannotRead) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "every file is readable to root";
    }
    AddFile("Channel.dat", "partner");
    fs::permissions(folder / "package" / "Channel.dat", fs::perms::none);
    const ProgramRun run =
        RunProgram({MAKE_WRAPPER_BINARY, PARCELO_BINARY, (folder / "package").string(), "-o", "out"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("cannot read " + (folder / "package").string() + "/Channel.dat"), std::string::npos)
        << run.errors;
    EXPECT_FALSE(fs::exists(folder / "out"));
}

TEST_F(WrapperProgramTest, TheToolSaysWhatItPackedAndWarnsOfUnknownKeys) {
    AddFile("settings.txt", wrappertest::Settings({"CHANNEL_ID=4", "SPLASH_TIMES=10", "END", "LATER=1"}));
    AddFile("splash.bmp", wrappertest::MakeGradientBmp(40, 30));
    AddFile("Channel.dat", "partner");
    const ProgramRun run =
        RunProgram({MAKE_WRAPPER_BINARY, PARCELO_BINARY, (folder / "package").string(), "-o", "wrapped-setup"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.output.find("installer Setup.exe, splash splash.bmp 40 x 30"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Channel.dat"), std::string::npos) << run.output;
    EXPECT_NE(run.errors.find("warning: settings.txt: the wrapper does not know the key \"SPLASH_TIMES\""),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(run.errors.find("LATER"), std::string::npos) << run.errors;  // after END nothing is read

    const ProgramRun help = RunProgram({MAKE_WRAPPER_BINARY, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.output.rfind("usage: make-wrapper", 0), 0u) << help.output;
    EXPECT_TRUE(help.errors.empty()) << help.errors;
}

}  // namespace
