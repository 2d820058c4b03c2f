// The dirty-region frame: marking tiles, merging runs, restoring from a background (clipped to the
// frame), copying only what changed, the per-buffer grids against the screen's real flip chain,
// and the tracking modes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/blit/BlitType.h"
#include "engine/graphics/DirtyRectFrame.h"
#include "engine/graphics/ScreenFrame.h"
#include "platform/Display.h"

namespace {

// A dirty tile's column and row, with its bounds relative to that tile's own top-left corner.
struct TileBounds {
    int column;
    int row;
    CRect bounds;
};

CRect BoundsOf(const CDirtyTile& tile) { return CRect(tile.left, tile.top, tile.right, tile.bottom); }

// Walks row by row, then column by column, so the tests index the result in that order.
std::vector<TileBounds> DirtyTiles(const CDirtyTileGrid& grid) {
    std::vector<TileBounds> dirty;
    for (int row = 0; row < grid.GetRows(); ++row) {
        for (int column = 0; column < grid.GetColumns(); ++column) {
            if (grid.IsTileDirty(column, row)) {
                dirty.push_back({column, row, BoundsOf(*grid.GetTile(column, row))});
            }
        }
    }
    return dirty;
}

std::vector<CRect> Runs(const CDirtyTileGrid& grid) {
    std::vector<CRect> runs;
    // Collects runs in the order ForEachRun reports them.
    grid.ForEachRun([&](const CRect& run) { runs.push_back(run); });
    return runs;
}

// A target that records what is blitted onto it and reads pixel (0, 0) as black until something
// was written there.
class CRecordingTarget : public CFrame {
public:
    // A 640 x 480, 16-bit target. Blit records the destination rectangle and then does the real
    // blit, so the pixels still change.
    CRecordingTarget() { Create(640, 480, 16); }
    bool Blit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect, CBlitType* type) override {
        blits.push_back(destRect);
        return CFrame::Blit(source, sourceRect, destRect, type);
    }
    std::vector<CRect> blits;
};

uint16_t Pixel(const CFrame& frame, int x, int y) {
    uint16_t v = 0;
    // memcpy reads the two bytes without relying on the pixel address being aligned.
    std::memcpy(&v, frame.PixelAddress(x, y), 2);
    return v;
}

const CColor kWhite(255, 255, 255, 255);

TEST(DirtyTileGrid, MarkingKeepsEachTilesBounds) {
    CDirtyTileGrid grid;
    grid.SetSize(640, 480);
    // 640 x 480 divides into 32-pixel tiles: 20 columns and 15 rows.
    EXPECT_EQ(grid.GetColumns(), 20);
    EXPECT_EQ(grid.GetRows(), 15);
    EXPECT_TRUE(DirtyTiles(grid).empty());
    grid.MarkRect(CRect(10, 10, 11, 11));
    grid.MarkRect(CRect(40, 5, 45, 8));
    std::vector<TileBounds> dirty = DirtyTiles(grid);
    ASSERT_EQ(dirty.size(), 2u);
    EXPECT_EQ(dirty[0].bounds, CRect(10, 10, 11, 11));
    EXPECT_EQ(dirty[1].column, 1);
    // x 40 to 45 falls in column 1, which starts at 32, so the bounds are 8 to 13.
    EXPECT_EQ(dirty[1].bounds, CRect(8, 5, 13, 8));
    // A dirty tile grows to take in a new rectangle.
    grid.MarkPoint(2, 30);
    // A point covers one pixel, so (2, 30) widens tile (0, 0) to left 2 and bottom 31.
    EXPECT_EQ(BoundsOf(*grid.GetTile(0, 0)), CRect(2, 10, 11, 31));
    // Tiles outside the grid read as clean, and asking for one gives null.
    EXPECT_FALSE(grid.IsTileDirty(-1, 0));
    EXPECT_EQ(grid.GetTile(20, 0), nullptr);
    grid.ClearAll();
    EXPECT_TRUE(DirtyTiles(grid).empty());
    // ClearAll drops only the dirty flags.
    EXPECT_EQ(BoundsOf(*grid.GetTile(0, 0)), CRect(2, 10, 11, 31));  // bounds are kept
}

