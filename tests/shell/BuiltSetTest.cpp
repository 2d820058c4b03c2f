// The shared sample set the game-level tests copy: every file the game looks up, and with the caches
// of a start, only what that start wrote under "Data/". CTest runs these first ("built-set").
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/BuiltSet.h"
#include "tests/support/TestEnvironment.h"
#include "tools/content/ContentBuilder.h"

namespace {

namespace fs = std::filesystem;

// The files below the folder, by their path from it.
std::vector<std::string> FilesBelow(const fs::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files.push_back(fs::relative(entry.path(), folder).generic_string());
        }
    }
    return files;
}

// Whether a frame or sequence cache for a screen depth is among them ("-Ball.seq16"), as a start
// writes them (the builder writes only the depth-free sources under "Data/Cache/").
bool AnyDepthCache(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        const std::string extension = fs::path(file).extension().string();
        if (extension.rfind(".frm", 0) == 0 || extension.rfind(".seq", 0) == 0) {
            return true;
        }
    }
    return false;
}

TEST(BuiltSetTest, HoldsEveryManifestFileAndNoDepthCache) {
    ASSERT_TRUE(testenv::CopyBuiltSet());
    for (const content::ManifestEntry& entry : content::GetManifest()) {
        EXPECT_TRUE(fs::exists(testenv::TestFolder() / "Data" / entry.file)) << entry.file;
    }
    EXPECT_FALSE(AnyDepthCache(FilesBelow(testenv::TestFolder())));
}

TEST(BuiltSetTest, WithTheCachesOfAStartHoldsNothingElseThatStartWrote) {
    ASSERT_TRUE(testenv::CopyBuiltSet());
    const std::vector<std::string> built = FilesBelow(testenv::TestFolder());
    ASSERT_TRUE(testenv::CopyBuiltSet(testenv::SetCaches::OfAStart));
    const std::vector<std::string> started = FilesBelow(testenv::TestFolder());
    EXPECT_TRUE(AnyDepthCache(started));
    for (const std::string& file : started) {
        const bool fromTheBuilder = std::find(built.begin(), built.end(), file) != built.end();
        EXPECT_TRUE(fromTheBuilder || file.rfind("Data/", 0) == 0) << file;
    }
}

}  // namespace
