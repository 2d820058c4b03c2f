/*
 * Tests for the platform registry: values are set per hive (machine or user) and stored as text in
 * one ini file per hive under the folder named by CAROMBLE_CONFIG_DIR. RegistryQueryValue reads
 * each value back as a type number plus raw bytes. The tests cover key and name matching, escaping
 * of awkward names and data, read-only hives, size bounds, damaged or non-regular store files,
 * writes that leave no temporary files, and a lock between processes. The last test drives the
 * platform clock by hand and watches a thread's sleeps to check the one-time waiting message.
 */
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Process.h"
#include "tests/support/HeldWriter.h"
#include "tests/support/TestEnvironment.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using platform::RegistryHive;

constexpr RegistryHive kMachine = RegistryHive::LocalMachine;
constexpr RegistryHive kUser = RegistryHive::CurrentUser;
const char kKey[] = "SOFTWARE\\Quillon Entertainment\\Caromble";

std::string QueryData(RegistryHive hive, const std::string& key, const std::string& name) {
    auto value = platform::RegistryQueryValue(hive, key, name);
    return value ? value->data : std::string("<none>");
}

// A string keeps its trailing NUL in the data, but the file holds the text without it. A DWORD is
// four bytes, low byte first, and the file writes it in decimal, so 0xFFFFFFFF appears as
// 4294967295.
TEST(RegistryTest, StoresTypedValuesPerHiveInTheConfigFolder) {
    ASSERT_TRUE(platform::RegistrySetString(kMachine, kKey, "InstallPath", "C:\\Games\\Caromble"));
    ASSERT_TRUE(platform::RegistrySetDword(kUser, "SOFTWARE\\QuillonArcade\\2", "ChannelID", 0xFFFFFFFFu));

    auto path = platform::RegistryQueryValue(kMachine, kKey, "InstallPath");
    ASSERT_TRUE(path);
    EXPECT_EQ(path->type, platform::RegistryString);
    EXPECT_EQ(path->data, "C:\\Games\\Caromble\0"s);  // the text and its NUL
    auto id = platform::RegistryQueryValue(kUser, "SOFTWARE\\QuillonArcade\\2", "ChannelID");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->type, platform::RegistryDword);
    EXPECT_EQ(id->data, std::string("\xFF\xFF\xFF\xFF", 4));

    // The same key and name, queried in the other hive: each hive is a separate file, so values
    // never cross.
    EXPECT_FALSE(platform::RegistryQueryValue(kUser, kKey, "InstallPath"));
    EXPECT_FALSE(platform::RegistryQueryValue(kMachine, "SOFTWARE\\QuillonArcade\\2", "ChannelID"));

    // The store paths derive from this variable: the machine hive maps to registry-hklm.ini and
    // the user hive to registry-hkcu.ini.
    fs::path config = std::getenv("CAROMBLE_CONFIG_DIR");
    EXPECT_EQ(platform::GetRegistryStorePath(kMachine), (config / "registry-hklm.ini").string());
    EXPECT_EQ(platform::GetRegistryStorePath(kUser), (config / "registry-hkcu.ini").string());
    EXPECT_EQ(testenv::ReadFile(config / "registry-hklm.ini"),
              "; Caromble registry store: machine hive\n"
              "[SOFTWARE\\Quillon Entertainment\\Caromble]\n"
              "InstallPath=sz:C:\\Games\\Caromble\n");
    EXPECT_EQ(testenv::ReadFile(config / "registry-hkcu.ini"),
              "; Caromble registry store: user hive\n"
              "[SOFTWARE\\QuillonArcade\\2]\n"
              "ChannelID=dword:4294967295\n");
}

