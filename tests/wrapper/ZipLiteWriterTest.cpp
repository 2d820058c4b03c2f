// make-wrapper's writer against the wrapper's reader: the most files a package may hold.
#include "tools/make-wrapper/ZipLiteWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TestEnvironment.h"
#include "wrapper/ZipLiteArchive.h"

namespace {

namespace fs = std::filesystem;

// A package holds at most 1023 files: with the checks entry the tool adds, 1024 entries, the most
// the wrapper reads. One file more is refused by the tool, not on the player's machine.
TEST(ZipLiteWriterTest, PacksAtMost1023Files) {
    const fs::path folder = testenv::TestFolder() / "package";
    fs::create_directories(folder);
    for (int i = 0; i < 1023; ++i) {
        testenv::WriteFile(fs::path("package") / ("f" + std::to_string(i)), std::to_string(i));
    }
    const std::string program = testenv::WriteFile("program", "pretend program").string();
    std::vector<std::pair<std::string, uint64_t>> files;
    std::string error;
    ASSERT_TRUE(ziplite::ListPackageFolder(folder.string(), &files, &error)) << error;
    EXPECT_EQ(files.size(), 1023u);
    // The same files as the tool packs them (its writer, in memory): the wrapper reads every one.
    std::vector<ziplite::Entry> entries;
    for (const auto& [name, size] : files) {
        entries.push_back({name, testenv::ReadFile(folder / name)});
    }
    CZipLiteArchive archive;
    ASSERT_TRUE(archive.Open(testenv::WriteFile("wrapped", ziplite::BuildCheckedWrapped("program", entries)).c_str()));
    CZipLiteEntryList list;
    EXPECT_EQ(archive.ListEntries(list), 1024);
    EXPECT_EQ(archive.GetChecks(), CZipLiteArchive::Checks::Whole);
    EXPECT_TRUE(archive.VerifyEntries());
    // One file more would make a package the wrapper cannot read at all.
    entries.push_back({"one-more", "x"});
    ASSERT_TRUE(archive.Open(testenv::WriteFile("too-many", ziplite::BuildCheckedWrapped("program", entries)).c_str()));
    EXPECT_EQ(archive.ListEntries(list), 0);

    testenv::WriteFile("package/one-more", "x");
    files.clear();
    EXPECT_FALSE(ziplite::ListPackageFolder(folder.string(), &files, &error));
    EXPECT_EQ(error, "more than 1023 files");
    const std::string output = (testenv::TestFolder() / "wrapped-by-the-tool").string();
    error.clear();
    EXPECT_FALSE(ziplite::MakeWrapper(program, folder.string(), output, &error));
    EXPECT_EQ(error, "more than 1023 files");
    EXPECT_FALSE(fs::exists(output));
}

}  // namespace
