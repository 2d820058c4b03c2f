// The dirty-region frame: tile grids marked by every drawing call, restoring from a background and
// copying changed runs of tiles to the screen, one grid per surface of the flip chain.
#include "engine/graphics/DirtyRectFrame.h"

#include <algorithm>
#include <cmath>

#include "engine/blit/BlitType.h"

// ---------------------------------------------------------------------------------------------
// CDirtyTileGrid

void CDirtyTileGrid::SetSize(int w, int h) {
    // Negative sizes count as zero. Columns and rows round up to whole tiles, so a width of 100
    // gives (100 + 31) >> 5 = 4 columns covering 128 pixels.
    width = std::max(w, 0);
    height = std::max(h, 0);
    columns = (width + kTileSize - 1) >> kTileShift;
    rows = (height + kTileSize - 1) >> kTileShift;
    // Every tile starts clean with zero bounds, replacing whatever the grid held.
    tiles.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), CDirtyTile{});
}

const CDirtyTile* CDirtyTileGrid::GetTile(int column, int row) const {
    // Coordinates outside the grid answer null instead of indexing the vector; tiles are stored
    // row by row.
    if (column < 0 || row < 0 || column >= columns || row >= rows) {
        return nullptr;
    }
    return &tiles[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)];
}

CDirtyTile* CDirtyTileGrid::GetTile(int column, int row) {
    // The non-const overload reuses the const one so the bounds check lives in one place.
    return const_cast<CDirtyTile*>(static_cast<const CDirtyTileGrid&>(*this).GetTile(column, row));
}

bool CDirtyTileGrid::IsTileDirty(int column, int row) const {
    const CDirtyTile* tile = GetTile(column, row);
    return tile != nullptr && tile->dirty != 0;
}

void CDirtyTileGrid::MarkAll() {
    for (CDirtyTile& tile : tiles) {
        // The whole 0..32 square, so runs over fully marked tiles can merge along a row.
        tile = {1, 0, 0, kTileSize, kTileSize};
    }
}

void CDirtyTileGrid::MarkRect(const CRect& rect) {
    CRect r = rect;
    // Clips to the tile area, not the pixel size, so tiles reaching past the last pixel can be
    // marked; an empty intersection marks nothing.
    if (!RectIntersect(CRect(0, 0, columns << kTileShift, rows << kTileShift), r)) {
        return;
    }
    const auto clamp = [](int v) { return static_cast<int8_t>(std::clamp(v, 0, kTileSize)); };
    // Right and bottom are exclusive, hence the - 1: a rectangle from x 40 to 70 touches columns
    // 40 >> 5 = 1 through 69 >> 5 = 2.
    for (int row = r.top >> kTileShift; row <= (r.bottom - 1) >> kTileShift; ++row) {
        const int ty = row << kTileShift;
        for (int column = r.left >> kTileShift; column <= (r.right - 1) >> kTileShift; ++column) {
            const int tx = column << kTileShift;
            CDirtyTile& tile = *GetTile(column, row);
            // Tile-relative bounds may fall outside 0..32; in that example column 1 gets 8..38 and
            // column 2 gets -24..6, which the clamp below cuts to 8..32 and 0..6.
            int left = r.left - tx;
            int top = r.top - ty;
            int right = r.right - tx;
            int bottom = r.bottom - ty;
            // Only a dirty tile's bounds join the union; a clean tile's bounds left over from
            // ClearAll are ignored.
            if (tile.dirty != 0) {
                left = std::min(left, static_cast<int>(tile.left));
                top = std::min(top, static_cast<int>(tile.top));
                right = std::max(right, static_cast<int>(tile.right));
                bottom = std::max(bottom, static_cast<int>(tile.bottom));
            }
            tile = {1, clamp(left), clamp(top), clamp(right), clamp(bottom)};
        }
    }
}

void CDirtyTileGrid::CopyFrom(const CDirtyTileGrid& other) {
    if (&other == this) {
        return;
    }
    width = other.width;
    height = other.height;
    columns = other.columns;
    rows = other.rows;
    tiles = other.tiles;
}

void CDirtyTileGrid::MergeFrom(const CDirtyTileGrid& other) {
    // Grids of another shape are skipped whole. SizeGrids keeps all of this frame's grids at one
    // size, so CopyDirtyToScreen merges tile for tile.
    if (other.columns != columns || other.rows != rows) {
        return;
    }
    for (size_t i = 0; i < tiles.size(); ++i) {
        CDirtyTile& mine = tiles[i];
        const CDirtyTile& theirs = other.tiles[i];
        if (theirs.dirty == 0) {
            continue;
        }
        // A clean tile may still hold stale bounds, so it takes the other's bounds whole rather
        // than a union.
        if (mine.dirty == 0) {
            mine = theirs;
            continue;
        }
        mine.left = std::min(mine.left, theirs.left);
        mine.top = std::min(mine.top, theirs.top);
        mine.right = std::max(mine.right, theirs.right);
        mine.bottom = std::max(mine.bottom, theirs.bottom);
    }
}