// The second write differs in case and has a leading, a doubled and a trailing backslash, yet it
// still overwrites the first value. The data becomes 2, stored as bytes 02 00 00 00, while the key
// keeps the spelling of the first write.
TEST(RegistryTest, KeysAndNamesMatchIgnoringCaseAndStraySeparators) {
    ASSERT_TRUE(platform::RegistrySetDword(kMachine, kKey, "Value", 1));
    ASSERT_TRUE(platform::RegistrySetDword(kMachine, "\\software\\\\QUILLON ENTERTAINMENT\\caromble\\", "VALUE", 2));
    EXPECT_EQ(QueryData(kMachine, "Software\\Quillon Entertainment\\Caromble", "value"), std::string("\2\0\0\0", 4));
    // A parent of the written key is a different key and holds no value.
    EXPECT_EQ(QueryData(kMachine, "Software\\Quillon Entertainment", "value"), "<none>");
    // One key, one value, with the spelling first written.
    EXPECT_EQ(testenv::ReadFile(platform::GetRegistryStorePath(kMachine)),
              "; Caromble registry store: machine hive\n"
              "[SOFTWARE\\Quillon Entertainment\\Caromble]\n"
              "Value=dword:2\n");
}

// Each case uses characters the file format gives meaning to (=, ;, brackets, %), line breaks,
// control and non-ASCII bytes, an empty name, missing or partial terminators, a short DWORD and
// unknown type numbers. Every value must come back with exactly the type and bytes given, so the
// store neither adds nor trims NUL bytes.
TEST(RegistryTest, AwkwardNamesAndDataRoundTrip) {
    struct Case {
        std::string name;
        uint32_t type;
        std::string data;
    };
    const Case cases[] = {
        {"", platform::RegistryString, "default value\0"s},
        {"a=b;[c]%d", platform::RegistryString, std::string("line\r\nbreak %41 =[x]\0", 21)},
        {";comment-like", platform::RegistryDword, std::string("\x01\x02\x03\x04", 4)},
        {"caf\xE9", platform::RegistryString, std::string("\xE9t\xE9\0", 4)},
        {"empty string", platform::RegistryString, std::string("\0", 1)},
        {"no data", platform::RegistryString, std::string()},
        {"no terminator", platform::RegistryString, "abc"},
        {"inner NUL", platform::RegistryString, std::string("a\0b\0", 4)},
        {"short dword", platform::RegistryDword, "\x05"},
        {"binary", 3, std::string("\0\xFF\x10", 3)},
        {"\x7F\x01", 0x12345678u, "x"},
    };
    // The key mixes brackets, =, ; and % with a non-ASCII byte between backslashes, so section
    // headers need escaping too.
    const std::string key = "Odd[Key]\\=;%\\\xE9";
    // All values are written before any is read, so each later rewrite of the key must keep the
    // earlier values intact.
    for (const Case& c : cases) {
        ASSERT_TRUE(platform::RegistrySetValue(kUser, key, c.name, c.type, c.data)) << c.name;
    }
    for (const Case& c : cases) {
        auto value = platform::RegistryQueryValue(kUser, key, c.name);
        ASSERT_TRUE(value) << c.name;
        EXPECT_EQ(value->type, c.type) << c.name;
        EXPECT_EQ(value->data, c.data) << c.name;
    }
}

TEST(RegistryTest, ReadOnlyHivesRefuseWrites) {
    // The hook makes the machine hive read-only: its writes fail and no file is created, while the
    // user hive stays writable.
    platform::SetRegistryHiveReadOnlyForTests(kMachine, true);
    EXPECT_TRUE(platform::IsRegistryHiveReadOnly(kMachine));
    EXPECT_FALSE(platform::IsRegistryHiveReadOnly(kUser));
    EXPECT_FALSE(platform::RegistrySetString(kMachine, kKey, "x", "y"));
    EXPECT_TRUE(platform::RegistrySetString(kUser, kKey, "x", "y"));
    EXPECT_FALSE(fs::exists(platform::GetRegistryStorePath(kMachine)));
    platform::SetRegistryHiveReadOnlyForTests(kMachine, false);
    EXPECT_TRUE(platform::RegistrySetString(kMachine, kKey, "x", "y"));

    struct EnvCase {
        const char* value;
        bool readOnly;
    };
    // The environment variable also decides: "1" and "yes" make the hive read-only, "0" and the
    // empty string do not. A write succeeds exactly when the hive is writable.
    for (EnvCase c : {EnvCase{"1", true}, EnvCase{"yes", true}, EnvCase{"0", false}, EnvCase{"", false}}) {
        setenv("CAROMBLE_REGISTRY_HKLM_READONLY", c.value, 1);
        EXPECT_EQ(platform::IsRegistryHiveReadOnly(kMachine), c.readOnly) << c.value;
        EXPECT_EQ(platform::RegistrySetDword(kMachine, kKey, "n", 1), !c.readOnly) << c.value;
    }
    unsetenv("CAROMBLE_REGISTRY_HKLM_READONLY");
    // The user hive has its own variable with the same effect.
    setenv("CAROMBLE_REGISTRY_HKCU_READONLY", "1", 1);
    EXPECT_FALSE(platform::RegistrySetDword(kUser, kKey, "n", 1));
    unsetenv("CAROMBLE_REGISTRY_HKCU_READONLY");
}