TEST(DirtyTileGrid, TheGridAreaReachesPastThePixels) {
    CDirtyTileGrid grid;
    grid.SetSize(100, 50);
    // Columns and rows round up: ceil(100 / 32) = 4 and ceil(50 / 32) = 2, so the grid covers 128
    // x 64.
    EXPECT_EQ(grid.GetColumns(), 4);
    EXPECT_EQ(grid.GetRows(), 2);
    grid.MarkRect(CRect(90, 40, 200, 200));
    std::vector<TileBounds> dirty = DirtyTiles(grid);
    ASSERT_EQ(dirty.size(), 2u);
    EXPECT_EQ(dirty[0].column, 2);
    EXPECT_EQ(dirty[0].row, 1);
    // Column 2 starts at 64, so x 90 becomes 26. Row 1 starts at 32, so y 40 becomes 8. The bottom
    // stops at the grid's 64, not the frame's 50.
    EXPECT_EQ(dirty[0].bounds, CRect(26, 8, 32, 32));
    EXPECT_EQ(dirty[1].column, 3);
    EXPECT_EQ(dirty[1].bounds, CRect(0, 8, 32, 32));
    // One mark ends at x = 0 and the other starts at the grid's right edge (128), so neither adds
    // a tile.
    grid.MarkRect(CRect(-50, -50, 0, 10));
    grid.MarkRect(CRect(128, 0, 300, 10));
    EXPECT_EQ(DirtyTiles(grid).size(), 2u);
}

TEST(DirtyTileGrid, RunsMergeFullWidthTilesWithTheSameRows) {
    struct Case {
        std::vector<CRect> marks;
        std::vector<CRect> runs;
    };
    // A 128 x 64 grid has 4 x 2 tiles. Neighbouring tiles join into one run only when the left
    // tile reaches its right edge, the next starts at its left edge, and both share top and
    // bottom. Tiles with different tops stay apart, and a mark across two tile rows gives a run
    // for each row.
    const Case cases[] = {
        {{CRect(0, 0, 64, 10)}, {CRect(0, 0, 64, 10)}},
        {{CRect(0, 0, 32, 10), CRect(32, 2, 64, 10)}, {CRect(0, 0, 32, 10), CRect(32, 2, 64, 10)}},
        {{CRect(5, 0, 100, 10)}, {CRect(5, 0, 100, 10)}},
        {{CRect(0, 0, 20, 10), CRect(40, 0, 64, 10)}, {CRect(0, 0, 20, 10), CRect(40, 0, 64, 10)}},
        // The second tile's bounds grow to cover both marks, so the run is whole.
        {{CRect(0, 0, 40, 10), CRect(60, 0, 64, 10)}, {CRect(0, 0, 64, 10)}},
        {{CRect(0, 0, 64, 40)}, {CRect(0, 0, 64, 32), CRect(0, 32, 64, 40)}},
    };
    for (const Case& c : cases) {
        CDirtyTileGrid grid;
        grid.SetSize(128, 64);
        for (const CRect& mark : c.marks) {
            grid.MarkRect(mark);
        }
        EXPECT_EQ(Runs(grid), c.runs);
    }
    // Merging and copying grids.
    CDirtyTileGrid a;
    a.SetSize(64, 32);
    a.MarkRect(CRect(1, 1, 2, 2));
    CDirtyTileGrid b;
    b.SetSize(64, 32);
    b.MarkRect(CRect(5, 5, 40, 6));
    // Tile bounds are joined: (1, 1, 2, 2) with (5, 5, 32, 6) gives (1, 1, 32, 6). Column 1 adds
    // (32, 5, 40, 6), a separate run because its top differs.
    a.MergeFrom(b);
    EXPECT_EQ(Runs(a), (std::vector<CRect>{CRect(1, 1, 32, 6), CRect(32, 5, 40, 6)}));
    // CopyFrom replaces a's marks instead of joining them.
    a.CopyFrom(b);
    EXPECT_EQ(Runs(a), Runs(b));
}

