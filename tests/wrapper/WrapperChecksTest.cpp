// The package checks end to end: the built program packed by make-wrapper, damaged the ways a
// download is, or on a disk that refuses reads, and run headless; packages and wrapper programs of
// before the program check, mixed with those of now.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Settings.h"
#include "platform/TestSwitches.h"
#include "tests/support/TestEnvironment.h"
#include "tests/wrapper/WrapperProgramRun.h"
#include "tests/wrapper/WrapperTestSupport.h"
#include "wrapper/InstallerRun.h"
#include "wrapper/WrapperSettings.h"
#include "wrapper/WrapperStart.h"
#include "wrapper/ZipLiteChecks.h"

namespace {

namespace fs = std::filesystem;

using wrappertest::ProgramRun;
using wrappertest::RunProgram;

constexpr const char* kDamagedBox = "Error: Found a damaged file in wrapper.\n\nThis file appears to be corrupted.";
// What the box says of a package whose disk refused a read, after its path and the reason.
constexpr const char* kUnreadableAdvice =
    ": the disk or disc it is on may be failing.\n\nPlease download this file again, onto another disk, then start it "
    "from there.";
constexpr const char* kInputOutputError = "(Input/output error)";

class WrapperChecksTest : public ::testing::Test {
public:
    void SetUp() override {
        folder = testenv::TestFolder();
        setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        setenv("TMPDIR", (folder / "tmp").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
        fs::create_directories(folder / "tmp");
    }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        unsetenv("TMPDIR");
        unsetenv("XDG_RUNTIME_DIR");
    }

    // A package of the recording installer, settings naming a partner, a splash and a partner file.
    void MakePackage() {
        fs::remove_all(folder / "package");
        fs::create_directories(folder / "package");
        fs::copy_file(RECORDING_INSTALLER, folder / "package" / "Setup.exe");
        testenv::WriteFile("package/settings.txt", wrappertest::Settings({"APPLICATION_ID=2", "CHANNEL_ID=4",
                                                                          "CHANNEL_NAME=Partner", "SPLASH_TIME=0"}));
        testenv::WriteFile("package/splash.bmp", wrappertest::MakeGradientBmp(40, 30));
        testenv::WriteFile("package/Channel.dat", std::string(40, 'p'));
    }

    // Packs the package with the tool; the wrapped program's bytes.
    std::string Pack() {
        const std::string out = (folder / "packed").string();
        const ProgramRun made =
            RunProgram({MAKE_WRAPPER_BINARY, PARCELO_BINARY, (folder / "package").string(), "-o", out});
        EXPECT_EQ(made.exitCode, 0) << made.errors;
        return testenv::ReadFile(out);
    }