TEST(RegistryTest, BoundsAreEnforced) {
    // Key paths may hold up to 255 characters, names up to kRegistryMaxValueName and data up to
    // kRegistryMaxData. One past each limit is refused and the limit itself is accepted; a query
    // with an overlong key finds nothing.
    EXPECT_FALSE(platform::RegistrySetDword(kUser, std::string(256, 'k'), "n", 1));
    EXPECT_TRUE(platform::RegistrySetDword(kUser, std::string(255, 'k'), "n", 1));
    EXPECT_FALSE(platform::RegistrySetDword(kUser, kKey, std::string(platform::kRegistryMaxValueName + 1, 'n'), 1));
    EXPECT_FALSE(platform::RegistrySetValue(kUser, kKey, "big", 3, std::string(platform::kRegistryMaxData + 1, 'd')));
    EXPECT_TRUE(platform::RegistrySetValue(kUser, kKey, "big", 3, std::string(platform::kRegistryMaxData, 'd')));
    EXPECT_EQ(QueryData(kUser, kKey, "big").size(), platform::kRegistryMaxData);
    EXPECT_FALSE(platform::RegistryQueryValue(kUser, std::string(256, 'k'), "n"));
}

// Lines that fail to parse are dropped one by one; the rest of the file survives. This covers a
// line without =, an unknown type tag, a DWORD above 4294967295 or negative, a % not followed by
// two hex digits, bad or odd-length hex, a missing byte count, lines under an unclosed or badly
// escaped header, and binary junk.
TEST(RegistryTest, DamagedStoreReadsAsNotFoundAndKeepsWhatParses) {
    const std::string damaged =
        "garbage before any key\n"
        "[Good]\n"
        "kept=dword:7\r\n"
        "nopayload\n"
        "badtype=float:1.5\n"
        "toobig=dword:4294967296\n"
        "negative=dword:-1\n"
        "badescape=sz:abc%4\n"
        "badescape2=sz:%zz\n"
        "oddhex=bytes:3:ABC\n"
        "badhex=bytes:3:GG\n"
        "notype=bytes::00\n"
        "text=sz:still here\n"
        "[Unclosed\n"
        "orphan=dword:1\n"
        "[Bad%G0Key]\n"
        "lost=dword:2\n"
        "\x01\xFF\xFE binary junk \0\0=\n"s;
    testenv::WriteFile(platform::GetRegistryStorePath(kUser), damaged);
    for (const char* name : {"nopayload", "badtype", "toobig", "negative", "badescape", "badescape2", "oddhex",
                             "badhex", "notype", "orphan", "lost"}) {
        EXPECT_FALSE(platform::RegistryQueryValue(kUser, "Good", name)) << name;
    }
    // kept still parses despite its CRLF ending.
    EXPECT_EQ(QueryData(kUser, "Good", "kept"), std::string("\7\0\0\0", 4));
    EXPECT_EQ(QueryData(kUser, "Good", "text"), "still here\0"s);
    EXPECT_FALSE(platform::RegistryQueryValue(kUser, "Unclosed", "orphan"));

    // A write rewrites the whole file from what parsed, so the damaged lines are gone and kept
    // loses its carriage return.
    ASSERT_TRUE(platform::RegistrySetDword(kUser, "Good", "new", 3));
    EXPECT_EQ(testenv::ReadFile(platform::GetRegistryStorePath(kUser)),
              "; Caromble registry store: user hive\n"
              "[Good]\n"
              "kept=dword:7\n"
              "text=sz:still here\n"
              "new=dword:3\n");
}