TEST(DirtyRectFrame, DrawingCallsMarkWhatTheyTouch) {
    CDirtyRectFrame frame;
    // 256 x 128 makes 8 x 4 tiles.
    frame.Create(256, 128, 16);
    frame.SetBufferCount(2);
    frame.FillRect(CRect(10, 10, 20, 20), kWhite);
    frame.SetPixelColor(100, 5, kWhite);
    frame.DrawLine(50, 70, 40, 60, kWhite);
    frame.DrawAntiAliasedLine(200.5f, 20.5f, 230.2f, 20.7f, kWhite);
    const CDirtyTileGrid& drawn = frame.GetDrawnGrid(0);
    EXPECT_EQ(BoundsOf(*drawn.GetTile(0, 0)), CRect(10, 10, 20, 20));
    // Pixel (100, 5) is in column 3 (from 96), so its bounds are (4, 5, 5, 6).
    EXPECT_EQ(BoundsOf(*drawn.GetTile(3, 0)), CRect(4, 5, 5, 6));
    // The line runs from (40, 60) to (50, 70) with both end points included. Column 1 gives x 8 to
    // 19; row 1 keeps y 60 to 64 as 28 to 32, and row 2 keeps 64 to 71 as 0 to 7.
    EXPECT_EQ(BoundsOf(*drawn.GetTile(1, 1)), CRect(8, 28, 19, 32));
    EXPECT_EQ(BoundsOf(*drawn.GetTile(1, 2)), CRect(8, 0, 19, 7));
    // Anti-aliased: (n(200.5) - 1, n(20.5) - 1, n(231.2) + 1, n(21.7) + 1) = (199, 19, 232, 23).
    EXPECT_EQ(BoundsOf(*drawn.GetTile(6, 0)), CRect(7, 19, 32, 23));
    EXPECT_EQ(BoundsOf(*drawn.GetTile(7, 0)), CRect(0, 19, 8, 23));
    // The six tiles are (0, 0), (3, 0), (1, 1), (1, 2), (6, 0) and (7, 0).
    EXPECT_EQ(DirtyTiles(drawn).size(), 6u);
    EXPECT_EQ(DirtyTiles(frame.GetAccumulatedGrid()).size(), 6u);
    // Only the current buffer's grid is marked by drawing; MarkDirty marks every buffer's.
    EXPECT_TRUE(DirtyTiles(frame.GetDrawnGrid(1)).empty());
    frame.MarkDirty(CRect(0, 100, 1, 101));
    EXPECT_TRUE(frame.GetDrawnGrid(1).IsTileDirty(0, 3));
    frame.Fill(kWhite);
    // Fill marks all 32 tiles of buffer 0, while buffer 1 still has only the MarkDirty tile.
    EXPECT_EQ(DirtyTiles(frame.GetDrawnGrid(0)).size(), 32u);
    EXPECT_EQ(DirtyTiles(frame.GetDrawnGrid(1)).size(), 1u);
}

TEST(DirtyRectFrame, ClearRestoresOnlyTheAccumulatedRunsFromTheBackground) {
    CFrame background;
    background.Create(128, 64, 16);
    background.FillWithByte(0x11);
    CDirtyRectFrame frame;
    frame.Create(128, 64, 16);
    frame.SetBackground(&background);
    frame.Clear();  // everything was dirty: the whole frame is the background now
    EXPECT_EQ(Pixel(frame, 127, 63), 0x1111);
    EXPECT_TRUE(DirtyTiles(frame.GetAccumulatedGrid()).empty());

    // FillWithByte does not mark, so only the marked run (3, 4) to (40, 6) comes back from the
    // background, and the pixels just outside it keep 0x22.
    frame.FillWithByte(0x22);  // drawn without marking
    frame.MarkDirty(CRect(3, 4, 40, 6));
    frame.Clear();
    EXPECT_EQ(Pixel(frame, 3, 4), 0x1111);
    EXPECT_EQ(Pixel(frame, 39, 5), 0x1111);
    EXPECT_EQ(Pixel(frame, 2, 4), 0x2222);
    EXPECT_EQ(Pixel(frame, 40, 5), 0x2222);
    EXPECT_EQ(Pixel(frame, 3, 6), 0x2222);

    // Without a background: the clear colour, or zero when its alpha is 0.
    frame.SetBackground(nullptr);
    frame.SetClearColor(255, 255, 255, 255);
    frame.Clear();
    EXPECT_EQ(Pixel(frame, 100, 60), 0xFFFF);
    frame.FillRect(CRect(0, 0, 2, 2), CColor(0, 0, 255, 255));
    frame.SetClearColor(255, 255, 255, 0);
    // Only the dirty 2 x 2 fill is cleared, to zero, while (2, 2) keeps the white from the
    // previous clear.
    frame.Clear();
    EXPECT_EQ(Pixel(frame, 1, 1), 0);
    EXPECT_EQ(Pixel(frame, 2, 2), 0xFFFF);
}

