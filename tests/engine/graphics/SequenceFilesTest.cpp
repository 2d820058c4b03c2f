// Sequence files: cache names, packed sources read back, caches built, reused and rebuilt when
// stale, unreadable sources writing nothing, rectangles outside the packed image, Properties.txt.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/ArchiveManager.h"
#include "engine/core/FileStream.h"
#include "engine/core/FileUtilities.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameCache.h"
#include "engine/graphics/FrameLoadStep.h"
#include "engine/graphics/Sequence.h"
#include "engine/object/ObjectFile.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Builds a two-step load chain, a head step followed by a depth-conversion step. Its head is what
// the tests pass as the chain argument to GetSequenceCachePath and LoadWithCache.
struct Chain {
    explicit Chain(int depth) {
        head.AddStep(kStepConvertDepth);
        // FindStep hands back the step added on the line above. The cast is needed because
        // SetDepth belongs to the conversion step type.
        static_cast<CFrameConvertDepthStep*>(head.FindStep(kStepConvertDepth))->SetDepth(depth);
    }
    CFrameLoadStep head{kStepHead};
};

// Returns the cache path for a sequence name at a given depth. Where no path is produced, as for
// depth 15 in the naming test, the result is an empty string.
std::string CachePath(const char* name, int depth) {
    Chain chain(depth);
    CString path;
    GetSequenceCachePath(&path, "Resources", name, &chain.head);
    return path.GetText();
}

// A frame of w x h whose pixels are opaque and carry their own coordinates.
std::unique_ptr<CFrame> Picture(int w, int h, int offsetX, int offsetY, uint8_t shade) {
    auto frame = std::make_unique<CFrame>();
    frame->Create(w, h, 32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = frame->PixelAddress(x, y);
            p[0] = shade;
            // The colour channels hold x and y times 20, stored as bytes. The largest frame here
            // is 5 by 6, so the values reach at most 80 and 100 and never wrap.
            p[1] = static_cast<uint8_t>(x * 20);
            p[2] = static_cast<uint8_t>(y * 20);
            p[3] = 255;
        }
    }
    frame->SetOffset(offsetX, offsetY);
    return frame;
}

// Saves "Cache/Resources/<name>.Sequence" with three frames, the middle one absent.
void SaveSample(uint8_t shade, float rate = 12.0f) {
    CSequence sequence;
    sequence.AddFrame(Picture(5, 3, -2, -1, shade), false, false);
    sequence.AddFrame(nullptr, false, false);
    sequence.AddFrame(Picture(4, 6, 0, -6, shade), false, false);
    sequence.SetFramesPerSecond(rate);
    // An ASSERT inside a helper returns only from the helper, so a failed save still lets the
    // calling test run on.
    ASSERT_TRUE(sequence.SaveSourceFile("Resources", "Ball", 65, true, false));
}

// Gives the last-write time of a data file, so a cache can be compared with its source.
uint64_t TimeOf(const std::string& path) { return GetDataFileTime(path.c_str(), 0, kFileTimeLastWrite); }

class SequenceFilesTest : public ::testing::Test {
protected:
    // Frame compression is a global setting that two tests switch off. Turning it back on here
    // keeps that change from leaking into later tests.
    void TearDown() override { SetFrameCompression(true); }
};

// With compression on, depth 8 gives a plain "Ball.seq". Other depths get a "-" before the file
// name and the depth after "seq", and for "Sub/Ball" the folder stays ahead of the dash. With
// compression off, depth 16 loses the dash and the cache extension changes from "SEQUENCE" to
// "seq".
TEST_F(SequenceFilesTest, CacheNamesByDepthAndCompression) {
    EXPECT_EQ(CachePath("Ball", 8), "Cache/Resources/Ball.seq");
    EXPECT_EQ(CachePath("Ball", 16), "Cache/Resources/-Ball.seq16");
    EXPECT_EQ(CachePath("Sub/Ball", 24), "Cache/Resources/Sub/-Ball.seq24");
    EXPECT_EQ(CachePath("Ball", 32), "Cache/Resources/-Ball.seq32");
    EXPECT_EQ(CachePath("Ball", 15), "");
    EXPECT_STREQ(GetSequenceCacheExtension(), "SEQUENCE");
    SetFrameCompression(false);
    EXPECT_EQ(CachePath("Ball", 16), "Cache/Resources/Ball.seq16");
    EXPECT_STREQ(GetSequenceCacheExtension(), "seq");
}

