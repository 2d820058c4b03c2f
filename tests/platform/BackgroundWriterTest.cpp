// The background writer: saves of one file land in the order they were handed over, a wait for one
// file never waits for another's save, queued saves are finished when the writer or the program ends,
// a failed save is reported by the wait, and the reads, opens and saves of a file wait for it. The
// saves are held and let go by events, never by sleeping.
#include "platform/BackgroundWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// Long texts compared without printing them whole.
std::string Summary(const std::string& text) {
    return std::to_string(text.size()) + " bytes" + (text.empty() ? "" : " of '" + text.substr(0, 1) + "'");
}

// A write function that records each save, holds the first until it is let go and then stores the
// bytes as the program does.
class HeldWrites {
public:
    platform::BackgroundWriter::WriteFunction Function() {
        return [this](const std::string& path, std::string_view bytes) {
            std::unique_lock hold(lock);
            saves.emplace_back(fs::path(path).filename().string() + "=" + std::string(bytes));
            if (saves.size() == 1) {
                firstStarted = true;
                changed.notify_all();
                changed.wait(hold, [this] { return released; });
            }
            hold.unlock();
            return platform::WriteFileAtomically(path, bytes);
        };
    }
    void WaitUntilTheFirstStarted() {
        std::unique_lock hold(lock);
        changed.wait(hold, [this] { return firstStarted; });
    }
    void Release() {
        std::lock_guard hold(lock);
        released = true;
        changed.notify_all();
    }
    std::vector<std::string> Saves() {
        std::lock_guard hold(lock);
        return saves;
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool firstStarted = false;
    bool released = false;
    std::vector<std::string> saves;
};

TEST(BackgroundWriterTest, SavesOfOneFileLandInTheOrderTheyWereHandedOver) {
    const fs::path file = testenv::TestFolder() / "Stats.dat";
    HeldWrites writes;
    platform::BackgroundWriter writer(writes.Function());
    writer.Save(file.string(), "first");
    writes.WaitUntilTheFirstStarted();
    // The same file named another way is the same file.
    writer.Save((testenv::TestFolder() / "." / "Stats.dat").string(), "second");
    EXPECT_FALSE(fs::exists(file));
    writes.Release();
    EXPECT_TRUE(writer.WaitFor(file.string()));
    EXPECT_EQ(testenv::ReadFile(file), "second");
    EXPECT_EQ(writes.Saves(), (std::vector<std::string>{"Stats.dat=first", "Stats.dat=second"}));
}

TEST(BackgroundWriterTest, AWaitForAnotherFileDoesNotWaitForAHeldSave) {
    const fs::path held = testenv::TestFolder() / "Stats.dat";
    const fs::path other = testenv::WriteFile("Layout.dat", "layout");
    HeldWrites writes;
    platform::BackgroundWriter writer(writes.Function());
    writer.Save(held.string(), "held");
    writes.WaitUntilTheFirstStarted();
    EXPECT_TRUE(writer.WaitFor(other.string()));  // returns while the save of the other file is held
    EXPECT_FALSE(fs::exists(held));
    writes.Release();
    EXPECT_TRUE(writer.WaitFor(held.string()));
    EXPECT_EQ(testenv::ReadFile(held), "held");
}

TEST(BackgroundWriterTest, AnEndingWriterFinishesEverySaveHandedOver) {
    HeldWrites writes;
    {
        platform::BackgroundWriter writer(writes.Function());
        for (const char* name : {"a.dat", "b.dat", "c.dat"}) {
            writer.Save((testenv::TestFolder() / name).string(), name);
        }
        writes.WaitUntilTheFirstStarted();
        writes.Release();
    }
    for (const char* name : {"a.dat", "b.dat", "c.dat"}) {
        EXPECT_EQ(testenv::ReadFile(testenv::TestFolder() / name), name);
    }
}

TEST(BackgroundWriterTest, AFailedSaveIsReportedAndTheOldFileStaysWhole) {
    const std::string folder = (testenv::TestFolder() / "saves").string();
    fs::create_directories(folder);
    const fs::path file = testenv::WriteFile("saves/Stats.dat", "old and whole");
    platform::BackgroundWriter writer;
    platform::SetFolderNotWritableForTests(folder, true);
    writer.Save(file.string(), "new");
    const bool stored = writer.WaitFor(file.string());
    platform::SetFolderNotWritableForTests(folder, false);
    EXPECT_FALSE(stored);
    EXPECT_FALSE(writer.WaitFor(file.string()));  // still the last save's result
    EXPECT_EQ(testenv::ReadFile(file), "old and whole");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    writer.Save(file.string(), "newer");
    EXPECT_TRUE(writer.WaitFor(file.string()));
    EXPECT_EQ(testenv::ReadFile(file), "newer");
}

// Nobody waits for a save in play: the first that fails is said on standard error, the failures after
// it are not, until a save of the file has been stored again. Each file counts on its own.
TEST(BackgroundWriterTest, AFailedSaveIsSaidOnceUntilOneIsStoredAgain) {
    const std::vector<std::pair<std::string, bool>> saves = {
        {"Stats.dat", false}, {"Stats.dat", false}, {"Other.dat", false}, {"Stats.dat", true},
        {"Stats.dat", true},  {"Stats.dat", false}, {"Stats.dat", false},
    };
    size_t next = 0;
    platform::BackgroundWriter writer([&](const std::string&, std::string_view) {
        errno = ENOSPC;
        return saves[next++].second;
    });
    ::testing::internal::CaptureStderr();
    for (const auto& [name, stored] : saves) {
        writer.Save((testenv::TestFolder() / name).string(), "bytes");
        EXPECT_EQ(writer.WaitFor((testenv::TestFolder() / name).string()), stored) << name;
    }
    const std::string errors = ::testing::internal::GetCapturedStderr();
    const std::string stats = (testenv::TestFolder() / "Stats.dat").string();
    const std::string line =
        stats + " could not be saved (" + std::strerror(ENOSPC) + "): what it should hold is kept for its next save\n";
    const std::string other = (testenv::TestFolder() / "Other.dat").string() + " could not be saved (" +
                              std::strerror(ENOSPC) + "): what it should hold is kept for its next save\n";
    EXPECT_EQ(errors, line + other + line);
}

// Reading, opening or saving the file at once sees the last version handed over before.
TEST(BackgroundWriterTest, ReadsOpensAndSavesOfTheFileWaitForTheProgramsWriter) {
    const fs::path file = testenv::TestFolder() / "Stats.dat";
    const auto version = [](int n) { return std::string(100000 + n, static_cast<char>('a' + n)); };
    for (int n = 0; n < 8; ++n) {
        platform::SaveFileInBackground(file.string(), version(n));
    }
    std::string bytes;
    ASSERT_EQ(platform::ReadFileBounded(file.string(), 1 << 20, &bytes), platform::FileReadResult::Ok);
    EXPECT_EQ(Summary(bytes), Summary(version(7)));

    platform::SaveFileInBackground(file.string(), version(8));
    platform::File opened;
    ASSERT_TRUE(opened.Open(file.string(), platform::File::Mode::Read));
    bytes.assign(version(8).size(), 0);
    EXPECT_EQ(opened.Read(bytes.data(), bytes.size()), bytes.size());
    EXPECT_EQ(Summary(bytes), Summary(version(8)));
    (void)opened.Close();

    platform::SaveFileInBackground(file.string(), version(9));
    ASSERT_TRUE(platform::WriteFileAtomically(file.string(), "saved at once"));
    EXPECT_TRUE(platform::WaitForBackgroundSaves(file.string()));
    EXPECT_EQ(testenv::ReadFile(file), "saved at once");
}

TEST(BackgroundWriterTest, TheProgramsEndFinishesItsSaves) {
    const fs::path file = testenv::TestFolder() / "Stats.dat";
    const std::string bytes(3 << 20, 's');
    EXPECT_EXIT(
        {
            platform::SaveFileInBackground(file.string(), bytes);
            platform::ExitProcess(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(Summary(testenv::ReadFile(file)), Summary(bytes));
}

}  // namespace