TEST(DirtyRectFrame, TheFirstRestoreAt800x600StaysInsideTheFrame) {
    // 600 rows make 19 tile rows: the grid reaches row 608, the frames only 600.
    CFrame background;
    background.Create(800, 600, 16);
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            // The value changes with both x and y, so a row or column copied to the wrong place
            // shows in the compare.
            const auto v = static_cast<uint16_t>(x * 31 + y);
            std::memcpy(background.PixelAddress(x, y), &v, 2);
        }
    }
    CDirtyRectFrame frame;
    frame.Create(800, 600, 16);
    frame.SetBufferCount(3);
    frame.SetBackground(&background);
    EXPECT_EQ(frame.GetAccumulatedGrid().GetRows(), 19);
    frame.Clear();
    // The whole 800 x 600 frame must match the background after the first restore.
    EXPECT_EQ(std::memcmp(frame.GetPixels(), background.GetPixels(), 800u * 600u * 2u), 0);
    // A background smaller than the frame is read only where it has pixels.
    CFrame small;
    small.Create(100, 50, 16);
    small.FillWithByte(0x33);
    frame.SetBackground(&small);
    frame.Clear();
    EXPECT_EQ(Pixel(frame, 99, 49), 0x3333);
    // Pixel (100, 49) lies outside the small background, so it keeps what the previous background
    // put there.
    EXPECT_EQ(Pixel(frame, 100, 49), Pixel(background, 100, 49));
}

TEST(DirtyRectFrame, OnlyWhatChangedIsCopiedPerBuffer) {
    CDirtyRectFrame frame;
    frame.Create(640, 480, 16);
    frame.SetBufferCount(2);
    // After Clear every tile counts as changed for the first copy.
    frame.Clear();
    CRecordingTarget target;
    // The target reads black at (0, 0): the whole frame goes.
    frame.CopyDirtyToScreen(&target, &GetDefaultBlit());
    EXPECT_EQ(target.blits.size(), 15u);  // one run per tile row
    // Full-width runs, one per 32-row tile row.
    EXPECT_EQ(target.blits.front(), CRect(0, 0, 640, 32));
    frame.NextBuffer();
    CRecordingTarget other;
    // A non-black (0, 0) tells the copy this target was not wiped.
    other.SetPixelColor(0, 0, CColor(8, 8, 8, 255));
    frame.CopyDirtyToScreen(&other, &GetDefaultBlit());  // SetBufferCount left every grid clean
    EXPECT_TRUE(other.blits.empty());
    frame.NextBuffer();
    // With two buffers, two NextBuffer calls wrap back to buffer 0.
    EXPECT_EQ(frame.GetCurrentBuffer(), 0);

    // A small drawing goes to this buffer, then again to the next one (which has not had it), and
    // then no more.
    frame.Clear();
    frame.FillRect(CRect(100, 100, 110, 105), kWhite);
    target.blits.clear();
    frame.CopyDirtyToScreen(&target, &GetDefaultBlit());
    EXPECT_EQ(target.blits,
              (std::vector<CRect>{CRect(0, 0, 640, 32), CRect(0, 32, 640, 64), CRect(0, 64, 640, 96),
                                  CRect(0, 96, 640, 128), CRect(0, 128, 640, 160), CRect(0, 160, 640, 192),
                                  CRect(0, 192, 640, 224), CRect(0, 224, 640, 256), CRect(0, 256, 640, 288),
                                  CRect(0, 288, 640, 320), CRect(0, 320, 640, 352), CRect(0, 352, 640, 384),
                                  CRect(0, 384, 640, 416), CRect(0, 416, 640, 448), CRect(0, 448, 640, 480)}))
        << "the previous copy to this buffer was the whole frame";
    frame.NextBuffer();
    frame.Clear();
    frame.FillRect(CRect(300, 40, 301, 41), kWhite);
    other.blits.clear();
    frame.CopyDirtyToScreen(&other, &GetDefaultBlit());
    frame.NextBuffer();
    frame.Clear();
    target.blits.clear();
    frame.CopyDirtyToScreen(&target, &GetDefaultBlit());
    // This buffer last received the box at (100, 100); it is copied once more to take it away.
    EXPECT_EQ(target.blits, (std::vector<CRect>{CRect(100, 100, 110, 105)}));
    // The copy leaves its marker colour at (0, 0), which is why later copies to this target send
    // only what changed.
    EXPECT_EQ(target.GetPixelValue(0, 0), CColor(8, 8, 8, 255).Get565());
    frame.NextBuffer();
    frame.Clear();
    other.blits.clear();
    frame.CopyDirtyToScreen(&other, &GetDefaultBlit());
    // Buffer 1 now gets the pixel at (300, 40) a second time.
    EXPECT_EQ(other.blits, (std::vector<CRect>{CRect(300, 40, 301, 41)}));
    frame.NextBuffer();
    frame.Clear();
    target.blits.clear();
    frame.CopyDirtyToScreen(&target, &GetDefaultBlit());
    // Every buffer has already had both changes, so nothing is left to copy.
    EXPECT_TRUE(target.blits.empty());

    // A wiped surface (black at (0, 0)) gets the whole frame again.
    target.SetPixelColor(0, 0, CColor(0, 0, 0, 255));
    frame.CopyDirtyToScreen(&target, &GetDefaultBlit());
    // Black at (0, 0) makes the copy send all 15 rows again.
    EXPECT_EQ(target.blits.size(), 15u);
}