TEST(RegistryTest, UnreadableStoreIsLeftAlone) {
    // A folder where the store should be: reads find nothing and writes do not replace it.
    fs::create_directories(platform::GetRegistryStorePath(kMachine));
    // Both the read and the write fail instead of treating the folder as an empty store.
    EXPECT_FALSE(platform::RegistryQueryValue(kMachine, kKey, "x"));
    EXPECT_FALSE(platform::RegistrySetDword(kMachine, kKey, "x", 1));
    EXPECT_TRUE(fs::is_directory(platform::GetRegistryStorePath(kMachine)));
}

TEST(RegistryTest, AStoreThatIsAFifoNeverBlocks) {
    // Nothing ever writes to the FIFO: opening it for reading the ordinary way would wait forever.
    const std::string store = platform::GetRegistryStorePath(kUser);
    // Places a FIFO, readable and writable only by the owner, where the user store goes. The read
    // and the write must both fail without waiting, and the FIFO must stay in place.
    ASSERT_EQ(mkfifo(store.c_str(), 0600), 0);
    EXPECT_FALSE(platform::RegistryQueryValue(kUser, kKey, "x"));
    EXPECT_FALSE(platform::RegistrySetDword(kUser, kKey, "x", 1));
    EXPECT_TRUE(fs::is_fifo(store));
}

TEST(RegistryTest, WritesLeaveNoTemporaryFiles) {
    // After five writes the config folder must hold only the user store: whatever the write path
    // creates along the way must be gone.
    for (uint32_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(platform::RegistrySetDword(kUser, kKey, "n" + std::to_string(i), i));
    }
    int files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(platform::GetRegistryStorePath(kUser)).parent_path())) {
        files += 1;
        EXPECT_EQ(entry.path().filename(), "registry-hkcu.ini");
    }
    EXPECT_EQ(files, 1);
}

// Processes that write the store at once (two wrapped installers, the game) each read, change and
// write it back whole: without a lock between processes one would drop the other's values.
TEST(RegistryTest, ProcessesWritingAtOnceKeepEachOthersValues) {
    // Each child writes 25 values under its own key, and the parent then expects all 100. That
    // holds only if every read-modify-write excludes the other processes for its whole length.
    constexpr int kProcesses = 4;
    constexpr int kValues = 25;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = fork();
        if (child == 0) {
            bool ok = true;
            for (int i = 0; i < kValues; ++i) {
                ok = platform::RegistrySetDword(kUser, "SOFTWARE\\QuillonArcade\\" + std::to_string(p),
                                                "v" + std::to_string(i), static_cast<uint32_t>(i)) &&
                     ok;
            }
            // _exit skips the child's copy of exit handlers and test teardown, so the exit status
            // is its only report.
            _exit(ok ? 0 : 1);
        }
        // fork returns -1 on failure; checked in the parent only.
        ASSERT_GT(child, 0);
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int p = 0; p < kProcesses; ++p) {
        for (int i = 0; i < kValues; ++i) {
            EXPECT_TRUE(platform::RegistryQueryValue(kUser, "SOFTWARE\\QuillonArcade\\" + std::to_string(p),
                                                     "v" + std::to_string(i)))
                << p << " " << i;
        }
    }
}

// Standard error goes to the file for as long as it lives.
class ErrorsToFile {
public:
    // Descriptor 2 is duplicated first so the destructor can restore it. The file is then
    // installed on 2 and its own descriptor closed, leaving 2 as its only reference.
    explicit ErrorsToFile(const fs::path& file) : saved_(dup(2)) {
        const int errors = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        EXPECT_GE(errors, 0);
        EXPECT_GE(dup2(errors, 2), 0);
        close(errors);
    }
    ~ErrorsToFile() {
        dup2(saved_, 2);
        close(saved_);
    }
    ErrorsToFile(const ErrorsToFile&) = delete;
    ErrorsToFile& operator=(const ErrorsToFile&) = delete;

private:
    int saved_;
};

