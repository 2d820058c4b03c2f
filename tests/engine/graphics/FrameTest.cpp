/*
 * Tests CFrame as a pixel store and drawing surface: class registration, storage per depth, layout
 * and flag rules, and drawing in hotspot coordinates, where a point (x, y) is pixel (x - offset x,
 * y - offset y). Blits go through CRecordingCopyBlit, which copies same-depth pixels and appends
 * each call to one static list. Every blit test clears that list first, then checks the clipped
 * rectangles handed to the routine, in pixel coordinates. Later tests cover copies,
 * sub-rectangles, the palette held in the extension value, memory sizes and the drawing helpers.
 */
#include "engine/graphics/Frame.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/object/ClassDescriptor.h"
#include "engine/object/ClassRegistry.h"
#include "engine/object/PropertyList.h"
#include "tests/engine/graphics/FrameTestSupport.h"

namespace {

// An 8-bit frame whose pixel (x, y) is 1 + x + 16 * y.
void MakeNumbered(CFrame& frame, int w, int h) {
    // Frames built here are at most 8 x 8, so the largest value, 1 + 7 + 16 x 7 = 120, fits in a
    // byte, and 0 never occurs in the source, leaving 0 to mark target pixels a blit did not
    // touch.
    frame.Create(w, h, 8);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            *frame.PixelAddress(x, y) = static_cast<uint8_t>(1 + x + 16 * y);
        }
    }
}

}  // namespace

// CFrameInterface is registered as an abstract base sized like CObject, so it makes no instances;
// CFrame derives from it and carries a Palette property in its extension list.
TEST(FrameTest, ClassesAreRegistered) {
    CClassDescriptor* frameInterface = GetClassRegistry().FindClass("CFrameInterface");
    CClassDescriptor* frame = GetClassRegistry().FindClass("CFrame");
    CClassDescriptor* holder = GetClassRegistry().FindClass("CPaletteHolder");
    ASSERT_NE(frameInterface, nullptr);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(frameInterface->IsAbstract());
    EXPECT_EQ(frameInterface->CreateInstance(0, -1), nullptr);
    EXPECT_EQ(frame->GetParent(), frameInterface);
    EXPECT_EQ(frame->GetObjectSize(), sizeof(CFrame));
    EXPECT_EQ(frameInterface->GetObjectSize(), sizeof(CObject));
    EXPECT_NE(frame->GetExtensionList()->FindProperty("Palette"), nullptr);

    CObject* made = frame->CreateInstance(0, -1);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(frameInterface));
    // A new frame has no pixels yet, so its memory size is exactly the registered object size.
    EXPECT_EQ(made->GetMemorySize(), frame->GetObjectSize());
    delete made;
}

