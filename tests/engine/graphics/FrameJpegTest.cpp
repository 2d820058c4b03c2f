/*
 * Round-trips frames through JPEG in memory streams. A 32-bit picture is saved and loaded back as
 * 24 bits; its size stays, its colours come back close, and the load resets the offset and
 * replaces the target frame's old size and depth. The loaded frame then saves again from its own
 * 24-bit pixels. A failed load leaves the frame as it was, and saving a frame with no pixels
 * fails.
 */
#include <gtest/gtest.h>
#include <memory>

#include <cstdlib>
#include <memory>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "engine/graphics/Frame.h"

namespace {

// The ASSERT ends only this helper, so a failed attach lets the calling test go on.
void OpenMemory(CFileStream& stream) {
    ASSERT_TRUE(stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite));
}

}  // namespace

TEST(FrameJpegTest, SavedFramesLoadBackAsTwentyFourBits) {
    // A 32-bit frame, red left and blue right, is saved through a 24-bit copy.
    CFrame wide;
    wide.Create(16, 8, 32);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = wide.PixelAddress(x, y);
            // Byte 2 is red and byte 0 is blue: the left 8 columns are red and the right 8 are
            // blue, all opaque.
            p[x < 8 ? 2 : 0] = 255;
            p[3] = 255;
        }
    }
    // These offsets are not expected back: the load below reads offset 0.
    wide.SetOffset(-3, -4);
    CFileStream stream;
    OpenMemory(stream);
    ASSERT_TRUE(wide.SaveJPEG(stream, 95));
    ASSERT_TRUE(stream.Seek(0));

    CFrame frame;
    // A 2 x 2, 8-bit frame at offset (5, 5), so the checks show that the load replaces all three.
    frame.Create(2, 2, 8);
    frame.SetOffset(5, 5);
    ASSERT_TRUE(frame.LoadJPEG(stream));
    EXPECT_EQ(frame.GetBitsPerPixel(), 24);
    EXPECT_EQ(frame.GetWidth(), 16);
    EXPECT_EQ(frame.GetHeight(), 8);
    EXPECT_EQ(frame.GetPitch(), 16);
    EXPECT_EQ(frame.GetOffsetX(), 0);
    const uint8_t* red = frame.PixelAddress(1, 4);
    EXPECT_GT(red[2], 230);
    EXPECT_LT(red[0], 30);
    const uint8_t* blue = frame.PixelAddress(14, 4);
    EXPECT_GT(blue[0], 230);
    EXPECT_LT(blue[2], 30);

    // The loaded 24-bit frame is saved from its own pixels and gives the same picture.
    CFileStream again;
    OpenMemory(again);
    ASSERT_TRUE(frame.SaveJPEG(again, 95));
    ASSERT_TRUE(again.Seek(0));
    CFrame second;
    ASSERT_TRUE(second.LoadJPEG(again));
    // The second save and load keeps red within 8 of the first load.
    EXPECT_LE(std::abs(int{second.PixelAddress(1, 4)[2]} - int{red[2]}), 8);
}

TEST(FrameJpegTest, FailuresLeaveTheFrameAlone) {
    CFrame frame;
    frame.Create(3, 3, 8);
    CFileStream stream;
    OpenMemory(stream);
    // 13 bytes that do not start a JPEG, so the load fails before the 3 x 3, 8-bit frame is
    // changed.
    stream.Write("not a picture", 13);
    ASSERT_TRUE(stream.Seek(0));
    EXPECT_FALSE(frame.LoadJPEG(stream));
    EXPECT_EQ(frame.GetWidth(), 3);
    EXPECT_EQ(frame.GetBitsPerPixel(), 8);

    CFrame empty;
    CFileStream out;
    OpenMemory(out);
    // A frame never created has nothing to save.
    EXPECT_FALSE(empty.SaveJPEG(out, 80));
}
