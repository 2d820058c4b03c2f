// The in-memory form of a 16-bit run-length plane drawn opaque: each row's pixels as spans of
// neighbouring pixels, fill runs written out and runs that touch merged, so that a row costs one
// copy per span instead of a step per stored run. Made from the stored codes when a frame is first
// drawn; the stored codes keep their bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/blit/pixel/Rect.h"
#include "engine/blit/pixel/RunLengthRows.h"
#include "platform/CpuFeatures.h"

class RunLengthSpans16 {
public:
    // Reads the plane's rows (width pixels each, height rows). False, and nothing to draw, when a
    // row leaves its block, its runs pass the width or the plane is absent.
    [[nodiscard]] bool Build(const RunLengthPlane& plane, int planeWidth, int height);

    // Whether this form was made from that plane (the same block, row table and block length).
    [[nodiscard]] bool IsFormOf(const RunLengthPlane& plane) const {
        if (block == nullptr || plane.block != block || plane.rows != rows) {
            return false;
        }
        uint32_t planeLength;
        std::memcpy(&planeLength, plane.block, sizeof planeLength);
        return planeLength == length;
    }

    // Draws rows sourceRect.top .. bottom - 1 into the destination rectangle of a 16-bit target:
    // the pixels the plane's copy and fill runs give (from the spans where the processor has AVX2,
    // else by the walk over the stored codes).
    // Inline: it runs once a blit.
    void Draw(const CRect& sourceRect, const RunLengthTarget& target, const CRect& destinationRect) const {
        if (block == nullptr || target.pixels == nullptr || target.pixelSize != 2 || sourceRect.IsEmpty() ||
            sourceRect.top < 0 || static_cast<size_t>(sourceRect.bottom) >= rowStarts.size()) {
            return;
        }
        if (platform::CpuHasAvx2()) {
            DrawRowsAvx2(sourceRect, target, destinationRect);
        } else {
            DrawRunLength16PlanesInPlace({block, rows}, {nullptr, nullptr}, {nullptr, nullptr}, width, sourceRect,
                                         target, destinationRect, false);
        }
    }

    int GetSpanCount() const { return static_cast<int>(spans.size()); }

    // Whether the rectangle is the whole plane the form was made from.
    bool IsWholePlane(const CRect& r) const {
        return r.left == 0 && r.top == 0 && r.right == width && !rowStarts.empty() &&
               static_cast<size_t>(r.bottom) == rowStarts.size() - 1;
    }

    // Frames at most eight pixels wide (glyphs) also keep each row as one register of lanes: the
    // opaque values, the translucent values and their alpha bytes, and which lanes take the
    // accelerated set's rounded blend (the blocks of four of each translucent run). Made from the
    // translucent plane and its alpha plane (absent: none) after Build; false when they are unreadable.
    [[nodiscard]] bool BuildNarrowRows(const RunLengthPlane& translucent, const RunLengthPlane& alphaPlane);
    bool HasNarrowRows() const { return !narrowRows.empty(); }

    // Draws the whole frame from the narrow rows, the opaque plane then the translucent one blended
    // with the per-pixel alpha of the plain set or (rounded) the accelerated set: the pixels of the
    // run walk. Eight lanes are loaded and stored, so the destination row must hold eight pixels
    // from destinationLeft; false (nothing drawn) when it does not, when there are no narrow rows or
    // when they were made from other translucent blocks than these.
    bool DrawNarrow(const RunLengthTarget& target, int destinationLeft, int destinationTop, bool rounded,
                    const uint8_t* translucentBlock, const uint8_t* alphaBlock) const;

    // A run of neighbouring pixels of one row; the spans lie in row order.
    struct Span {
        uint32_t offset;  // of the first pixel in `pixels`
        uint16_t row;
        uint16_t x;
        uint16_t count;
    };

private:
    // The spans in AVX2: every instruction of this routine may be an AVX one.
    void DrawRowsAvx2(const CRect& sourceRect, const RunLengthTarget& target, const CRect& destinationRect) const;

    struct NarrowRow {
        uint16_t opaque[8];
        uint16_t opaqueMask[8];
        uint16_t values[8];
        uint16_t alpha[8];
        uint16_t translucentMask[8];
        uint16_t roundedMask[8];
        bool anyOpaque;
        bool anyTranslucent;
        bool anyRounded;
    };

    std::vector<NarrowRow> narrowRows;
    const uint8_t* narrowValuesBlock = nullptr;
    const uint8_t* narrowAlphaBlock = nullptr;
    std::vector<Span> spans;
    std::vector<uint32_t> rowStarts;  // row r's spans are rowStarts[r] .. rowStarts[r + 1] - 1
    std::vector<uint16_t> pixels;
    const uint8_t* block = nullptr;
    const int32_t* rows = nullptr;
    uint32_t length = 0;
    int width = 0;
};
