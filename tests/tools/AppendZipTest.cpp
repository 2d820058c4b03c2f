// append-zip: a zip appended to a program file is mounted as the program's own archive.
#include "tools/append-zip/AppendZip.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/ArchiveManager.h"
#include "engine/core/FileStream.h"
#include "platform/Spawn.h"
#include "tests/engine/core/ZipTestBuilder.h"
#include "tests/support/TestEnvironment.h"

namespace {

using ziptest::Entry;

// Mounts, the data folder and the program-file override are process-wide, so each test puts them
// back here for the tests that run after it.
class AppendZipTest : public ::testing::Test {
protected:
    void TearDown() override {
        UnmountArchives();
        SetDataFolder(".");
        SetProgramFileForTests(nullptr);
    }
};

// Reads a whole file through CFileStream, which is how these tests see into mounted archives; a
// failed open yields "<fail>" so a mismatch prints something distinct, and the text is cut back to
// the bytes actually read.
std::string OpenAndRead(const char* name) {
    CFileStream stream;
    if (!stream.Open(name, kOpenRead)) {
        return "<fail>";
    }
    std::string text(static_cast<size_t>(stream.GetSize()), '\0');
    text.resize(stream.Read(text.data(), static_cast<uint32_t>(text.size())));
    return text;
}

// An ELF magic followed by 5000 bytes of i * 7 cut to a char, 5004 bytes in all; it comes out the
// same on every call, so tests rebuild it to compare against.
std::string ProgramBytes() {
    std::string bytes =
        "\x7f"
        "ELF";
    for (int i = 0; i < 5000; ++i) {
        bytes += static_cast<char>(i * 7);
    }
    return bytes;
}

TEST_F(AppendZipTest, AppendedArchiveMountsAsTheProgramsOwn) {
    const std::string program = ProgramBytes();
    testenv::WriteFile("game", program);
    testenv::WriteFile("data.zip", ziptest::Build({{"Local.txt", "from the program"}, {"Frames/a.Frame", "frame"}},
                                                  ziptest::WithComment("a comment the game would refuse")));
    // A loose archive with the same entry name: the read below must still come from the archive
    // appended to the program.
    testenv::WriteFile("Data.ZIP", ziptest::Build({{"Local.txt", "from Data.ZIP"}}));
    std::string error;
    ASSERT_TRUE(appendzip::AppendZip("game", "data.zip", "packed", &error)) << error;
    EXPECT_EQ(testenv::ReadFile("packed").substr(0, program.size()), program);
    EXPECT_EQ(testenv::ReadFile("game"), program);  // the original stays as it was

    SetProgramFileForTests((testenv::TestFolder() / "packed").c_str());
    MountArchives("Data");
    EXPECT_EQ(OpenAndRead("Local.txt"), "from the program");
    // Names match regardless of case: "frames/A.FRAME" finds the entry stored as "Frames/a.Frame".
    EXPECT_EQ(OpenAndRead("frames/A.FRAME"), "frame");
}

TEST_F(AppendZipTest, RefusesWhatTheGameCannotRead) {
    testenv::WriteFile("game", ProgramBytes());
    auto compressed = ziptest::Build({{"a.txt", "x", 8}});
    testenv::WriteFile("packed.zip", compressed);
    testenv::WriteFile("junk.zip", "not a zip at all, not even close to one");
    std::string broken = ziptest::Build({{"a.txt", "x"}});
    broken[0] = 'X';
    testenv::WriteFile("broken.zip", broken);
    // Each archive is appended onto "game" itself, so every refusal must leave the program
    // untouched, as the check after the loop confirms.
    for (const char* archive : {"packed.zip", "junk.zip", "broken.zip", "missing.zip"}) {
        std::string error;
        EXPECT_FALSE(appendzip::AppendZip("game", archive, "game", &error)) << archive;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(testenv::ReadFile("game"), ProgramBytes());
}

TEST_F(AppendZipTest, ToolAppendsInPlace) {
    testenv::WriteFile("game", ProgramBytes());
    testenv::WriteFile("data.zip", ziptest::Build({{"x.txt", "packed by the tool"}}));
    // The tool gets no output name, so it appends into "game" in place; the exit code starts at -1
    // so that a wait which never sets it fails the check.
    platform::ProcessHandle process = 0;
    ASSERT_TRUE(
        platform::SpawnProcess({CAROMBLE_APPEND_ZIP, "game", "data.zip"}, testenv::TestFolder().c_str(), &process));
    int exitCode = -1;
    ASSERT_TRUE(platform::WaitForProcess(process, &exitCode));
    platform::CloseProcessHandle(process);
    EXPECT_EQ(exitCode, 0);

    SetProgramFileForTests((testenv::TestFolder() / "game").c_str());
    MountArchives("Data");
    EXPECT_EQ(OpenAndRead("x.txt"), "packed by the tool");
}

}  // namespace
