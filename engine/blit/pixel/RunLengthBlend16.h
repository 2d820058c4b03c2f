// The in-memory form of a 16-bit translucent run-length plane with its alpha plane, drawn with the
// per-pixel alpha of the plain set or of the accelerated set: each row's translucent pixels in
// groups of eight neighbouring columns, every lane holding the products of its source channels with
// its levels, the weights of the destination's channels and the rounding of its own blend, so that
// a group costs one blend of a register with no run to read and no lanes to select. Groups go two to
// an AVX2 register. Made from the stored codes when a frame is first drawn; the stored codes keep
// their bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/blit/pixel/Rect.h"
#include "engine/blit/pixel/RunLengthRows.h"

class RunLengthBlend16 {
public:
    // Reads the planes' rows (width pixels each, height rows); rounded: the accelerated set's
    // blocks of four of each run take the rounded blend, all other pixels the shifted one. False,
    // and nothing to draw, when a plane is absent or unreadable or the rows are narrower than a
    // group.
    [[nodiscard]] bool Build(const RunLengthPlane& translucent, const RunLengthPlane& alphaPlane, int planeWidth,
                             int height, bool rounded);

    // Whether this form was made from these planes (the same blocks, row tables and block lengths).
    [[nodiscard]] bool IsFormOf(const RunLengthPlane& translucent, const RunLengthPlane& alphaPlane) const;

    // Blends rows sourceRect.top .. bottom - 1 into the destination rectangle of a 16-bit target:
    // the pixels the run walk over the stored codes gives, also where the blit cuts runs (a cut run
    // has blocks of four of its own, so the groups a cut passes through are blended pixel by pixel).
    // Lanes outside a run are stored back unchanged, so the destination rectangle's rows must hold
    // the groups the rectangle overlaps (true of rows as wide as the target's width).
    void Draw(const CRect& sourceRect, const RunLengthTarget& target, const CRect& destinationRect) const;

    // The same in SSE2 registers only (what Draw does where the processor has no AVX2).
    void DrawSse2(const CRect& sourceRect, const RunLengthTarget& target, const CRect& destinationRect) const;

    int GetGroupCount() const { return static_cast<int>(groups.size()); }

    static constexpr int kLanes = 8;

    // The per-lane words of two groups, field by field (lanes 0-7 the first group, 8-15 the second):
    // red and blue source products plus their rounding bias, the 5-bit destination weight, the green
    // source product (times 16) plus its bias, the green destination weight (times 16), and all
    // ones in lanes that take the rounded blend. A lane without a pixel leaves the destination as
    // it is.
    struct alignas(32) Pair {
        uint16_t red[2 * kLanes];
        uint16_t blue[2 * kLanes];
        uint16_t rest5[2 * kLanes];
        uint16_t green[2 * kLanes];
        uint16_t rest6[2 * kLanes];
        uint16_t roundedLanes[2 * kLanes];
    };

    // A group: its row and first column, and the columns its lanes' runs span (what a cut must
    // leave whole for the lanes to be blended as stored).
    struct Group {
        uint16_t row;
        uint16_t x;
        uint16_t runsLeft;
        uint16_t runsRight;
    };

    // A lane as stored: its pixel (present), value, alpha byte and the columns of its run.
    struct Lane {
        uint16_t value;
        uint16_t runLeft;
        uint16_t runRight;
        uint8_t alpha;
        bool present;
    };

private:
    template <bool Avx2>
    void DrawWith(const CRect& sourceRect, const RunLengthTarget& target, const CRect& destinationRect) const;
    void DrawUncutAvx2(uint8_t* topRow, ptrdiff_t step, int top, int x0, size_t first, size_t last) const;
    void DrawUncutSse2(uint8_t* topRow, ptrdiff_t step, int top, int x0, size_t first, size_t last) const;
    void BlendGroupSse2(uint8_t* at, size_t group) const;
    void BlendLanesCut(uint8_t* row, int x0, size_t group, int left, int right) const;

    std::vector<Pair> pairs;
    std::vector<Group> groups;
    std::vector<Lane> lanes;            // kLanes a group
    std::vector<uint32_t> rowGroups;    // row r's groups are rowGroups[r] .. rowGroups[r + 1] - 1
    std::vector<uint8_t> pairOverlaps;  // a pair's two groups overlap (blended one after the other)
    const uint8_t* block = nullptr;
    const int32_t* rows = nullptr;
    const uint8_t* alphaBlock = nullptr;
    const int32_t* alphaRows = nullptr;
    uint32_t length = 0;
    uint32_t alphaLength = 0;
    int width = 0;
    bool rounded = false;
};