TEST(DirtyRectFrame, TrackingModesDecideWhatABlitMarksAndDraws) {
    CFrame sprite;
    sprite.Create(40, 40, 16);
    sprite.FillWithByte(0xFF);
    CDirtyRectFrame frame;
    frame.Create(128, 128, 16);
    frame.SetBufferCount(1);
    frame.Clear();
    CRecordingTarget target;
    target.SetPixelColor(0, 0, CColor(8, 8, 8, 255));
    frame.CopyDirtyToScreen(&target, &GetDefaultBlit());
    frame.CopyDirtyToScreen(&target, &GetDefaultBlit());  // the previous grid is now clean
    target.blits.clear();

    frame.SetTrackingMode(CDirtyRectFrame::kDrawWithoutMarking);
    frame.BlitAt(&sprite, 10, 10, nullptr);
    EXPECT_EQ(Pixel(frame, 10, 10), 0xFFFF);
    frame.CopyDirtyToScreen(&target, &GetDefaultBlit());
    // kDrawWithoutMarking changes the pixels but marks no tile, so the copy sends nothing.
    EXPECT_TRUE(target.blits.empty());

    frame.SetTrackingMode(CDirtyRectFrame::kDrawAndMark);
    frame.BlitAt(&sprite, 60, 60, nullptr);
    frame.CopyDirtyToScreen(&target, &GetDefaultBlit());
    // A 40 x 40 sprite at (60, 60) crosses tile rows 1, 2 and 3 (y 60 to 64, 64 to 96 and 96 to
    // 100), so it makes one run in each.
    EXPECT_EQ(target.blits,
              (std::vector<CRect>{CRect(60, 60, 100, 64), CRect(60, 64, 100, 96), CRect(60, 96, 100, 100)}));

    // Mode 2 draws only inside the dirty tiles' bounds of the accumulated grid.
    frame.FillWithByte(0);
    frame.Clear();
    frame.MarkDirty(CRect(70, 5, 75, 8));
    frame.SetTrackingMode(CDirtyRectFrame::kDrawInsideDirty);
    frame.BlitAt(&sprite, 50, 0, nullptr);
    for (int y = 0; y < 40; ++y) {
        for (int x = 50; x < 90; ++x) {
            const bool inside = x >= 70 && x < 75 && y >= 5 && y < 8;
            // Only the 5 x 3 marked rectangle takes the sprite; the pixels around it keep the fill
            // of 0.
            EXPECT_EQ(Pixel(frame, x, y), inside ? 0xFFFF : 0) << x << ", " << y;
        }
    }
    // The blit in this mode adds no tile of its own; only the MarkDirty tile stays dirty.
    EXPECT_EQ(DirtyTiles(frame.GetAccumulatedGrid()).size(), 1u);

    // The bounds override confines blits.
    frame.SetTrackingMode(CDirtyRectFrame::kDrawAndMark);
    const CRect playfield(0, 0, 20, 20);
    // GetBounds returns the override, and blits clip to it: (19, 19) is drawn and (20, 19) is not.
    frame.SetBoundsOverride(&playfield);
    CRect bounds;
    frame.GetBounds(&bounds);
    EXPECT_EQ(bounds, playfield);
    frame.FillWithByte(0);
    frame.BlitAt(&sprite, 10, 10, nullptr);
    EXPECT_EQ(Pixel(frame, 19, 19), 0xFFFF);
    EXPECT_EQ(Pixel(frame, 20, 19), 0);
    frame.SetBoundsOverride(nullptr);
    frame.GetBounds(&bounds);
    // Clearing the override brings back the frame's own 128 x 128 bounds.
    EXPECT_EQ(bounds, CRect(0, 0, 128, 128));
}