void CDirtyTileGrid::ClearAll() {
    for (CDirtyTile& tile : tiles) {
        // MarkRect and MergeFrom only read bounds from dirty tiles, so the stale bounds left here
        // do no harm.
        tile.dirty = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// CDirtyRectFrame

CDirtyRectFrame::CDirtyRectFrame() {
    // Opaque black, so Clear fills rather than clears when there is no background.
    clearColor.Set(0, 0, 0, 255);
    // Builds the grids at whatever size the frame has before Create.
    SetBufferCount(3);
}

CDirtyRectFrame::~CDirtyRectFrame() = default;

void CDirtyRectFrame::SizeGrids() {
    for (CDirtyTileGrid& grid : drawn) {
        grid.SetSize(GetWidth(), GetHeight());
    }
    for (CDirtyTileGrid& grid : previous) {
        grid.SetSize(GetWidth(), GetHeight());
    }
    accumulated.SetSize(GetWidth(), GetHeight());
    work.SetSize(GetWidth(), GetHeight());
}

void CDirtyRectFrame::Create(int w, int h, int bitsPerPixel) {
    CFrame::Create(w, h, bitsPerPixel);
    // The previous grids stay clean as SizeGrids left them, while the drawn and accumulated grids
    // are marked so the first Clear restores and the first copy sends the whole frame.
    SizeGrids();
    for (CDirtyTileGrid& grid : drawn) {
        grid.MarkAll();
    }
    accumulated.MarkAll();
}

void CDirtyRectFrame::SetBufferCount(int count) {
    // Without a buffer there would be no current grid to mark.
    bufferCount = static_cast<uint32_t>(std::max(count, 1));
    // The index restarts because the old one may exceed the new count.
    currentBuffer = 0;
    drawn.assign(bufferCount, CDirtyTileGrid{});
    previous.assign(bufferCount, CDirtyTileGrid{});
    SizeGrids();
}

void CDirtyRectFrame::SetBackground(CFrameInterface* frame) {
    background = frame;
    // A new background may differ anywhere, so all of it must be restored and copied.
    MarkAllDirty();
}

void CDirtyRectFrame::MarkAllDirty() {
    // Every drawn grid, not just the current one, so each surface of the flip chain gets the
    // change when its buffer is current.
    for (CDirtyTileGrid& grid : drawn) {
        grid.MarkAll();
    }
    accumulated.MarkAll();
}

void CDirtyRectFrame::MarkRectDirty(const CRect& rect) {
    for (CDirtyTileGrid& grid : drawn) {
        grid.MarkRect(rect);
    }
    accumulated.MarkRect(rect);
}

void CDirtyRectFrame::MarkDrawn(const CRect& rect) {
    // Accumulated is marked too so the next Clear restores this area.
    drawn[currentBuffer].MarkRect(rect);
    accumulated.MarkRect(rect);
}

void CDirtyRectFrame::NextBuffer() {
    // Cycles through the buffers; with 3 the order is 0, 1, 2, 0.
    if (++currentBuffer >= bufferCount) {
        currentBuffer = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing calls mark what they touch

void CDirtyRectFrame::ClearRect(const CRect& rect) {
    // Each override marks first, then lets the base class draw the pixels.
    MarkDrawn(rect);
    CFrame::ClearRect(rect);
}

void CDirtyRectFrame::FillRect(const CRect& rect, const CColor& color) {
    MarkDrawn(rect);
    CFrame::FillRect(rect, color);
}

void CDirtyRectFrame::RemapRect(const CRect& rect, const uint8_t* table) {
    MarkDrawn(rect);
    CFrame::RemapRect(rect, table);
}

void CDirtyRectFrame::Fill(const CColor& color) {
    // Fill covers everything, so whole grids are marked without a rectangle.
    drawn[currentBuffer].MarkAll();
    accumulated.MarkAll();
    CFrame::Fill(color);
}

void CDirtyRectFrame::SetPixelColor(int x, int y, const CColor& color) {
    MarkDrawn(CRect(x, y, x + 1, y + 1));
    CFrame::SetPixelColor(x, y, color);
}

void CDirtyRectFrame::DrawLine(int x1, int y1, int x2, int y2, const CColor& color) {
    // The endpoints' bounding box, one past the larger coordinates since right and bottom are
    // exclusive: (5, 10) to (2, 3) marks CRect(2, 3, 6, 11).
    MarkDrawn(CRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1));
    CFrame::DrawLine(x1, y1, x2, y2, color);
}

void CDirtyRectFrame::DrawAntiAliasedLine(float x1, float y1, float x2, float y2, const CColor& color) {
    // Nearest integer, halves to even; the soft edge reaches one pixel further on every side.
    const auto n = [](float v) { return static_cast<int>(std::nearbyint(v)); };
    const float maxX = std::max(x1, x2) + 1.0f;
    const float maxY = std::max(y1, y2) + 1.0f;
    // For x from 2.5 to 7.2: left is 2 - 1 = 1 and right is nearbyint(8.2) + 1 = 9.
    MarkDrawn(CRect(n(std::min(x1, x2)) - 1, n(std::min(y1, y2)) - 1, n(maxX) + 1, n(maxY) + 1));
    CFrame::DrawAntiAliasedLine(x1, y1, x2, y2, color);
}

void CDirtyRectFrame::DoBlit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect, CBlitType* type) {
    // Outside kDrawInsideDirty the blit is drawn whole; kDrawAndMark then marks its destination,
    // kDrawWithoutMarking leaves every grid alone.
    if (trackingMode != kDrawInsideDirty) {
        CFrame::DoBlit(source, sourceRect, destRect, type);
        if (trackingMode == kDrawAndMark) {
            MarkDrawn(destRect);
        }
        return;
    }
    // Only the dirty tiles' parts of the destination are drawn; the tile of column right >> 5
    // always starts a run of its own.
    const int lastColumn = destRect.right >> CDirtyTileGrid::kTileShift;
    // Runs come from the accumulated grid. Each run clips fresh copies of both rectangles, so one
    // run's clipping never carries into the next. A run that ClipBlitDestination rejects is
    // skipped. Nothing is marked in this mode.
    accumulated.ForEachRun(destRect.left >> CDirtyTileGrid::kTileShift, lastColumn,
                           destRect.top >> CDirtyTileGrid::kTileShift, destRect.bottom >> CDirtyTileGrid::kTileShift,
                           lastColumn, [&](const CRect& run) {
                               CRect from = sourceRect;
                               CRect to = destRect;
                               if (ClipBlitDestination(type, run, from, to)) {
                                   CFrame::DoBlit(source, from, to, type);
                               }
                           });
}

// ---------------------------------------------------------------------------------------------
// Restoring and copying

void CDirtyRectFrame::Clear() {
    // Counted even when nothing is dirty.
    ++clearCount;
    const CRect pixels(0, 0, GetWidth(), GetHeight());
    // Restoring goes through CFrame directly, so it marks no grid.
    accumulated.ForEachRun([&](const CRect& run) {
        if (background != nullptr) {
            // The tile grid reaches past the frame's last row and column: each run is cut to both
            // frames so the copy stays inside their pixels.
            CRect to = run;
            if (!RectIntersect(pixels, to) ||
                !RectIntersect(CRect(0, 0, background->GetWidth(), background->GetHeight()), to)) {
                return;
            }
            // Same rectangle on both sides: the background lines up with this frame pixel for
            // pixel.
            CFrame::DoBlit(background, to, to, &GetDefaultBlit());
        } else if (clearColor.GetAlpha() != 0) {
            // A clear colour with zero alpha takes the base ClearRect instead of a fill.
            CFrame::FillRect(run, clearColor);
        } else {
            CFrame::ClearRect(run);
        }
    });
    // Only after every run is restored.
    accumulated.ClearAll();
}

void CDirtyRectFrame::CopyDirtyToScreen(CFrameInterface* target, CBlitType* type) {
    // Without a target nothing is copied and the count stays.
    if (target == nullptr) {
        return;
    }
    ++screenCopyCount;
    CDirtyTileGrid& current = drawn[currentBuffer];
    CColor corner;
    // Read before any copy. The marker written at the end is what an unwiped surface still holds
    // here.
    target->GetPixelColor(0, 0, &corner);
    // A surface that was wiped (restored, or cleared with the chain) lacks everything.
    if (corner.Get565() == 0) {
        current.MarkAll();
    }
    // The surface may still show what was drawn the last time this buffer was current, so that is
    // added to this frame's drawing. This must happen before previous is overwritten below.
    work.CopyFrom(current);
    work.MergeFrom(previous[currentBuffer]);
    work.ForEachRun([&](const CRect& run) { target->Blit(this, run, run, type); });
    // Keeps this frame's drawing for the next time this buffer comes round, then starts the buffer
    // clean.
    previous[currentBuffer].CopyFrom(current);
    current.ClearAll();
    // Written after the blits so the copy of tile (0, 0) cannot overwrite the marker.
    target->SetPixelColor(0, 0, CColor(8, 8, 8, 255));
}