TEST_F(SequenceFilesTest, PackedSourceReadsBackFramesOffsetsAndRate) {
    SaveSample(90);
    CSequence sequence;
    CFileStream stream;
    ASSERT_TRUE(stream.Open("Cache/Resources/Ball.Sequence", kOpenRead | kOpenWholeFile));
    ASSERT_TRUE(sequence.ReadPackedSource(stream));
    ASSERT_EQ(sequence.GetFrameCount(), 3);
    EXPECT_EQ(sequence.GetFrame(1), nullptr);
    EXPECT_FLOAT_EQ(sequence.GetFramesPerSecond(), 12.0f);
    const CFrame* first = sequence.GetFrame(0);
    const CFrame* last = sequence.GetFrame(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(first->GetWidth(), 5);
    EXPECT_EQ(first->GetHeight(), 3);
    EXPECT_EQ(first->GetOffsetX(), -2);
    EXPECT_EQ(last->GetWidth(), 4);
    EXPECT_EQ(last->GetHeight(), 6);
    EXPECT_EQ(last->GetOffsetY(), -6);
    // Frame 0 at offset (-2,-1), 5 by 3, covers x -2..3 and y -1..2. Frame 2 at (0,-6), 4 by 6,
    // covers x 0..4 and y -6..0. Their union is (-2,-6,4,2), and the null middle frame adds
    // nothing to it.
    EXPECT_EQ(sequence.GetSequenceBounds(), CRect(-2, -6, 4, 2));
}

TEST_F(SequenceFilesTest, CacheIsBuiltReusedAndRebuiltWhenStale) {
    SaveSample(90);
    Chain chain(8);
    {
        CSequence sequence;
        ASSERT_TRUE(sequence.LoadWithCache("Resources", "Ball", &chain.head));
        EXPECT_EQ(sequence.GetFrameCount(), 3);
        // The first load has no cache yet, so it builds one from the packed source and holds no
        // cache block. The second load below reads the cache and does hold one.
        EXPECT_FALSE(sequence.HoldsCacheBlock());
    }
    const std::string cache = "Cache/Resources/Ball.seq";
    ASSERT_TRUE(DataFileExists(cache.c_str(), 0));
    // The cache is written with the source's write time. A later source time is what the end of
    // this test uses to force a rebuild.
    EXPECT_EQ(TimeOf(cache), TimeOf("Cache/Resources/Ball.Sequence"));
    {
        CSequence sequence;
        ASSERT_TRUE(sequence.LoadWithCache("Resources", "Ball", &chain.head));
        EXPECT_TRUE(sequence.HoldsCacheBlock());
        ASSERT_EQ(sequence.GetFrameCount(), 3);
        EXPECT_EQ(sequence.GetFrame(1), nullptr);
        EXPECT_EQ(sequence.GetFrame(2)->GetHeight(), 6);
        EXPECT_EQ(sequence.GetSequenceBounds(), CRect(-2, -6, 4, 2));
    }
    // A new source with another time: the cache is built again from it, not only stamped.
    const std::string before = testenv::ReadFile(testenv::TestFolder() / cache);
    SaveSample(10, 24.0f);
    // Moves the source's write time past the cache's, so the two times no longer match.
    ASSERT_TRUE(SetDataFileTime("Cache/Resources/Ball.Sequence", TimeOf(cache) + 20000000, 0, kSetLastWriteTime));
    {
        CSequence sequence;
        ASSERT_TRUE(sequence.LoadWithCache("Resources", "Ball", &chain.head));
        EXPECT_FLOAT_EQ(sequence.GetFramesPerSecond(), 24.0f);
    }
    // The cache bytes change and the rate now reads 24. That shows the cache was built again from
    // the new source, not just given the new time.
    EXPECT_NE(testenv::ReadFile(testenv::TestFolder() / cache), before);
    EXPECT_EQ(TimeOf(cache), TimeOf("Cache/Resources/Ball.Sequence"));
}

TEST_F(SequenceFilesTest, WithoutCompressionOnlyTheCacheIsRead) {
    SaveSample(90);
    SetFrameCompression(false);
    Chain chain(8);
    CSequence sequence;
    // With compression off, loading fails and no cache file is written from the packed source.
    EXPECT_FALSE(sequence.LoadWithCache("Resources", "Ball", &chain.head));
    EXPECT_FALSE(DataFileExists("Cache/Resources/Ball.seq", 0));
}

TEST_F(SequenceFilesTest, UnreadableSourceAnswersFalseAndWritesNoCache) {
    testenv::WriteFile("Cache/Resources/Bad.Sequence", "not a compressed block");
    CSequence sequence;
    // A source holding arbitrary text cannot be read, and no cache is left behind. A name with no
    // file at all also gives false.
    EXPECT_FALSE(sequence.LoadSourceFile("Resources", "Bad"));
    EXPECT_FALSE(DataFileExists("Cache/Resources/Bad.seq", 0));
    EXPECT_FALSE(sequence.LoadSourceFile("Resources", "Missing"));
}

TEST_F(SequenceFilesTest, DamagedCacheReadsAsEmpty) {
    SaveSample(90);
    Chain chain(8);
    {
        CSequence sequence;
        ASSERT_TRUE(sequence.LoadWithCache("Resources", "Ball", &chain.head));
    }
    const auto path = testenv::TestFolder() / "Cache/Resources/Ball.seq";
    std::string bytes = testenv::ReadFile(path);
    // Cuts the cache at one byte short, at half, and at three bytes. Each time, Load must fail and
    // leave the sequence with zero frames.
    for (size_t cut : {bytes.size() - 1, bytes.size() / 2, size_t{3}}) {
        testenv::WriteFile("Cache/Resources/Ball.seq", bytes.substr(0, cut));
        CSequence sequence;
        EXPECT_FALSE(sequence.Load("Resources", "Ball"));
        EXPECT_EQ(sequence.GetFrameCount(), 0);
    }
}

TEST_F(SequenceFilesTest, RectangleOutsideThePackedImageGivesANullFrame) {
    SaveSample(90);
    // Rewrite the header with a frame reaching past the image.
    CSequence sequence;
    // This one-frame, 5 by 3 sequence supplies a real packed image record. Only its header block
    // gets replaced.
    sequence.AddFrame(Picture(5, 3, 0, 0, 1), false, false);
    CFileStream memory;
    ASSERT_TRUE(memory.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead));
    ASSERT_TRUE(sequence.WritePackedSource(memory, 65, true, false));
    const auto* buffer = static_cast<const CMemoryFileBuf*>(memory.GetBuffer());
    std::string bytes(buffer->GetData(), buffer->GetData() + memory.GetSize());
    // The header block is compressed: rebuild it from a list naming a wide rectangle instead.
    CSequenceFrameInfoList list;
    // The first rectangle is 50 wide against a 5-wide image. The second fits the image exactly.
    auto* info = new CFrameInfo();
    info->right = 50;
    info->bottom = 3;
    list.Append(info);
    auto* inside = new CFrameInfo();
    inside->right = 5;
    inside->bottom = 3;
    list.Append(inside);
    CObjectFileStream text;
    ASSERT_TRUE(text.AttachMemoryStream(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead));
    list.WriteText(text);
    CFileStream file;
    ASSERT_TRUE(file.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead));
    const auto* textBuffer = static_cast<const CMemoryFileBuf*>(text.GetBuffer());
    ASSERT_TRUE(WriteCompressedBlock(file, textBuffer->GetData(), static_cast<uint32_t>(text.GetSize()), 9));
    // The image record of the original follows its own header block.
    CFileStream original;
    ASSERT_TRUE(original.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead));
    original.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    original.Seek(0);
    uint32_t raw = 0;
    // The header is read only to step past it; its buffer is freed at once. Tell then gives the
    // offset where the image record begins.
    std::free(ReadCompressedBlock(original, &raw));
    const int32_t imageStart = original.Tell();
    // The new header is followed by the original image record, giving a packed source whose only
    // difference is the rectangle list.
    file.Write(bytes.data() + imageStart, static_cast<uint32_t>(bytes.size()) - static_cast<uint32_t>(imageStart));
    file.Seek(0);
    CSequence read;
    // Reading still succeeds. The out-of-range rectangle becomes a null frame, while the fitting
    // one loads normally.
    ASSERT_TRUE(read.ReadPackedSource(file));
    ASSERT_EQ(read.GetFrameCount(), 2);
    EXPECT_EQ(read.GetFrame(0), nullptr);
    EXPECT_NE(read.GetFrame(1), nullptr);
}