    // Writes the bytes as a runnable program and runs it, from a clean store.
    ProgramRun RunWrapped(const std::string& bytes, const std::vector<std::string>& arguments = {}) {
        fs::remove_all(folder / "config");
        fs::remove_all(folder / "data");
        fs::remove(folder / "installer-record.txt");
        const fs::path program = testenv::WriteFile("wrapped-setup", bytes);
        fs::permissions(program, fs::perms::owner_all);
        std::vector<std::string> command = {program.string()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return RunProgram(command);
    }

    bool PartnerStored() const {
        bool found = false;
        (void)RegReadDword("SOFTWARE\\QuillonArcade\\2", "ChannelID", &found);
        return found;
    }
    bool AnyPartnerFolder() const { return fs::exists(folder / "data/QuillonArcade"); }
    bool InstallerRan() const { return fs::exists(folder / "installer-record.txt"); }
    fs::path PartnerFile(const char* id) const { return folder / "data/QuillonArcade/Channels" / id / "Channel.dat"; }
    // The run showed the box of a package its disk would not read, below the message (the copy's when
    // the copy met the failure), and nothing else.
    // why: the reason the box gives, as the system's in brackets.
    bool SaidUnreadable(const ProgramRun& run, const char* why = kInputOutputError) const {
        const std::string reason =
            "\n\nThis file, " + (folder / "wrapped-setup").string() + ", could not be read " + why + kUnreadableAdvice;
        return (run.errors.rfind("Error: Couldn't read this file." + reason, 0) == 0 ||
                run.errors.rfind("Error: Couldn't copy out the exe file." + reason, 0) == 0) &&
               run.errors.find("corrupted") == std::string::npos;
    }
    bool AnyCopyLeft() const {
        for (const auto& entry : fs::recursive_directory_iterator(folder / "tmp")) {
            if (!entry.is_directory()) {
                return true;
            }
        }
        return false;
    }

    fs::path folder;
};

// The offset of the first byte of the text in the bytes; fails the test when it is not there.
size_t Find(const std::string& bytes, const std::string& text) {
    const size_t at = bytes.find(text);
    EXPECT_NE(at, std::string::npos) << text;
    return at == std::string::npos ? 0 : at;
}

// Where the archive begins: the first entry's block, right after the program.
size_t ProgramEnd(const std::string& bytes) {
    const size_t record = wrappertest::RecordOf(bytes, "Channel.dat");
    return wrappertest::Read32(bytes, record + 4);
}

// The first byte of the checks entry's name.
size_t ChecksName(const std::string& bytes) { return wrappertest::RecordOf(bytes, kZipLiteChecksEntry) + 12; }

// The offset of the last byte of the named entry's data.
size_t LastByteOf(const std::string& bytes, const std::string& name) {
    const size_t record = wrappertest::RecordOf(bytes, name);
    return wrappertest::Read32(bytes, record + 4) + 4 + wrappertest::Read32(bytes, record + 8) - 1;
}

void Flip(std::string& bytes, size_t at, uint8_t mask) { bytes[at] = static_cast<char>(bytes[at] ^ mask); }

// Damage the download may have taken, each shown as the damaged-download box before anything is
// stored, copied or run, and named by "/i".
struct DamageShape {
    const char* what;
    void (*apply)(std::string& bytes);
    const char* part;  // what "/i" names as damaged
};

const DamageShape kShapes[] = {
    {"nothing: the whole package runs", [](std::string&) {}, ""},
    {"a byte of the program's ELF identification padding", [](std::string& b) { Flip(b, 9, 0x01); }, "the program"},
    {"a letter of a text in the program", [](std::string& b) { Flip(b, Find(b, "Display information about"), 0x20); },
     "the program"},
    {"the program's last byte", [](std::string& b) { Flip(b, ProgramEnd(b) - 1, 0x80); }, "the program"},
    {"20 bytes of the installer", [](std::string& b) { wrappertest::FlipData(b, "Setup.exe", 64, 20); }, "Setup.exe"},
    {"the installer's last byte", [](std::string& b) { Flip(b, LastByteOf(b, "Setup.exe"), 0x01); }, "Setup.exe"},
    {"a byte of the splash picture", [](std::string& b) { wrappertest::FlipData(b, "splash.bmp", 100, 1); },
     "splash.bmp"},
    {"the partner file's first byte", [](std::string& b) { wrappertest::FlipData(b, "Channel.dat", 0, 1); },
     "Channel.dat"},
    {"a bit of the checks entry's name", [](std::string& b) { Flip(b, ChecksName(b) + 3, 0x01); }, "the checks entry"},
    {"the checks entry's name ending early", [](std::string& b) { Flip(b, ChecksName(b) + 8, 'c'); },
     "the checks entry"},
    {"a bit of the checks entry's name and 20 bytes of the installer",
     [](std::string& b) {
         Flip(b, ChecksName(b) + 10, 0x04);
         wrappertest::FlipData(b, "Setup.exe", 64, 20);
     },
     "the checks entry"},
};

TEST_F(WrapperChecksTest, ADamagedDownloadChangesNothing) {
    MakePackage();
    const std::string whole = Pack();
    for (const DamageShape& shape : kShapes) {
        SCOPED_TRACE(shape.what);
        std::string bytes = whole;
        shape.apply(bytes);
        const bool damaged = bytes != whole;
        for (const bool verySilent : {false, true}) {
            const ProgramRun run =
                RunWrapped(bytes, verySilent ? std::vector<std::string>{"/verysilent"} : std::vector<std::string>{});
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_EQ(run.errors.find(kDamagedBox) != std::string::npos, damaged) << run.errors;
            EXPECT_EQ(PartnerStored(), !damaged);
            EXPECT_EQ(AnyPartnerFolder(), !damaged);
            EXPECT_EQ(InstallerRan(), !damaged);
            EXPECT_FALSE(AnyCopyLeft());
        }
        const ProgramRun info = RunWrapped(bytes, {"/i"});
        EXPECT_EQ(info.errors.find("Checks: DAMAGED") != std::string::npos, damaged) << info.errors;
        if (damaged) {
            EXPECT_NE(info.errors.find(std::string("Checks: DAMAGED (") + shape.part + "), download it again"),
                      std::string::npos)
                << info.errors;
        }
        EXPECT_EQ(info.errors.find(kProgramCheckedLine) != std::string::npos, !damaged) << info.errors;
    }
}

// A run that stops before it copies anything (its package unreadable from its opening, or damaged)
// makes nothing in TMPDIR, not even the wrapper's own folder; where that folder is already there, the
// copy an earlier run left behind (its process gone) still goes.
TEST_F(WrapperChecksTest, ARunThatStopsBeforeACopyMakesNothing) {
    if (!platform::AreTestSwitchesBuiltIn()) {
        GTEST_SKIP() << "this build does not honour the test switches (the failed call)";
    }
    MakePackage();
    const std::string sound = Pack();
    std::string damaged = sound;
    Flip(damaged, wrappertest::Read32(damaged, wrappertest::RecordOf(damaged, "Setup.exe") + 4) + 4 + 100, 0x01);
    const fs::path own = folder / "tmp" / ("caromble-" + std::to_string(geteuid()));
    const fs::path abandoned = own / "run-999999999-abcdef";
    for (const bool folderThere : {false, true}) {
        SCOPED_TRACE(folderThere ? "its folder there" : "no folder of its own");
        for (const bool unreadable : {true, false}) {
            SCOPED_TRACE(unreadable ? "unreadable" : "damaged");
            fs::remove_all(folder / "tmp");
            fs::create_directories(folder / "tmp");
            if (folderThere) {
                fs::create_directories(abandoned);
                fs::permissions(own, fs::perms::owner_all);
            }
            setenv("CAROMBLE_FAILED_OPEN", unreadable ? "1" : "0", 1);
            const ProgramRun run = RunWrapped(unreadable ? sound : damaged, {"/verysilent"});
            unsetenv("CAROMBLE_FAILED_OPEN");
            EXPECT_TRUE(unreadable ? SaidUnreadable(run) : run.errors.find(kDamagedBox) != std::string::npos)
                << run.errors;
            EXPECT_FALSE(InstallerRan());
            if (folderThere) {
                EXPECT_FALSE(fs::exists(abandoned));
                EXPECT_TRUE(fs::is_empty(own));
            } else {
                EXPECT_TRUE(fs::is_empty(folder / "tmp"));
            }
        }
    }
}

// A package whose directory the wrapper cannot run, though its checks are valid (another tool, or a
// tamperer, made them), is refused before anything is stored: no installer at all, or an installer
// whose name is no plain file name.
TEST_F(WrapperChecksTest, APackageWithoutARunnableInstallerEntryChangesNothing) {
    const std::string program = testenv::ReadFile(PARCELO_BINARY);
    const std::string installer = testenv::ReadFile(RECORDING_INSTALLER);
    struct EntryCase {
        const char* installerName;  // null: no installer entry
        const char* message;
    };
    const EntryCase cases[] = {
        {nullptr, "Error: Didn't find an installer exe file."},
        {"../Setup.exe", "Error: Couldn't copy out the exe file."},
        {"/tmp/abs.exe", "Error: Couldn't copy out the exe file."},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.installerName != nullptr ? c.installerName : "no installer");
        std::vector<ziplite::Entry> entries = {
            {"Channel.dat", "partner data"},
            {"settings.txt", wrappertest::Settings({"APPLICATION_ID=2", "CHANNEL_ID=4", "SPLASH_TIME=0"})}};
        if (c.installerName != nullptr) {
            entries.push_back({c.installerName, installer});
        }
        const std::string bytes = ziplite::BuildCheckedWrapped(program, entries);
        const ProgramRun run = RunWrapped(bytes, {"/verysilent"});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        EXPECT_FALSE(PartnerStored());
        EXPECT_FALSE(AnyPartnerFolder());
        EXPECT_FALSE(InstallerRan());
        EXPECT_FALSE(AnyCopyLeft());
        EXPECT_NE(RunWrapped(bytes, {"/i"}).errors.find(kProgramCheckedLine), std::string::npos);
    }
}

// An installer name too long for the copy's name (a package another tool or a tamperer made, with
// valid checks) is refused with its reason before anything is stored or made: no partner values, no
// partner folder, no run folder in either place. make-wrapper refuses exactly the same names, and `/i`
// says that a run refuses the name. The limit counts bytes, which a name of accented letters has twice.
TEST_F(WrapperChecksTest, AnInstallerNameTooLongForTheCopyIsRefusedBeforeAnyEffect) {
    const std::string program = testenv::ReadFile(PARCELO_BINARY);
    const std::string installer = testenv::ReadFile(RECORDING_INSTALLER);
    const uint32_t limit = GetMaxInstallerNameLength();
    ASSERT_EQ(limit, 234u);  // 255 less a copy number of up to 5 digits and a temporary ending of 16
    fs::create_directories(folder / "runtime");
    fs::permissions(folder / "runtime", fs::perms::owner_all);
    // Whether the folder holds a run folder at any depth.
    const auto runFolderIn = [](const fs::path& place) {
        for (const auto& entry : fs::recursive_directory_iterator(place)) {
            if (entry.path().filename().string().rfind("run-", 0) == 0) {
                return true;
            }
        }
        return false;
    };
    std::vector<std::string> names;
    for (const uint32_t length : {limit - 1, limit, limit + 1, 240u, 250u, 255u}) {
        names.push_back(std::string(length - 4, 'n') + ".exe");
    }
    std::string accented;
    for (int i = 0; i < 116; ++i) {
        accented += "\xC3\xA9";  // 'e' with an acute accent in UTF-8
    }
    names.push_back(accented + ".exe");  // 120 characters, 236 bytes
    for (const std::string& name : names) {
        const auto length = static_cast<uint32_t>(name.size());
        SCOPED_TRACE(length);
        const bool fits = length <= limit;
        const std::string bytes = ziplite::BuildCheckedWrapped(
            program, {{"Channel.dat", "partner data"},
                      {"settings.txt", wrappertest::Settings({"APPLICATION_ID=2", "CHANNEL_ID=4", "SPLASH_TIME=0"})},
                      {name, installer}});
        const ProgramRun run = RunWrapped(bytes, {"/verysilent"});
        EXPECT_EQ(run.exitCode, 0);
        if (fits) {
            EXPECT_TRUE(run.errors.empty()) << run.errors;
        } else {
            EXPECT_NE(
                run.errors.find("Error: Couldn't copy out the exe file.\n\nThe installer's name in this file is " +
                                std::to_string(length) + " bytes long"),
                std::string::npos)
                << run.errors;
            EXPECT_NE(run.errors.find("which allows at most 234"), std::string::npos) << run.errors;
            EXPECT_EQ(run.errors.find("corrupted"), std::string::npos) << run.errors;
        }
        EXPECT_EQ(PartnerStored(), fits);
        EXPECT_EQ(AnyPartnerFolder(), fits);
        EXPECT_EQ(InstallerRan(), fits);
        EXPECT_FALSE(AnyCopyLeft());
        EXPECT_FALSE(runFolderIn(folder / "tmp"));
        EXPECT_TRUE(fs::is_empty(folder / "runtime"));
        // The checks find every entry whole either way; the line after them says what a run does.
        const ProgramRun info = RunWrapped(bytes, {"/i"});
        EXPECT_NE(info.errors.find(std::string(kProgramCheckedLine) + (fits ? "\nSettings:" : "Installer: ")),
                  std::string::npos)
            << info.errors;
        EXPECT_EQ(info.errors.find("Installer: a run would refuse its name. The installer's name in this file is " +
                                   std::to_string(length) + " bytes long") != std::string::npos,
                  !fits)
            << info.errors;

        fs::remove_all(folder / "package");
        fs::create_directories(folder / "package");
        fs::copy_file(RECORDING_INSTALLER, folder / "package" / name);
        fs::remove(folder / "out");
        const ProgramRun made = RunProgram(
            {MAKE_WRAPPER_BINARY, PARCELO_BINARY, (folder / "package").string(), "-o", (folder / "out").string()});
        EXPECT_EQ(made.exitCode, fits ? 0 : 1) << made.errors;
        EXPECT_EQ(made.errors.find("is " + std::to_string(length) + " bytes long") != std::string::npos, !fits)
            << made.errors;
        EXPECT_EQ(made.errors.find("keep it to 234 bytes") != std::string::npos, !fits) << made.errors;
        EXPECT_EQ(fs::exists(folder / "out"), fits);
    }
}

// A package made by the tool before its checks held the program runs under the wrapper of now as it
// did: entries checked, the program part not.
TEST_F(WrapperChecksTest, APackageOfBeforeTheProgramCheckRuns) {
    const std::string program = testenv::ReadFile(PARCELO_BINARY);
    const std::vector<ziplite::Entry> entries = {
        {"Channel.dat", "partner data"},
        {"settings.txt", wrappertest::Settings({"APPLICATION_ID=2", "CHANNEL_ID=4", "SPLASH_TIME=0"})},
        {"Setup.exe", testenv::ReadFile(RECORDING_INSTALLER)}};
    const std::string bytes = ziplite::BuildPlainCheckedWrapped(program, entries);
    ProgramRun run = RunWrapped(bytes, {"/verysilent"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.errors.empty()) << run.errors;
    EXPECT_TRUE(PartnerStored());
    EXPECT_TRUE(InstallerRan());
    run = RunWrapped(bytes, {"/i"});
    EXPECT_NE(run.errors.find("Checks: every entry is whole\n"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find(kProgramCheckedLine), std::string::npos) << run.errors;
    // Its entries are still checked.
    std::string damaged = bytes;
    wrappertest::FlipData(damaged, "Setup.exe", 30, 1);
    run = RunWrapped(damaged, {"/verysilent"});
    EXPECT_NE(run.errors.find(kDamagedBox), std::string::npos) << run.errors;
    EXPECT_FALSE(InstallerRan());
}

// A wrapper program of before the program check would call every package of the tool now damaged:
// the tool refuses it, saying why, and writes nothing.
TEST_F(WrapperChecksTest, TheToolRefusesAnOlderWrapperProgram) {
    MakePackage();
    std::string older = testenv::ReadFile(PARCELO_BINARY);
    Flip(older, Find(older, kProgramCheckedLine), 0x20);  // "checks" for "Checks": the line is gone
    const fs::path program = testenv::WriteFile("older-parcelo", older);
    const ProgramRun made = RunProgram(
        {MAKE_WRAPPER_BINARY, program.string(), (folder / "package").string(), "-o", (folder / "out").string()});
    EXPECT_EQ(made.exitCode, 1);
    EXPECT_NE(made.errors.find("is an older wrapper program, whose checks do not cover the program itself"),
              std::string::npos)
        << made.errors;
    EXPECT_FALSE(fs::exists(folder / "out"));
}

// An entry that a read the disk refused hid is not taken for a missing one: the settings (the partner
// would go unrecorded), the partner file, and the directory (it would seem to hold no files) each give
// the box of an unreadable package, and nothing is run. The package without checks has large entries
// first and last, where a checks entry under another name would be looked for.
TEST_F(WrapperChecksTest, ALookupTheDiskRefusesIsNoMissingEntry) {
    if (!platform::AreTestSwitchesBuiltIn()) {
        GTEST_SKIP() << "this build does not honour the test switches (the bad spot)";
    }
    MakePackage();
    const std::string checked = Pack();
    const std::string filler(CZipLiteChecks::kMaxBytes + 1, 'f');
    const std::string unchecked = ziplite::BuildWrapped(
        testenv::ReadFile(PARCELO_BINARY), {{"a-first.bin", filler},
                                            {"settings.txt", testenv::ReadFile(folder / "package/settings.txt")},
                                            {"Channel.dat", testenv::ReadFile(folder / "package/Channel.dat")},
                                            {"Setup.exe", testenv::ReadFile(RECORDING_INSTALLER)},
                                            {"z-last.bin", filler}});
    const struct {
        const char* what;
        const std::string& bytes;
        size_t spot;
        bool partnerValues;  // written from the settings, read whole before the failing read
        bool infoReads;      // "/i" reads the spot too
    } cases[] = {
        {"the settings", unchecked, LastByteOf(unchecked, "settings.txt"), false, true},
        {"the partner file", unchecked, LastByteOf(unchecked, "Channel.dat"), true, false},
        {"the directory", checked, wrappertest::RecordOf(checked, "Setup.exe") + 12, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setenv("CAROMBLE_BAD_SPOT", std::to_string(c.spot).c_str(), 1);
        const ProgramRun run = RunWrapped(c.bytes, {"/verysilent"});
        unsetenv("CAROMBLE_BAD_SPOT");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(SaidUnreadable(run)) << run.errors;
        EXPECT_FALSE(InstallerRan());
        EXPECT_EQ(PartnerStored(), c.partnerValues);
        EXPECT_FALSE(fs::exists(PartnerFile("4")));
        EXPECT_FALSE(fs::exists(PartnerFile("-1")));
        EXPECT_FALSE(AnyCopyLeft());
        // "/i" does not call the settings missing or the package damaged either.
        setenv("CAROMBLE_BAD_SPOT", std::to_string(c.spot).c_str(), 1);
        const ProgramRun info = RunWrapped(c.bytes, {"/i"});
        unsetenv("CAROMBLE_BAD_SPOT");
        EXPECT_EQ(SaidUnreadable(info), c.infoReads) << info.errors;
    }
}

// The wrapper's own tests of every call of one kind on its package failing once.
class WrapperFailedCallTest : public WrapperChecksTest,
                              public ::testing::WithParamInterface<wrappertest::CallFailure> {};

// Every call of a kind on a package (its opening, a query of its status or size, a seek, a read)
// failing once, or a read answering no bytes early, as on a scratched disc or a network share that
// drops one call and answers the next: the installer runs with the partner recorded, or nothing runs
// and the box says the package could not be read. A package with one bit of its installer flipped
// never runs. The sweep ends at the first run the failure did not reach.
TEST_P(WrapperFailedCallTest, EachCallOnThePackageFailingOnceRunsWithThePartnerOrSaysSo) {
    if (!platform::AreTestSwitchesBuiltIn()) {
        GTEST_SKIP() << "this build does not honour the test switches (the failed call)";
    }
    const wrappertest::CallFailure& failure = GetParam();
    const char* variable = failure.testSwitch;
    MakePackage();
    const std::string sound = Pack();
    std::string damaged = sound;
    Flip(damaged, wrappertest::Read32(damaged, wrappertest::RecordOf(damaged, "Setup.exe") + 4) + 4 + 100, 0x01);
    const std::string partnerFile = testenv::ReadFile(folder / "package/Channel.dat");
    for (const bool isDamaged : {false, true}) {
        SCOPED_TRACE(isDamaged ? "damaged" : "sound");
        int calls = 0;
        int ran = 0;
        bool stored = false;  // a run before stored the partner values
        bool ended = false;   // a run the failure did not reach
        for (int ordinal = 1; ordinal < 2000 && !ended; ++ordinal) {
            SCOPED_TRACE(ordinal);
            setenv(variable, std::to_string(ordinal).c_str(), 1);
            const ProgramRun run = RunWrapped(isDamaged ? damaged : sound);
            unsetenv(variable);
            EXPECT_EQ(run.exitCode, 0);
            ended = run.errors.find("No call failed") != std::string::npos;
            if (InstallerRan()) {
                ++ran;
                EXPECT_FALSE(isDamaged) << run.errors;
                EXPECT_TRUE(PartnerStored()) << run.errors;
                EXPECT_EQ(fs::exists(PartnerFile("4")) ? testenv::ReadFile(PartnerFile("4")) : "", partnerFile);
            } else if (!ended || !isDamaged) {
                EXPECT_TRUE(SaidUnreadable(
                    run, failure.error != 0 ? kInputOutputError : "(it became shorter while it was read)"))
                    << run.errors;
                EXPECT_FALSE(fs::exists(PartnerFile("4")) && testenv::ReadFile(PartnerFile("4")) != partnerFile);
            } else {
                EXPECT_NE(run.errors.find(kDamagedBox), std::string::npos) << run.errors;
            }
            EXPECT_FALSE(isDamaged && (PartnerStored() || AnyPartnerFolder()));
            // The values are stored at one point of the calls: a failure of any call before it stores nothing.
            EXPECT_TRUE(!stored || PartnerStored()) << run.errors;
            stored = stored || PartnerStored();
            EXPECT_FALSE(fs::exists(PartnerFile("-1")));
            EXPECT_FALSE(AnyCopyLeft());
            calls = ended ? calls : ordinal;
        }
        EXPECT_TRUE(ended) << "no run got past the failure";
        EXPECT_EQ(ran, isDamaged ? 0 : 1);  // the last run, which no failure reached
        switch (failure.call) {
            case platform::FileCall::Open: EXPECT_EQ(calls, 1); break;
            case platform::FileCall::Size:
                // At the opening only: its look at what the file is, and the size every later read is held to.
                EXPECT_EQ(calls, 2);
                break;
            case platform::FileCall::Seek:
            case platform::FileCall::Read:
                // The program part alone takes a read a MiB: the sweep went through more than the directory.
                EXPECT_GT(calls, static_cast<int>(testenv::ReadFile(PARCELO_BINARY).size() >> 20));
                break;
        }
        RecordProperty(isDamaged ? "damagedCalls" : "soundCalls", calls);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, WrapperFailedCallTest, ::testing::ValuesIn(wrappertest::kCallFailures),
                         [](const ::testing::TestParamInfo<wrappertest::CallFailure>& kind) {
                             return std::string(kind.param.name);
                         });

// The lookup of the settings, each of its calls on the file (its opening, its size, a seek, a read)
// failing once: the settings are read whole or told unreadable (the record untouched), never taken for
// missing; a package without them reads as such only when no call failed.
TEST(WrapperSettingsEntryTest, ASettingsLookupTheDiskRefusesIsNoMissingEntry) {
    for (const bool withSettings : {true, false}) {
        SCOPED_TRACE(withSettings ? "with settings" : "without settings");
        std::vector<ziplite::Entry> entries = {{"Channel.dat", "partner data"}, {"Setup.exe", "#!/bin/sh\n"}};
        if (withSettings) {
            entries.push_back({"settings.txt", "CHANNEL_ID=4\r\n"});
        }
        for (const bool checked : {true, false}) {
            SCOPED_TRACE(checked ? "checked" : "without checks");
            const std::string path =
                testenv::WriteFile("wrapped", checked ? ziplite::BuildCheckedWrapped("program", entries)
                                                      : ziplite::BuildWrapped("program", entries))
                    .string();
            for (const wrappertest::CallFailure& failure : wrappertest::kCallFailures) {
                SCOPED_TRACE(failure.name);
                SettingsEntry found = SettingsEntry::Read;
                CWrapperSettings settings;
                const int calls = wrappertest::SweepFailedCalls(
                    path, failure,
                    [&](CZipLiteArchive& archive) {
                        settings = CWrapperSettings();
                        found = ReadSettingsEntry(archive, settings);
                    },
                    [&](CZipLiteArchive&, int ordinal) {
                        EXPECT_EQ(found, SettingsEntry::Unreadable) << ordinal;
                        EXPECT_EQ(settings.channelId, -1) << ordinal;
                    });
                EXPECT_GT(calls,
                          failure.call == platform::FileCall::Open || failure.call == platform::FileCall::Size ? 0 : 4);
                EXPECT_EQ(found, withSettings ? SettingsEntry::Read : SettingsEntry::Absent);
                EXPECT_EQ(settings.channelId, withSettings ? 4 : -1);
            }
        }
    }
}

}  // namespace
