// The dirty-region frame: the game's back buffer in memory. It remembers, in grids of 32 x 32
// tiles, what each drawing call touched, restores last frame's drawing from a background, and
// copies to the screen only what differs from what each surface of the flip chain already shows.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/graphics/Color.h"
#include "engine/graphics/Frame.h"

// One tile: whether it was drawn, and the drawn area inside it (0..32, right and bottom exclusive,
// relative to the tile's top-left pixel).
struct CDirtyTile {
    uint8_t dirty = 0;
    int8_t left = 0;
    int8_t top = 0;
    int8_t right = 0;
    int8_t bottom = 0;
};
static_assert(sizeof(CDirtyTile) == 5);

class CDirtyTileGrid {
public:
    static constexpr int kTileShift = 5;
    static constexpr int kTileSize = 1 << kTileShift;

    // Columns and rows round up, so the grid's area may reach past the pixels; every tile clean.
    void SetSize(int width, int height);
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetColumns() const { return columns; }
    int GetRows() const { return rows; }

    bool IsTileDirty(int column, int row) const;
    // Null outside the grid.
    const CDirtyTile* GetTile(int column, int row) const;
    CDirtyTile* GetTile(int column, int row);

    void MarkAll();
    // Cut to the grid's area; each touched tile takes the part of the rectangle inside it, or
    // grows to cover it when it is dirty already.
    void MarkRect(const CRect& rect);
    void MarkPoint(int x, int y) { MarkRect(CRect(x, y, x + 1, y + 1)); }
    // Tiles of a grid of the same size; a grid of another size is taken whole, size included.
    void CopyFrom(const CDirtyTileGrid& other);
    // Per tile: both dirty, the union; only the other dirty, the other's.
    void MergeFrom(const CDirtyTileGrid& other);
    // Dirty flags only; the bounds stay.
    void ClearAll();

    // Calls use(rect) for each horizontal run of dirty tiles over columns first..last and rows
    // top..bottom (inclusive, cut to the grid), rows top to bottom. A run takes in the next tile of
    // its row while it ends at its tile's right edge and the next tile, below mergeLimit, is dirty,
    // starts at its left edge and spans the same rows. The rectangle is in pixels.
    template <typename Use>
    void ForEachRun(int first, int last, int top, int bottom, int mergeLimit, Use use) const;
    template <typename Use>
    void ForEachRun(Use use) const {
        ForEachRun(0, columns - 1, 0, rows - 1, columns, use);
    }

private:
    int width = 0;
    int height = 0;
    int columns = 0;
    int rows = 0;
    std::vector<CDirtyTile> tiles;
};

// Reports CFrame's class: it is not registered on its own.
class CDirtyRectFrame : public CFrame {
public:
    enum TrackingMode : uint32_t { kDrawAndMark = 0, kDrawWithoutMarking = 1, kDrawInsideDirty = 2 };

    CDirtyRectFrame();
    ~CDirtyRectFrame() override;

    // Marks, then draws (restores through Clear).
    void ClearRect(const CRect& rect) override;
    // Restores what was drawn since the last restore from the background, or clears it to the
    // clear colour; marks nothing.
    void Clear() override;
    void Fill(const CColor& color) override;
    void FillRect(const CRect& rect, const CColor& color) override;
    void DrawLine(int x1, int y1, int x2, int y2, const CColor& color) override;
    void DrawAntiAliasedLine(float x1, float y1, float x2, float y2, const CColor& color) override;
    void SetPixelColor(int x, int y, const CColor& color) override;
    void RemapRect(const CRect& rect, const uint8_t* table) override;
    void DoBlit(CFrameInterface* source, const CRect& sourceRect, const CRect& destRect, CBlitType* type) override;
    // Marks the rectangle in every drawn grid and the accumulated grid.
    virtual void MarkRectDirty(const CRect& rect);

    // The pixels, then every grid at the new size; the drawn grids and the accumulated grid dirty.
    void Create(int width, int height, int bitsPerPixel);
    // One drawn and one previous grid per surface of the flip chain (at least one); all clean.
    void SetBufferCount(int count);
    int GetBufferCount() const { return static_cast<int>(bufferCount); }
    int GetCurrentBuffer() const { return static_cast<int>(currentBuffer); }
    // The background is not owned; setting one marks everything dirty.
    void SetBackground(CFrameInterface* frame);
    CFrameInterface* GetBackground() const { return background; }
    void SetClearColor(int red, int green, int blue, int alpha) { clearColor.Set(red, green, blue, alpha); }
    // The rectangle is not owned; GetBounds answers it while it is set.
    using CFrame::SetBoundsOverride;
    void SetTrackingMode(uint32_t mode) { trackingMode = mode; }
    uint32_t GetTrackingMode() const { return trackingMode; }
    void MarkDirty(const CRect& rect) { MarkRectDirty(rect); }
    void MarkAllDirty();
    // Copies the regions the target's current surface may lack: drawn this frame, or drawn the
    // last time this buffer was current. A target whose pixel (0, 0) reads as 5-6-5 zero (wiped)
    // gets everything. Leaves a near-black marker at the target's (0, 0).
    void CopyDirtyToScreen(CFrameInterface* target, CBlitType* type);
    void NextBuffer();
    // How many times Clear and CopyDirtyToScreen ran.
    uint32_t GetClearCount() const { return clearCount; }
    uint32_t GetScreenCopyCount() const { return screenCopyCount; }

    const CDirtyTileGrid& GetDrawnGrid(int buffer) const { return drawn[static_cast<size_t>(buffer)]; }
    const CDirtyTileGrid& GetPreviousGrid(int buffer) const { return previous[static_cast<size_t>(buffer)]; }
    const CDirtyTileGrid& GetAccumulatedGrid() const { return accumulated; }

private:
    // R in the current drawn grid and the accumulated grid.
    void MarkDrawn(const CRect& rect);
    void SizeGrids();

    CColor clearColor;
    CFrameInterface* background = nullptr;
    uint32_t currentBuffer = 0;
    uint32_t bufferCount = 3;
    std::vector<CDirtyTileGrid> drawn;
    std::vector<CDirtyTileGrid> previous;
    CDirtyTileGrid accumulated;
    CDirtyTileGrid work;
    uint32_t trackingMode = kDrawAndMark;
    uint32_t clearCount = 0;
    uint32_t screenCopyCount = 0;
};

template <typename Use>
void CDirtyTileGrid::ForEachRun(int first, int last, int top, int bottom, int mergeLimit, Use use) const {
    first = first < 0 ? 0 : first;
    top = top < 0 ? 0 : top;
    last = last >= columns ? columns - 1 : last;
    bottom = bottom >= rows ? rows - 1 : bottom;
    for (int row = top; row <= bottom; ++row) {
        const CDirtyTile* line = &tiles[static_cast<size_t>(row) * static_cast<size_t>(columns)];
        const int y = row << kTileShift;
        for (int column = first; column <= last; ++column) {
            const CDirtyTile& tile = line[column];
            if (tile.dirty == 0) {
                continue;
            }
            const int x = column << kTileShift;
            CRect run(x + tile.left, y + tile.top, x + tile.right, y + tile.bottom);
            int end = column;
            while (line[end].right == kTileSize && end + 1 <= last && end + 1 < mergeLimit) {
                const CDirtyTile& next = line[end + 1];
                if (next.dirty == 0 || next.left != 0 || next.top != tile.top || next.bottom != tile.bottom) {
                    break;
                }
                ++end;
                run.right = (end << kTileShift) + next.right;
            }
            use(run);
            column = end;
        }
    }
}
