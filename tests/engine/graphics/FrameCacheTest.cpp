// The frame loader: cache names per depth, building a cache from its ".Frame" source, reusing it
// until the source's time changes, and rebuilding damaged caches.
#include <gtest/gtest.h>
#include <memory>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/ArchiveManager.h"
#include "engine/core/FileStream.h"
#include "engine/core/FileUtilities.h"
#include "engine/core/String.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameCache.h"
#include "engine/graphics/FrameLoadStep.h"
#include "tests/support/TestEnvironment.h"

namespace {

// A chain that converts to the depth.
struct Chain {
    // Adds the convert-depth step first, because the cast needs FindStep to return a step that
    // exists; the cast also relies on that step being a CFrameConvertDepthStep.
    explicit Chain(int depth) {
        head.AddStep(kStepConvertDepth);
        static_cast<CFrameConvertDepthStep*>(head.FindStep(kStepConvertDepth))->SetDepth(depth);
    }
    // The chain's head; the convert step hangs off it, and the loaders and GetCachePath take its
    // address.
    CFrameLoadStep head{kStepHead};
};

// Builds a throwaway chain for the depth and returns whatever text GetCachePath left in the path;
// its bool result is ignored, so a refused depth shows up as the empty string the tests expect.
std::string CachePath(const char* folder, const char* name, int depth, bool inCacheFolder = true) {
    Chain chain(depth);
    CString path;
    CFrame::GetCachePath(&path, folder, name, &chain.head, inCacheFolder);
    return path.GetText();
}

// Writes Cache/<folder>/<name>.Frame: a 6 x 4 picture with hotspot (2, 1).
void WriteSource(const char* folder, const char* name, uint8_t shade) {
    // Writes 24 opaque pixels at 4 bytes each; byte 1 runs 0 to 230 in steps of 10, so it fits a
    // byte, and only byte 0 depends on the shade.
    CFrame picture;
    picture.Create(6, 4, 32);
    for (int i = 0; i < 24; ++i) {
        uint8_t* p = picture.GetPixels() + 4 * i;
        p[0] = shade;
        p[1] = static_cast<uint8_t>(i * 10);
        p[2] = 200;
        p[3] = 255;
    }
    CFileStream stream;
    // Opened for reading too, so the bytes can be taken back out of the memory buffer below.
    stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    // The two 32-bit values ahead of the record become the loaded frame's offsets: -2 and -1, as
    // the cache test checks.
    stream.WriteInt32(-2);
    stream.WriteInt32(-1);
    // An ASSERT in a void helper returns from the helper only, so a failed write still lets the
    // calling test go on.
    ASSERT_TRUE(CFrame::WriteImageRecord(picture, stream, 65, true));
    const auto* memory = static_cast<const CMemoryFileBuf*>(stream.GetBuffer());
    testenv::WriteFile(std::string("Cache/") + folder + "/" + name + ".Frame",
                       std::string(memory->GetData(), memory->GetData() + stream.GetSize()));
}

// The last-write stamp; the cache tests compare the stamps of the cache and its source.
uint64_t TimeOf(const std::string& path) { return GetDataFileTime(path.c_str(), 0, kFileTimeLastWrite); }

// Turns compression back on after every test, so one that switches it off does not change the
// names and rules a later test expects.
class FrameCacheTest : public ::testing::Test {
protected:
    void TearDown() override { SetFrameCompression(true); }
};

// With compression on, only 8-bit caches keep the plain name; other depths get a '-' before the
// file part, after any subfolder as Sub/-Ball shows, and the depth after the extension.
TEST_F(FrameCacheTest, CacheNamesByDepthAndCompression) {
    EXPECT_EQ(CachePath("Resources", "Ball", 8), "Cache/Resources/Ball.frm");
    EXPECT_EQ(CachePath("Resources", "Ball", 16), "Cache/Resources/-Ball.frm16");
    EXPECT_EQ(CachePath("Resources", "Ball", 24), "Cache/Resources/-Ball.frm24");
    EXPECT_EQ(CachePath("Resources", "Sub/Ball", 24), "Cache/Resources/Sub/-Ball.frm24");
    EXPECT_EQ(CachePath("Resources", "Ball", 32), "Cache/Resources/-Ball.frm32");
    // Depth 12 has no cache name, so CachePath returns the untouched empty path.
    EXPECT_EQ(CachePath("Resources", "Ball", 12), "");
    // Passing false leaves out the "Cache/" prefix.
    EXPECT_EQ(CachePath("Resources", "Ball", 8, false), "Resources/Ball.frm");
    SetFrameCompression(false);
    // With compression off, the '-' prefix goes away.
    EXPECT_EQ(CachePath("Resources", "Ball", 16), "Cache/Resources/Ball.frm16");
    EXPECT_EQ(CachePath("Resources", "Ball", 8), "Cache/Resources/Ball.frm");

    Chain thirtyTwo(32);
    CString path;
    // With compression off a 32-bit chain is refused outright, although it had a name with
    // compression on.
    EXPECT_FALSE(CFrame::GetCachePath(&path, "Resources", "Ball", &thirtyTwo.head, true));
}

TEST_F(FrameCacheTest, ListsSearchSourcesWhileCompressingElseTheCaches) {
    EXPECT_STREQ(GetFrameCacheExtension(), "FRAME");
    SetFrameCompression(false);
    EXPECT_STREQ(GetFrameCacheExtension(), "frm");  // no application: the screen reads 8 bits
}

// The write-count baseline is taken after WriteSource, so it counts only the cache writes done by
// the loads below.
TEST_F(FrameCacheTest, CacheIsBuiltOnceAndReusedUntilTheSourceChanges) {
    WriteSource("Resources", "Ball", 10);
    Chain chain(16);
    const std::string cache = "Cache/Resources/-Ball.frm16";
    const uint32_t writes = GetFrameCacheWriteCount();

    CFrame built;
    ASSERT_TRUE(built.LoadFrame("Resources", "Ball", &chain.head, true, 0));
    EXPECT_EQ(built.GetBitsPerPixel(), 16);
    EXPECT_EQ(built.GetOffsetX(), -2);
    EXPECT_EQ(built.GetOffsetY(), -1);
    EXPECT_EQ(GetFrameCacheWriteCount(), writes + 1);
    // The new cache is stamped with its source's time; that equality is what the next load relies
    // on to reuse it.
    EXPECT_EQ(TimeOf(cache), TimeOf("Cache/Resources/Ball.Frame"));

    CFrame cached;
    ASSERT_TRUE(cached.LoadFrame("Resources", "Ball", &chain.head, true, 0));
    EXPECT_EQ(GetFrameCacheWriteCount(), writes + 1);
    EXPECT_EQ(cached.GetOffsetX(), -2);
    ASSERT_EQ(cached.GetWidth(), 6);
    // 48 bytes: 6 x 4 pixels at 2 bytes each in 16 bits.
    EXPECT_EQ(std::memcmp(cached.GetPixels(), built.GetPixels(), 6 * 4 * 2), 0);

    // Any change of the source's time makes the cache stale.
    WriteSource("Resources", "Ball", 90);
    // The source's time is set to one past the cache's stamp, so the two differ even if the
    // rewrite landed on the same stamp.
    SetDataFileTime("Cache/Resources/Ball.Frame", TimeOf(cache) + 1, 0, kSetLastWriteTime);
    CFrame rebuilt;
    ASSERT_TRUE(rebuilt.LoadFrame("Resources", "Ball", &chain.head, true, 0));
    EXPECT_EQ(GetFrameCacheWriteCount(), writes + 2);
    // The new shade 90 changes byte 0 of every source pixel, so the rebuilt pixels differ from the
    // first build.
    EXPECT_NE(std::memcmp(rebuilt.GetPixels(), built.GetPixels(), 6 * 4 * 2), 0);
}

TEST_F(FrameCacheTest, WithoutCompressionAnExistingCacheIsAlwaysUsed) {
    WriteSource("Resources", "Ball", 10);
    SetFrameCompression(false);
    Chain chain(8);
    CFrame first;
    ASSERT_TRUE(first.LoadFrame("Resources", "Ball", &chain.head, true, 0));
    // Taken after the first load, so only the second load is counted.
    const uint32_t writes = GetFrameCacheWriteCount();
    WriteSource("Resources", "Ball", 90);
    CFrame second;
    ASSERT_TRUE(second.LoadFrame("Resources", "Ball", &chain.head, true, 0));
    EXPECT_EQ(GetFrameCacheWriteCount(), writes);
    // 24 bytes: 6 x 4 pixels at one byte each; the old cache is read even though the source's
    // shade changed.
    EXPECT_EQ(std::memcmp(first.GetPixels(), second.GetPixels(), 24), 0);
}

// Each damaged copy is stamped with the good cache's time, so only the damage, not a newer source,
// can start the rebuild.
TEST_F(FrameCacheTest, DamagedCacheIsRebuiltButAForeignVersionIsLeftAlone) {
    WriteSource("Resources", "Ball", 10);
    Chain chain(8);
    const std::string cache = "Cache/Resources/Ball.frm";
    CFrame frame;
    ASSERT_TRUE(frame.LoadFrame("Resources", "Ball", &chain.head, true, 0));
    const std::string whole = testenv::ReadFile(testenv::TestFolder() / cache);
    const uint64_t stamp = TimeOf(cache);

    // Cut short (as by a write that stopped half-way) but stamped as current.
    for (size_t length : {size_t{0}, size_t{20}, whole.size() - 3}) {
        testenv::WriteFile(cache, whole.substr(0, length));
        SetDataFileTime(cache.c_str(), stamp, 0, kSetLastWriteTime);
        CFrame again;
        EXPECT_TRUE(again.LoadFrame("Resources", "Ball", &chain.head, true, 0)) << length;
        EXPECT_EQ(again.GetWidth(), 6);
        // The rebuild writes back exactly the bytes of the first build.
        EXPECT_EQ(testenv::ReadFile(testenv::TestFolder() / cache), whole) << length;
    }

    std::string foreign = whole;
    // A cache whose first byte is changed to '2' makes the load fail and is not rewritten.
    foreign[0] = '2';
    testenv::WriteFile(cache, foreign);
    SetDataFileTime(cache.c_str(), stamp, 0, kSetLastWriteTime);
    CFrame refused;
    EXPECT_FALSE(refused.LoadFrame("Resources", "Ball", &chain.head, true, 0));
    EXPECT_EQ(testenv::ReadFile(testenv::TestFolder() / cache), foreign);
}

TEST_F(FrameCacheTest, MissingSourceLeavesAStaleCacheAlone) {
    WriteSource("Resources", "Ball", 10);
    Chain chain(8);
    CFrame frame;
    ASSERT_TRUE(frame.LoadFrame("Resources", "Ball", &chain.head, true, 0));
    const std::string cache = "Cache/Resources/Ball.frm";
    const std::string before = testenv::ReadFile(testenv::TestFolder() / cache);
    // Only the source goes; the cache from the first load stays on disk.
    std::filesystem::remove(testenv::TestFolder() / "Cache/Resources/Ball.Frame");

    CFrame missing;
    EXPECT_FALSE(missing.LoadFrame("Resources", "Ball", &chain.head, true, 0));
    // The failed load leaves the frame with no pixels.
    EXPECT_EQ(missing.GetPixels(), nullptr);
    EXPECT_EQ(testenv::ReadFile(testenv::TestFolder() / cache), before);
    CFrame nothing;
    // A name with neither a source nor a cache also fails.
    EXPECT_FALSE(nothing.LoadFrame("Resources", "Nothing", &chain.head, true, 0));
}

}  // namespace