TEST_F(SequenceFilesTest, MissingPropertiesAreCreatedWithTheDefaultsFolderAndAll) {
    CSequence sequence;
    sequence.SetFramesPerSecond(3.0f);
    // No Properties.txt exists yet, so one is created under "Resources/-Spinner". The earlier rate
    // of 3 is replaced by 15, and the written text includes "Quality".
    sequence.ReadOrCreateProperties("Resources", "Spinner");
    EXPECT_FLOAT_EQ(sequence.GetFramesPerSecond(), 15.0f);
    const std::string text = testenv::ReadFile(testenv::TestFolder() / "Resources/-Spinner/Properties.txt");
    EXPECT_NE(text.find("Quality"), std::string::npos);
    CSequence faster;
    // Starts from reset properties so that only the rate differs in the saved file.
    faster.ResetProperties();
    faster.SetFramesPerSecond(30.0f);
    ASSERT_TRUE(SaveObjectToFile(&faster, "Resources/-Spinner/Properties.txt", 0));
    CSequence again;
    again.ReadOrCreateProperties("Resources", "Spinner");
    // An existing Properties.txt is read rather than rebuilt, so the saved rate of 30 is kept.
    EXPECT_FLOAT_EQ(again.GetFramesPerSecond(), 30.0f);
}

TEST_F(SequenceFilesTest, ListFindsTheSourcesInTheCacheFolder) {
    SaveSample(90);
    // One packed source sits in Cache/Resources, so one sequence is listed, with all three of its
    // frames.
    ASSERT_EQ(FillSequenceList(), 1);
    CSequence* ball = GetSequenceList().GetSequenceByName("Ball");
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->GetFrameCount(), 3);
    CString path;
    EXPECT_TRUE(GetSequenceList().GetObjectPath(ball, &path));
    // The object path points at the properties file under Resources, not at the cache folder.
    EXPECT_STREQ(path.GetText(), "Resources/-Ball/Properties.txt");
    // The sequence list is shared across tests, so it is cleared before the next test runs.
    GetSequenceList().Clear();
}

}  // namespace