// The clock driven from 0 (a tick a millisecond) for as long as it lives.
class DrivenClock {
public:
    // While this object lives, the platform clock moves only through AdvanceCounter, so the
    // registry's wait sees exactly the time the test gives it.
    DrivenClock() { platform::DriveClock(1000, 0); }
    ~DrivenClock() { platform::ReleaseClock(); }
    DrivenClock(const DrivenClock&) = delete;
    DrivenClock& operator=(const DrivenClock&) = delete;
};

// How long a wait that no longer tries the lock (one held in the kernel's wait) may take before the test
// fails: only a guard against a hang.
constexpr std::chrono::seconds kHangGuard{20};

// Waits until `reached` or the hang guard; false at the guard.
template <typename Reached>
bool WaitUntil(Reached reached) {
    // Uses the real steady clock, not the driven one, so the guard still runs out while the
    // platform clock stands still.
    const auto guard = std::chrono::steady_clock::now() + kHangGuard;
    while (!reached()) {
        if (std::chrono::steady_clock::now() > guard) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Waits until the thread has gone to sleep three times more: it has tried the lock again, and looked at the
// clock, at least once since.
bool WaitForTries(pid_t thread) {
    // The count is taken from now. Three more sleeps ensure at least one whole cycle of wake, try,
    // read clock and sleep, even if the first sleep counted had already begun.
    const long sleeps = testenv::SleepsOfThread(thread);
    return WaitUntil([&] { return testenv::SleepsOfThread(thread) >= sleeps + 3; });
}

// A value set while another process holds the store's lock (another open of the folder is another holder)
// waits, trying the lock again, says so once on standard error when the wait has lasted 3 s on the driven
// clock, naming the folder, however long it lasts after, and is stored once the lock is let go.
TEST(RegistryTest, AWaitForAnotherProcesssLockIsSaidOnceAfterThreeSeconds) {
    const fs::path said = testenv::TestFolder() / "said.txt";
    const std::string folder = platform::GetConfigFolder();
    // flock locks belong to the open file description, so this separate open of the folder
    // conflicts with the registry's own lock as another process would.
    const int held = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    // Results are copied out of the block, so the checks run after stderr and the clock are
    // restored.
    bool tries = false;
    std::string beforeThreeSeconds;
    std::string atThreeSeconds;
    std::atomic<bool> stored{false};
    {
        const DrivenClock clock;
        const ErrorsToFile errors(said);
        std::atomic<pid_t> setter{0};
        std::thread setting([&] {
            // Records the kernel thread id so the test can count this thread's sleeps; the thread
            // then blocks inside RegistrySetString until the lock is free.
            setter.store(static_cast<pid_t>(syscall(SYS_gettid)));
            stored.store(platform::RegistrySetString(kUser, kKey, "Waited", "yes"));
        });
        // Asleep between two tries of the lock.
        tries = WaitUntil([&] { return setter.load() != 0 && testenv::SleepsATime(setter.load()); });
        if (tries) {
            // 2999 ms and then 1 ms: the message must be absent at 2999 ms and present at exactly
            // 3000 ms.
            platform::AdvanceCounter(2999);
            tries = WaitForTries(setter.load());
            beforeThreeSeconds = testenv::ReadFile(said);
            platform::AdvanceCounter(1);
            tries = tries && WaitForTries(setter.load());
            atThreeSeconds = testenv::ReadFile(said);
        }
        // Three more jumps of 10 s each; the message must not repeat however long the wait lasts.
        for (int more = 0; more < 3 && tries; ++more) {
            platform::AdvanceCounter(10000);
            tries = WaitForTries(setter.load());
        }
        // Closing the only descriptor of that open file description releases its flock.
        close(held);  // lets go
        // The join comes before the block ends, so stderr is restored only after the thread's last
        // write.
        setting.join();
    }
    EXPECT_TRUE(tries) << "the wait did not try the lock again";
    const std::string line = "Waiting for another process to let go of the settings' lock on " + folder + " ...\n";
    EXPECT_EQ(beforeThreeSeconds, "");
    EXPECT_EQ(atThreeSeconds, line);
    EXPECT_EQ(testenv::ReadFile(said), line) << "said once";
    EXPECT_TRUE(stored.load());
    EXPECT_EQ(QueryData(kUser, kKey, "Waited"), "yes\0"s);
}

}  // namespace
