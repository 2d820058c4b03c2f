// The in-memory form of a 16-bit run-length plane drawn opaque: each row's pixels as spans of
// neighbouring pixels, fill runs written out and runs that touch merged, so that a row costs one
// copy per span instead of a step per stored run. Made from the stored codes when a frame is first
// drawn; the stored codes keep their bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/blit/pixel/RunLengthRows.h"

class RunLengthSpans16 {
public:
    // Reads the plane's rows (width pixels each, height rows). False, and nothing to draw, when a
    // row leaves its block, its runs pass the width or the plane is absent.
    [[nodiscard]] bool Build(const RunLengthPlane& plane, int planeWidth, int height);

    // Whether this form was made from that plane (the same block, row table and block length).
    [[nodiscard]] bool IsFormOf(const RunLengthPlane& plane) const;

    // Draws rows sourceRect.top .. bottom - 1 into the destination rectangle of a 16-bit target:
    // the pixels the plane's copy and fill runs give.
    void Draw(const CRect& sourceRect, const RunLengthTarget& target, const CRect& destinationRect) const;

    int GetSpanCount() const { return static_cast<int>(spans.size()); }

private:
    struct Span {
        uint16_t x;
        uint16_t count;
        uint32_t offset;  // of the first pixel in `pixels`
    };

    template <bool Avx2>
    void DrawRows(const CRect& sourceRect, const RunLengthTarget& target, const CRect& destinationRect) const;

    std::vector<Span> spans;
    std::vector<uint32_t> rowStarts;  // row r's spans are rowStarts[r] .. rowStarts[r + 1] - 1
    std::vector<uint16_t> pixels;
    const uint8_t* block = nullptr;
    const int32_t* rows = nullptr;
    uint32_t length = 0;
    int width = 0;
};