namespace {

TEST_F(FrameCacheTest, LayeredCacheWithEmptyAlphaRowsIsReadBackAsItIs) {
    // Translucent pixels in the first row only: the alpha plane's later rows hold no bytes.
    CFrame picture;
    // 5 x 3 pixels; alpha is 120 in row 0 and 255 in rows 1 and 2, so only the first row of the
    // alpha plane has bytes; bytes 0 and 1 keep whatever Create left.
    picture.Create(5, 3, 32);
    for (int i = 0; i < 15; ++i) {
        uint8_t* p = picture.GetPixels() + 4 * i;
        p[2] = 180;
        p[3] = i < 5 ? 120 : 255;
    }
    CFileStream stream;
    stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    // Zero offsets ahead of the record.
    stream.WriteInt32(0);
    stream.WriteInt32(0);
    ASSERT_TRUE(CFrame::WriteImageRecord(picture, stream, 65, true));
    const auto* memory = static_cast<const CMemoryFileBuf*>(stream.GetBuffer());
    testenv::WriteFile("Cache/Resources/Glass.Frame",
                       std::string(memory->GetData(), memory->GetData() + stream.GetSize()));

    Chain chain(16);
    // Converting to 16 bits and run-length coding together give the layered storage that the next
    // assertions require.
    chain.head.AddStep(kStepRunLengthEncode);
    CFrame built;
    ASSERT_TRUE(built.LoadFrame("Resources", "Glass", &chain.head, true, 0));
    // Only the storage bits are compared; the rest of the flags are masked off.
    ASSERT_EQ(built.GetFlags() & kFrameStorageBits, static_cast<uint32_t>(kFrameStorageLayered));
    ASSERT_NE(built.GetLayer3Pixels(), nullptr);
    const uint32_t writes = GetFrameCacheWriteCount();
    CFrame cached;
    ASSERT_TRUE(cached.LoadFrame("Resources", "Glass", &chain.head, true, 0));
    EXPECT_EQ(GetFrameCacheWriteCount(), writes);
    // Row 2 is the last, empty alpha row; its offset must read back from the cache unchanged.
    EXPECT_EQ(cached.GetLayer3RowOffsets()[2], built.GetLayer3RowOffsets()[2]);
}

}  // namespace