TEST(DirtyRectFrame, TheScreenShowsTheBackBufferThroughEveryBufferOfTheChain) {
    platform::Display::ResetTestHooks();
    SetScreenFullScreenForTesting(true);
    auto screen = std::unique_ptr<CScreenFrame>(new CScreenFrame());
    uint32_t w = 640;
    uint32_t h = 480;
    ASSERT_TRUE(screen->SetVideoMode(w, h, 16, 16));
    // Two back buffers plus the shown buffer make three surfaces, so the frame gets one dirty grid
    // for each.
    ASSERT_EQ(screen->GetBackBufferCount(), 2u);
    CFrame background;
    background.Create(640, 480, 16);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            // A checkerboard of 16-pixel squares, so a part that is restored wrongly or not at all
            // shows.
            const auto v = static_cast<uint16_t>((x / 16 + y / 16) % 2 != 0 ? 0x39E7 : 0x0861);
            std::memcpy(background.PixelAddress(x, y), &v, 2);
        }
    }
    CFrame box;
    box.Create(50, 30, 16);
    box.FillWithByte(0xF8);
    CDirtyRectFrame frame;
    frame.Create(640, 480, 16);
    frame.SetBufferCount(static_cast<int>(screen->GetBackBufferCount()) + 1);
    frame.SetBackground(&background);
    for (int step = 0; step < 8; ++step) {
        SCOPED_TRACE(step);
        frame.Clear();
        // The box moves right and down and the green bar moves left each step, so every buffer has
        // to take away what an earlier step left there.
        frame.BlitAt(&box, 20 + step * 45, 30 + step * 37, nullptr);
        frame.FillRect(CRect(600 - step * 60, 400, 630 - step * 60, 420), CColor(0, 255, 0, 255));
        screen->Lock();
        frame.CopyDirtyToScreen(screen.get(), &GetDefaultBlit());
        (void)screen->Unlock();
        ASSERT_TRUE(screen->Present());
        frame.NextBuffer();
        const platform::PresentedPicture picture = platform::Display::Current()->ReadPresentedPixels();
        int wrong = 0;
        // Stops after three mismatches so a broken step does not flood the output.
        for (int y = 0; y < 480 && wrong < 3; ++y) {
            for (int x = 0; x < 640 && wrong < 3; ++x) {
                if (x == 0 && y == 0) {
                    continue;  // the copy's marker
                }
                const uint32_t p = Pixel(frame, x, y);
                const uint32_t r = p >> 11;
                const uint32_t g = (p >> 5) & 63;
                const uint32_t b = p & 31;
                // Each 565 channel is widened to 8 bits by repeating its top bits. For 0x39E7: r 7
                // gives 57, g 15 gives 60, b 7 gives 57, so the expected value is 0xFF393C39.
                const uint32_t expected =
                    0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
                if (picture.pixels[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)] != expected) {
                    ADD_FAILURE() << "(" << x << ", " << y << ")";
                    ++wrong;
                }
            }
        }
    }
    screen.reset();
}

}  // namespace