TEST(FrameTest, StorageForEachDepth) {
    for (int bits : {8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        CFrame frame;
        frame.SetOffset(3, 4);
        frame.Create(5, 3, bits);
        EXPECT_EQ(frame.GetBitsPerPixel(), bits);
        EXPECT_EQ(frame.GetBytesPerPixel(), bits / 8);
        EXPECT_EQ(frame.GetFlags(), FormatFlagsForBits(bits));
        EXPECT_EQ(frame.GetWidth(), 5);
        EXPECT_EQ(frame.GetHeight(), 3);
        // The log2 values round down: width 5 gives 2 and height 3 gives 1.
        EXPECT_EQ(frame.GetWidthLog2(), 2);
        EXPECT_EQ(frame.GetHeightLog2(), 1);
        EXPECT_EQ(frame.GetOffsetX(), 0);  // Create resets the hotspot
        // Pitch and row offsets count pixels, not bytes, so they are 5 and 5 x y at every depth; a
        // byte address is the pixel index times the bytes per pixel.
        EXPECT_EQ(frame.GetPitch(), 5);
        for (int y = 0; y < 3; ++y) {
            EXPECT_EQ(frame.GetRowOffsets()[y], 5 * y);
        }
        ASSERT_NE(frame.GetPixels(), nullptr);
        // Create zeroes all 5 x 3 x bytes-per-pixel bytes.
        for (int i = 0; i < 5 * 3 * bits / 8; ++i) {
            ASSERT_EQ(frame.GetPixels()[i], 0);
        }
        // Memory size is the object plus the pixel bytes, for example 60 more at 32 bits.
        EXPECT_EQ(frame.GetMemorySize(), sizeof(CFrame) + 5u * 3u * (bits / 8));
        // Plain storage sets no layered pointers.
        EXPECT_EQ(frame.GetLayer1Pixels(), nullptr);
        EXPECT_EQ(frame.GetLayer4RowOffsets(), nullptr);
    }
}

TEST(FrameTest, OneRowFramesStillHaveAPitch) {
    CFrame frame;
    frame.Create(7, 1, 16);
    // A single row still gets a pitch equal to its width, and height 1 gives log2 0.
    EXPECT_EQ(frame.GetPitch(), 7);
    EXPECT_EQ(frame.GetHeightLog2(), 0);
}

TEST(FrameTest, LayoutRefusesOtherDepthsAndSizes) {
    CFrame frame;
    frame.Create(4, 4, 8);
    // Depth 12 is refused with 0, and the refusal also frees the old pixels and clears the format
    // flags instead of keeping the 4 x 4 frame.
    EXPECT_EQ(frame.SetLayout(4, 4, 12), 0);
    EXPECT_EQ(frame.GetPixels(), nullptr);
    EXPECT_EQ(frame.GetFlags() & kFrameFormatMask, 0u);
    EXPECT_EQ(frame.GetBitsPerPixel(), 0);
    // A negative width and a width of 70000 are refused the same way.
    EXPECT_EQ(frame.SetLayout(-1, 4, 8), 0);
    EXPECT_EQ(frame.SetLayout(70000, 1, 8), 0);
    EXPECT_EQ(frame.GetPixels(), nullptr);
    // An empty size is accepted: no pixels are allocated, but the depth is still recorded.
    frame.Create(0, 0, 8);
    EXPECT_EQ(frame.GetPixels(), nullptr);
    EXPECT_EQ(frame.GetBitsPerPixel(), 8);
}

TEST(FrameTest, SameLayoutKeepsRawPixelsButNotRunLengthOnes) {
    CFrame frame;
    frame.Create(4, 4, 16);
    frame.GetPixels()[6] = 0x5A;
    // Asking again for the same plain layout returns 4 and keeps the pixels in place.
    EXPECT_EQ(frame.SetLayout(4, 4, 16), 4);
    EXPECT_EQ(frame.GetPixels()[6], 0x5A);

    frame.SetFlags(frame.GetFlags() | kFrameStorageLayered | kFrameRunLength);
    // With layered run-length storage flagged, the same layout gives fresh zeroed pixels and
    // clears the storage bits, while the run-length flag itself stays.
    EXPECT_EQ(frame.SetLayout(4, 4, 16), 4);
    EXPECT_EQ(frame.GetPixels()[6], 0);
    EXPECT_EQ(frame.GetFlags() & kFrameStorageBits, 0u);
    EXPECT_NE(frame.GetFlags() & kFrameRunLength, 0u);
}

TEST(FrameTest, FreeStorageKeepsTheOtherFlags) {
    CFrame frame;
    frame.Create(4, 4, 24);
    frame.CreateOwnPalette();
    frame.SetFlags(frame.GetFlags() | kFrameRunLength | kFrameStorageBanded);
    // FreeStorage clears the size, pixels, row table, storage bits and depth flag, but keeps the
    // run-length and own-palette flags.
    frame.FreeStorage();
    EXPECT_EQ(frame.GetFlags(), static_cast<uint32_t>(kFrameRunLength | kFrameOwnPalette));
    EXPECT_EQ(frame.GetWidth(), 0);
    EXPECT_EQ(frame.GetPixels(), nullptr);
    EXPECT_EQ(frame.GetRowOffsets(), nullptr);
    EXPECT_TRUE(frame.HasOwnPalette());
}

TEST(FrameTest, PixelFormatFlags) {
    CFrame frame;
    frame.SetFlags(kFrameOwnPalette | kFrameStorageLayered);
    // SetPixelFormat replaces only the format bits; the own-palette and layered flags survive.
    frame.SetPixelFormat(24);
    EXPECT_EQ(frame.GetFlags(), static_cast<uint32_t>(kFrameOwnPalette | kFrameStorageLayered | kFrame24Bit));
    EXPECT_EQ(frame.GetBitsPerPixel(), 24);
    // An unsupported depth leaves no format, so bits and bytes per pixel both read 0.
    frame.SetPixelFormat(9);
    EXPECT_EQ(frame.GetBitsPerPixel(), 0);
    EXPECT_EQ(frame.GetBytesPerPixel(), 0);
    for (int bits : {8, 16, 24, 32}) {
        EXPECT_EQ(BitsForFormatFlags(FormatFlagsForBits(bits)), bits);
    }
}

TEST(FrameTest, DrawingCoordinatesAreRelativeToTheHotspot) {
    CFrame frame;
    frame.Create(32, 16, 8);
    frame.SetOffset(-16, -8);
    CRect bounds;
    // Bounds are in hotspot coordinates: a 32 x 16 frame with offset (-16, -8) spans (-16, -8) to
    // (16, 8), so hotspot (0, 0) is pixel (16, 8).
    frame.GetBounds(&bounds);
    EXPECT_EQ(bounds, CRect(-16, -8, 16, 8));
    CColor color;
    color.SetIndexZeroValid();
    color.SetBlack();
    // With these color settings black is written as index 1, which the next lines read back at
    // pixel (16, 8).
    frame.SetPixelColor(0, 0, color);
    EXPECT_EQ(PixelAt(frame, 16, 8), 1);
    EXPECT_EQ(frame.GetPixelValue(0, 0), 1u);
    EXPECT_TRUE(frame.HitTest(0, 0));
    EXPECT_FALSE(frame.HitTest(1, 0));
    frame.SetPixelColor(16, 0, color);  // just outside
    // Hotspot x 16 maps to pixel 32, one past the last column, so nothing is written and reading
    // it gives 0.
    EXPECT_EQ(frame.GetPixelValue(16, 0), 0u);
    // MoveOffset adds to the offset, -16 + 2 and -8 + 1, so pixel (16, 8) now sits at hotspot (2,
    // 1).
    frame.MoveOffset(2, 1);
    EXPECT_EQ(frame.GetOffsetX(), -14);
    EXPECT_EQ(frame.GetOffsetY(), -7);
    EXPECT_EQ(frame.GetPixelValue(2, 1), 1u);
}

TEST(FrameTest, BlitClipsAtEveryEdge) {
    CRecordingCopyBlit type;
    CFrame source;
    MakeNumbered(source, 8, 8);
    source.SetOffset(-4, -4);
    CFrame target;
    target.Create(20, 10, 8);
    // Target offset (-10, -5) puts its hotspot bounds at (-10, -5, 10, 5); the source's offset
    // (-4, -4) gives it (-4, -4, 4, 4).
    target.SetOffset(-10, -5);

    struct Case {
        CRect destination;  // target hotspot coordinates, source bounds (-4, -4, 4, 4)
        CRect expectedSource;
        CRect expectedDestination;  // target pixel coordinates
    };
    // First case: destination (-12, -2, -4, 6) loses 2 columns on the left and 1 row at the bottom
    // to the target, leaving (-10, -2, -4, 5); the source shrinks to match, (-2, -4, 4, 3), which
    // is pixels (2, 0, 8, 7), drawn at target pixels (0, 3, 6, 10).
    const Case cases[] = {
        {{-12, -2, -4, 6}, {2, 0, 8, 7}, {0, 3, 6, 10}},  // left and bottom
        {{4, -7, 12, 1}, {0, 2, 6, 8}, {14, 0, 20, 6}},   // right and top
        {{-2, -2, 6, 6}, {0, 0, 8, 7}, {8, 3, 16, 10}},   // bottom only
        {{-14, -9, 14, 9}, {4, 4, 8, 8}, {0, 0, 4, 4}},   // past the target on all sides, and past the source
    };
    for (const Case& c : cases) {
        CRecordingCopyBlit::Calls().clear();
        CRect sourceRect(-4, -4, 4, 4);
        CRect destination = c.destination;
        // Only the last case is not 8 wide; its source rect (-4, -4, 24, 14) matches the 28 x 18
        // destination and overhangs the source, so the target cuts it to (0, 0, 20, 10), then the
        // source bounds cut it to (0, 0, 4, 4), pixels (4, 4, 8, 8), drawn at target pixels (0, 0,
        // 4, 4).
        if (c.destination.Width() != 8) {
            sourceRect = CRect(-4, -4, 24, 14);
        }
        EXPECT_TRUE(target.Blit(&source, sourceRect, destination, &type));
        ASSERT_EQ(CRecordingCopyBlit::Calls().size(), 1u);
        const RecordedBlit& call = CRecordingCopyBlit::Calls()[0];
        EXPECT_EQ(call.sourceRect, c.expectedSource);
        EXPECT_EQ(call.destinationRect, c.expectedDestination);
        // The routine copies without scaling, so clipping must leave both rectangles the same
        // size.
        EXPECT_EQ(call.sourceRect.Width(), call.destinationRect.Width());
        EXPECT_EQ(call.sourceRect.Height(), call.destinationRect.Height());
    }

    // Each misses the target bounds (-10, -5, 10, 5); the second starts at x = 10 and the last at
    // y = 5, the exclusive right and bottom edges, so touching an edge counts as outside and no
    // routine runs.
    const CRect outside[] = {{-30, 0, -22, 8}, {10, 0, 18, 8}, {0, -20, 8, -12}, {0, 5, 8, 13}};
    for (const CRect& r : outside) {
        CRecordingCopyBlit::Calls().clear();
        EXPECT_FALSE(target.Blit(&source, CRect(-4, -4, 4, 4), r, &type));
        EXPECT_TRUE(CRecordingCopyBlit::Calls().empty());
    }
}

TEST(FrameTest, BlitAtPlacesTheSourceHotspot) {
    CRecordingCopyBlit type;
    CFrame source;
    MakeNumbered(source, 8, 4);
    source.SetOffset(-16, -16);  // hotspot (16, 16), outside the pixels
    CFrame target;
    target.Create(200, 100, 8);
    CRecordingCopyBlit::Calls().clear();
    // With a zero target offset, drawing at (100, 50) puts the source hotspot there, so source
    // pixel (0, 0) lands at (100 - 16, 50 - 16) = (84, 34) and the 8 x 4 picture covers (84, 34,
    // 92, 38).
    ASSERT_TRUE(target.BlitAt(&source, 100, 50, &type));
    ASSERT_EQ(CRecordingCopyBlit::Calls().size(), 1u);
    EXPECT_EQ(CRecordingCopyBlit::Calls()[0].destinationRect, CRect(84, 34, 92, 38));
    EXPECT_EQ(PixelAt(target, 84, 34), 1);
    // Pixel (91, 37) holds the last source pixel (7, 3), value 1 + 7 + 48; one column further is
    // untouched.
    EXPECT_EQ(PixelAt(target, 91, 37), 1 + 7 + 48);
    EXPECT_EQ(PixelAt(target, 92, 37), 0);

    // A target with its own hotspot: (0, 0) is its pixel (10, 20).
    CFrame offsetTarget;
    offsetTarget.Create(40, 40, 8);
    offsetTarget.SetOffset(-10, -20);
    source.SetOffset(0, 0);
    // Drawing at (-12, 3) puts source pixel (0, 0) at target pixel (-2, 23), two columns off the
    // left edge, so target column 0 holds source column 2, value 3, and (5, 26) holds source (7,
    // 3).
    ASSERT_TRUE(offsetTarget.BlitAt(&source, -12, 3, &type));
    EXPECT_EQ(PixelAt(offsetTarget, 0, 23), 3);
    EXPECT_EQ(PixelAt(offsetTarget, 5, 26), 8 + 48);
}

TEST(FrameTest, BlitsWithoutPixelsOrRoutinesDrawNothing) {
    CRecordingCopyBlit type;
    CFrame empty;
    CFrame source;
    MakeNumbered(source, 4, 4);
    CRecordingCopyBlit::Calls().clear();
    // A target without pixels draws nothing; neither does a source without pixels nor a null
    // source, and none of them reach the routine.
    EXPECT_FALSE(empty.BlitAt(&source, 0, 0, &type));
    CFrame target;
    target.Create(8, 8, 8);
    EXPECT_FALSE(target.BlitAt(&empty, 0, 0, &type));
    EXPECT_FALSE(target.BlitAt(nullptr, 0, 0, &type));
    EXPECT_TRUE(CRecordingCopyBlit::Calls().empty());

    CFrame deep;
    deep.Create(4, 4, 16);
    EXPECT_TRUE(target.BlitAt(&deep, 0, 0, &type));  // drawn, but no routine for 16 to 8
    EXPECT_TRUE(CRecordingCopyBlit::Calls().empty());
}

TEST(FrameTest, BlitKeepsTheSourceRectangleOnTheSource) {
    CRecordingCopyBlit type;
    CFrame source;
    MakeNumbered(source, 4, 4);
    CFrame target;
    target.Create(16, 16, 8);
    CRecordingCopyBlit::Calls().clear();
    // The source rect overhangs the 4 x 4 source by 2 columns on each side; cutting it to (0, 0,
    // 4, 4) moves the destination in by the same 2 columns, to (2, 0, 6, 4).
    ASSERT_TRUE(target.Blit(&source, CRect(-2, 0, 6, 4), CRect(0, 0, 8, 4), &type));
    ASSERT_EQ(CRecordingCopyBlit::Calls().size(), 1u);
    EXPECT_EQ(CRecordingCopyBlit::Calls()[0].sourceRect, CRect(0, 0, 4, 4));
    EXPECT_EQ(CRecordingCopyBlit::Calls()[0].destinationRect, CRect(2, 0, 6, 4));
}

TEST(FrameTest, CopiesTakePixelsOffsetsAndPalette) {
    CFrame source;
    MakeNumbered(source, 6, 5);
    source.SetOffset(-3, -2);
    source.CreateOwnPalette();
    source.GetPalette()->SetEntry(9, 10, 20, 30);

    CFrame copy;
    // CopyFrom takes the size, offset, pixels and own palette.
    copy.CopyFrom(&source);
    EXPECT_EQ(copy.GetWidth(), 6);
    EXPECT_EQ(copy.GetHeight(), 5);
    EXPECT_EQ(copy.GetOffsetX(), -3);
    EXPECT_EQ(copy.GetOffsetY(), -2);
    // 30 bytes is the whole 6 x 5 8-bit picture.
    EXPECT_EQ(std::memcmp(copy.GetPixels(), source.GetPixels(), 30), 0);
    EXPECT_TRUE(copy.HasOwnPalette());
    EXPECT_FALSE(copy.GetPalette()->Differs(*source.GetPalette()));

    CFrame plain;
    MakeNumbered(plain, 2, 2);
    CFrame plainCopy;
    plainCopy.CopyFrom(&plain);
    EXPECT_FALSE(plainCopy.HasOwnPalette());
    // A frame reused for a copy keeps nothing of its old palette.
    copy.CopyFrom(&plain);
    EXPECT_FALSE(copy.HasOwnPalette());
    // Copying a palette-less frame leaves no palette data behind.
    EXPECT_FALSE(copy.GetPalette()->HasData());
}

TEST(FrameTest, CreateFromRectReadsOnlyTheSource) {
    CFrame source;
    MakeNumbered(source, 4, 4);
    source.SetOffset(-2, -2);
    CFrame part;
    // With offset (-2, -2), hotspot rect (-1, -1, 1, 1) is source pixels (1, 1) to (3, 3); the
    // part gets a zero offset, and its pixel (0, 0) is source (1, 1), value 1 + 1 + 16.
    part.CreateFromRect(&source, CRect(-1, -1, 1, 1));
    EXPECT_EQ(part.GetWidth(), 2);
    EXPECT_EQ(part.GetOffsetX(), 0);
    EXPECT_EQ(PixelAt(part, 0, 0), 1 + 1 + 16);
    EXPECT_EQ(PixelAt(part, 1, 1), 1 + 2 + 32);

    CFrame wide;
    // This rect reaches 2 columns past each side of source row y = 2: columns outside the source
    // stay 0, part column 2 is source column 0, value 1 + 32, and part column 5 is source column
    // 3, value 4 + 32.
    wide.CreateFromRect(&source, CRect(-4, 0, 4, 1));
    ASSERT_EQ(wide.GetWidth(), 8);
    EXPECT_EQ(PixelAt(wide, 0, 0), 0);
    EXPECT_EQ(PixelAt(wide, 2, 0), 1 + 32);
    EXPECT_EQ(PixelAt(wide, 5, 0), 4 + 32);
    EXPECT_EQ(PixelAt(wide, 6, 0), 0);
}

TEST(FrameTest, PaletteLivesInTheExtensionValue) {
    CFrame frame;
    EXPECT_FALSE(frame.HasPaletteValue());
    // GetPalette creates the palette value on first use and returns the same one afterwards,
    // without marking it as the frame's own.
    CPalette* palette = frame.GetPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_TRUE(frame.HasPaletteValue());
    EXPECT_FALSE(frame.HasOwnPalette());  // getting it never sets the flag
    EXPECT_EQ(frame.GetPalette(), palette);

    CPalette empty;
    // Setting an empty palette does not mark it own; setting one with a kind does.
    frame.SetPalette(empty);
    EXPECT_FALSE(frame.HasOwnPalette());
    CPalette grey;
    grey.SetKind(kPaletteRgb);
    frame.SetPalette(grey);
    EXPECT_TRUE(frame.HasOwnPalette());
    // DropPalette removes the value and clears the own flag together.
    frame.DropPalette();
    EXPECT_FALSE(frame.HasPaletteValue());
    EXPECT_FALSE(frame.HasOwnPalette());

    frame.CreateOwnPalette();
    EXPECT_EQ(frame.GetPalette()->GetKind(), kPaletteRgb);
    // Clone carries the palette contents over.
    CObject* clone = frame.Clone();
    ASSERT_NE(clone, nullptr);
    CFrame* cloned = static_cast<CFrame*>(clone);
    EXPECT_FALSE(cloned->GetPalette()->Differs(*frame.GetPalette()));
    delete clone;
}

TEST(FrameTest, MemorySizeOfRunLengthFramesCountsTheirBlocks) {
    CFrame frame;
    // Run-length storage is set up by hand: each block holds its own length in its first four
    // bytes, and the expected memory size adds those lengths, 40 and 24, to the object size and 12
    // more bytes.
    frame.SetSize(4, 3);
    frame.SetFlags(kFrame16Bit | kFrameStorageLayered | kFrameRunLength);
    for (int layer : {0, 4}) {
        const uint32_t length = layer == 0 ? 40 : 24;
        uint8_t* block = CFrame::AllocateBlock(length);
        std::memcpy(block, &length, 4);
        frame.SetBlock(layer, block, CFrame::AllocateRowTable(3));
    }
    EXPECT_EQ(frame.GetMemorySize(), sizeof(CFrame) + 40 + 24 + 4 * 3);
}

TEST(FrameTest, HelpersDrawThroughTheVirtualOperations) {
    CFrame frame;
    frame.Create(4, 4, 8);
    CColor color;
    color.SetBlack();
    // Rectangles end before their right and bottom edges: outline (0, 0, 1, 1) touches only pixel
    // (0, 0), and FillBox (1, 1, 3, 3) reaches (2, 2) but not (3, 3).
    frame.DrawRectOutline(CRect(0, 0, 1, 1), color);
    EXPECT_EQ(PixelAt(frame, 0, 0), 1);
    EXPECT_EQ(PixelAt(frame, 1, 0), 0);
    frame.FillBox(1, 1, 3, 3, color);
    EXPECT_EQ(PixelAt(frame, 2, 2), 1);
    EXPECT_EQ(PixelAt(frame, 3, 3), 0);
    uint8_t table[256];
    for (int i = 0; i < 256; ++i) {
        table[i] = static_cast<uint8_t>(i + 1);
    }
    // The table maps each index to the next, so the still-0 pixel (3, 3) becomes 1.
    frame.RemapBox(0, 0, 4, 4, table);
    EXPECT_EQ(PixelAt(frame, 3, 3), 1);
    frame.RemapBox(2, 2, 1, 4, table);  // reversed: nothing
    EXPECT_EQ(PixelAt(frame, 3, 3), 1);
    // A line from (0, 0) to (3, 1) passes through (2, 1).
    frame.DrawLine(0, 0, 3, 1, color);
    EXPECT_EQ(PixelAt(frame, 2, 1), 1);
}
