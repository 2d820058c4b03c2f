// Run-length row readers: what each reader hands to the span kernels (recorded), and the check of
// a plane's rows.
#include "engine/blit/pixel/RunLengthRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/blit/RunLengthBlit.h"
#include "engine/blit/pixel/Rect.h"
#include "tests/engine/blit/BlitTestFrames.h"
#include "tests/engine/blit/pixel/RecordingSpans.h"

namespace {

using blittest::Bytes;
using blittest::Fill;
using blittest::Literal;
using blittest::MakePlane;
using blittest::MakeRawFrame;
using blittest::Plane;
using blittest::Skip;
using spantest::Call;
using spantest::callBase;
using spantest::calls;
using spantest::RecordingAlphaPair;
using spantest::RecordingPair;

// literal w0..w5 (alphas c0..c5).
const Bytes kRow16 = {Skip(2), Literal(5), 0x01,    0x10, 0x02, 0x10,    0x03,       0x10, 0x04, 0x10,
                      0x05,    0x10,       Fill(4), 0xEF, 0xBE, Skip(3), Literal(6), 0x11, 0x20, 0x12,
                      0x20,    0x13,       0x20,    0x14, 0x20, 0x15,    0x20,       0x16, 0x20};
// kRow16 covers 20 pixels: skip 2, a literal of 5, a fill of 4 with 0xBEEF, skip 3, and a literal
// of 6. Its alpha row holds one byte per literal pixel and one per fill, in run order.
const Bytes kAlpha16 = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xB0, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5};

// Writes each pixel low byte first, as the row bytes hold it, so 0x1001 becomes 01 10.
Bytes Values16(std::initializer_list<int> pixels) {
    Bytes bytes;
    for (int p : pixels) {
        bytes.push_back(static_cast<uint8_t>(p));
        bytes.push_back(static_cast<uint8_t>(p >> 8));
    }
    return bytes;
}

// Each instance clears the global call log and points callBase at its own 22x3 16-bit frame, so
// recorded positions are byte offsets into that frame. Making a newer instance restarts the log.
struct RecordedBlit {
    std::unique_ptr<CFrame> destination = MakeRawFrame(22, 3, 16);

    RecordedBlit() {
        calls.clear();
        callBase = destination->GetPixels();
    }

    // Builds the plane and draws it through the recording kernels at 2 bytes a pixel, then frees
    // both blocks. width is the plane's pixel width, 20 for kRow16.
    void Draw(const std::vector<Bytes>& rows, const CRect& sr, const CRect& dr, int width = 20) {
        const Plane plane = MakePlane(rows);
        DrawRunLengthPlane({plane.block, plane.rows}, 2, width, sr, MakeRunLengthTarget(*destination), dr,
                           RecordingPair<2>());
        CFrame::FreeBlock(plane.block);
        CFrame::FreeBlock(plane.rows);
    }

    void DrawAlpha(const std::vector<Bytes>& rows, const std::vector<Bytes>& alphas, const CRect& sr, const CRect& dr,
                   int width = 20) {
        const Plane plane = MakePlane(rows);
        const Plane alphaPlane = MakePlane(alphas);
        DrawRunLengthAlphaPlane({plane.block, plane.rows}, {alphaPlane.block, alphaPlane.rows}, 2, width, sr,
                                MakeRunLengthTarget(*destination), dr, RecordingAlphaPair<2>());
        for (const Plane& p : {plane, alphaPlane}) {
            CFrame::FreeBlock(p.block);
            CFrame::FreeBlock(p.rows);
        }
    }
};

// The destination is shifted one column right, so source column 2 lands at byte 2*3, the fill at
// 2*8 and the second literal at 2*15. Skips produce no call.
TEST(RunLengthRowsTest, FullRowReaderHandsEveryRunToItsKernel) {
    RecordedBlit blit;
    blit.Draw({kRow16}, CRect(0, 0, 20, 1), CRect(1, 0, 21, 1));
    const std::vector<Call> expected = {
        {'L', 2 * 3, Values16({0x1001, 0x1002, 0x1003, 0x1004, 0x1005}), 0, {}, 5, 0},
        {'F', 2 * 8, {}, 0xBEEF, {}, 4, 0},
        {'L', 2 * 15, Values16({0x2011, 0x2012, 0x2013, 0x2014, 0x2015, 0x2016}), 0, {}, 6, 0},
    };
    EXPECT_EQ(calls, expected);
}

// With x starting at -4, the skip ends at -2, and the first two literal pixels fall left of 0. The
// second literal starts at source 14, which is destination 10, and only source columns 14 to 16
// fit.
TEST(RunLengthRowsTest, ClippedReaderCutsTheLeftEdgeAndStopsAtTheRight) {
    RecordedBlit blit;
    // Source columns 4 to 16 at destination column 0: x starts at -4.
    blit.Draw({kRow16}, CRect(4, 0, 17, 1), CRect(0, 0, 13, 1));
    const std::vector<Call> expected = {
        {'L', 0, Values16({0x1003, 0x1004, 0x1005}), 0, {}, 3, 0},  // first two pixels cut off
        {'F', 2 * 3, {}, 0xBEEF, {}, 4, 0},
        {'L', 2 * 10, Values16({0x2011, 0x2012, 0x2013}), 0, {}, 3, 0},  // cut at the right edge
    };
    EXPECT_EQ(calls, expected);
}

TEST(RunLengthRowsTest, AlphaPlaneFollowsTheRunsThroughEveryCut) {
    struct Case {
        const char* name;
        CRect sr;
        CRect dr;
        std::vector<Call> expected;
    };
    const std::vector<Case> cases = {
        {"full row",
         CRect(0, 0, 20, 1),
         CRect(0, 0, 20, 1),
         {{'l', 2 * 2, Values16({0x1001, 0x1002, 0x1003, 0x1004, 0x1005}), 0, {0xA0, 0xA1, 0xA2, 0xA3, 0xA4}, 5, 0},
          {'f', 2 * 7, {}, 0xBEEF, {0xB0}, 4, 0},
          {'l',
           2 * 14,
           Values16({0x2011, 0x2012, 0x2013, 0x2014, 0x2015, 0x2016}),
           0,
           {0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5},
           6,
           0}}},
        {"left cut inside a literal",
         CRect(4, 0, 17, 1),
         CRect(0, 0, 13, 1),
         {{'l', 0, Values16({0x1003, 0x1004, 0x1005}), 0, {0xA2, 0xA3, 0xA4}, 3, 0},
          {'f', 2 * 3, {}, 0xBEEF, {0xB0}, 4, 0},
          {'l', 2 * 10, Values16({0x2011, 0x2012, 0x2013}), 0, {0xC0, 0xC1, 0xC2}, 3, 0}}},
        {"left cut exactly at a literal's end",
         CRect(7, 0, 20, 1),
         CRect(0, 0, 13, 1),
         {{'f', 0, {}, 0xBEEF, {0xB0}, 4, 0},
          {'l',
           2 * 7,
           Values16({0x2011, 0x2012, 0x2013, 0x2014, 0x2015, 0x2016}),
           0,
           {0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5},
           6,
           0}}},
        {"left cut inside a fill",
         CRect(9, 0, 20, 1),
         CRect(0, 0, 11, 1),
         {{'f', 0, {}, 0xBEEF, {0xB0}, 2, 0},
          {'l',
           2 * 5,
           Values16({0x2011, 0x2012, 0x2013, 0x2014, 0x2015, 0x2016}),
           0,
           {0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5},
           6,
           0}}},
        // The fill lies wholly left of the clip: its value and its alpha byte are still consumed.
        {"fill clipped away",
         CRect(12, 0, 20, 1),
         CRect(0, 0, 8, 1),
         {{'l',
           2 * 2,
           Values16({0x2011, 0x2012, 0x2013, 0x2014, 0x2015, 0x2016}),
           0,
           {0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5},
           6,
           0}}},
        {"right cut inside the fill",
         CRect(0, 0, 9, 1),
         CRect(2, 0, 11, 1),
         {{'l', 2 * 4, Values16({0x1001, 0x1002, 0x1003, 0x1004, 0x1005}), 0, {0xA0, 0xA1, 0xA2, 0xA3, 0xA4}, 5, 0},
          {'f', 2 * 9, {}, 0xBEEF, {0xB0}, 2, 0}}},
        {"one literal spans both edges",
         CRect(3, 0, 5, 1),
         CRect(0, 0, 2, 1),
         {{'l', 0, Values16({0x1002, 0x1003}), 0, {0xA1, 0xA2}, 2, 0}}},
    };
    // Each cut is drawn twice, once with the alpha plane and once through the plain reader. The
    // plain calls must match in offset, count and values, differing only in kind letter and
    // alphas.
    for (const Case& c : cases) {
        RecordedBlit blit;
        blit.DrawAlpha({kRow16}, {kAlpha16}, c.sr, c.dr);
        EXPECT_EQ(calls, c.expected) << c.name;
        // Without the alpha plane the same cuts reach the plain kernels.
        RecordedBlit plain;
        plain.Draw({kRow16}, c.sr, c.dr);
        ASSERT_EQ(calls.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].at, c.expected[i].at) << c.name;
            EXPECT_EQ(calls[i].count, c.expected[i].count) << c.name;
            EXPECT_EQ(calls[i].values, c.expected[i].values) << c.name;
        }
    }
}

TEST(RunLengthRowsTest, EmptyRunsDrawNothingButAFillOfZeroConsumesItsValue) {
    // 0x80 skips nothing, 0x40 is a literal of none, 0x00 a fill of none followed by its value.
    const Bytes row = {0x80, 0x40, 0x00, 0x34, 0x12, Literal(2), 0x01, 0x00, 0x02, 0x00};
    const Bytes alphas = {0x77, 0x10, 0x20};
    // The empty runs draw nothing, but the empty fill's alpha 0x77 is consumed, so the literal's
    // first alpha is 0x10. Clipped to one column, only value 1 and alpha 0x10 remain.
    for (bool clipped : {false, true}) {
        RecordedBlit blit;
        const CRect sr = clipped ? CRect(0, 0, 1, 1) : CRect(0, 0, 2, 1);
        const CRect dr = clipped ? CRect(0, 0, 1, 1) : CRect(0, 0, 2, 1);
        blit.DrawAlpha({row}, {alphas}, sr, dr, 2);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].at, 0);
        EXPECT_EQ(calls[0].values,
                  Values16(clipped ? std::initializer_list<int>{1} : std::initializer_list<int>{1, 2}));
        EXPECT_EQ(calls[0].alphas, clipped ? Bytes({0x10}) : Bytes({0x10, 0x20})) << "the empty fill took one byte";
    }
}

TEST(RunLengthRowsTest, TheReaderStopsAtTheRightEdgeWithoutReadingFurther) {
    // The block ends right after the run that reaches the clip; reading on would leave the block.
    RecordedBlit blit;
    // The plane is declared 30 wide but clipped at column 4, so the kernel gets 4 of the literal's
    // 5 pixels.
    blit.Draw({{Literal(5), 1, 0, 2, 0, 3, 0, 4, 0, 5, 0}}, CRect(0, 0, 4, 1), CRect(0, 0, 4, 1), 30);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].count, 4);
    RecordedBlit atEdge;
    // Here the fill ends exactly on the clip's right edge at column 5, and the reader must stop
    // there.
    atEdge.Draw({{Skip(3), Fill(2), 9, 0}}, CRect(0, 0, 5, 1), CRect(0, 0, 5, 1), 30);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].count, 2);
}

TEST(RunLengthRowsTest, RowsMapToDestinationRowsByPitch) {
    RecordedBlit blit;
    const std::vector<Bytes> rows = {{Fill(2), 1, 0}, {Fill(2), 2, 0}, {Fill(2), 3, 0}};
    // Source rows 1 and 2 go to destination rows 0 and 1 at column 5. The second call lands one
    // 22-pixel frame pitch further, at 2*(22+5) bytes, and the fills carry values 2 and 3.
    blit.Draw(rows, CRect(0, 1, 2, 3), CRect(5, 0, 7, 2), 2);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].at, 2 * 5);
    EXPECT_EQ(calls[0].fill, 2u);
    EXPECT_EQ(calls[1].at, 2 * (22 + 5));
    EXPECT_EQ(calls[1].fill, 3u);
}

TEST(RunLengthRowsTest, WellFormedPlanesAreTold) {
    struct Case {
        const char* name;
        std::vector<Bytes> rows;
        std::vector<Bytes> alphas;  // empty: no alpha plane
        bool good;
    };
    const std::vector<Case> cases = {
        {"exact cover", {{Skip(2), Literal(2), 1, 0, 2, 0, Fill(2), 3, 0}}, {}, true},
        {"with alpha plane", {{Skip(2), Literal(2), 1, 0, 2, 0, Fill(2), 3, 0}}, {{9, 9, 9}}, true},
        {"empty runs", {{0x80, 0x40, 0x00, 1, 0, Skip(6)}}, {{9}}, true},
        {"too short", {{Skip(5)}}, {}, false},
        {"too long", {{Skip(7)}}, {}, false},
        {"values past the block", {{Skip(4), Literal(2), 1, 0, 2}}, {}, false},
        {"fill value past the block", {{Skip(5), Fill(1), 1}}, {}, false},
        {"codes end early", {{Skip(4)}}, {}, false},
        {"alpha plane short", {{Skip(2), Literal(2), 1, 0, 2, 0, Fill(2), 3, 0}}, {{9, 9}}, false},
    };
    // Every case is a one-row plane, 6 pixels wide with 2-byte pixels. When an alpha plane is
    // given it needs a byte for each literal pixel and each fill, so three for the first rows.
    for (const Case& c : cases) {
        const Plane plane = MakePlane(c.rows);
        const Plane alpha = c.alphas.empty() ? Plane{} : MakePlane(c.alphas);
        const RunLengthPlane alphaPlane{alpha.block, alpha.rows};
        EXPECT_EQ(
            IsWellFormedRunLengthPlane({plane.block, plane.rows}, 6, 1, 2, c.alphas.empty() ? nullptr : &alphaPlane),
            c.good)
            << c.name;
        for (const Plane& p : {plane, alpha}) {
            CFrame::FreeBlock(p.block);
            CFrame::FreeBlock(p.rows);
        }
    }
    // A row table entry outside the block.
    Plane plane = MakePlane({{Skip(6)}});
    // Row offset 400 lies outside the small block, and the check must refuse it.
    plane.rows[0] = 400;
    EXPECT_FALSE(IsWellFormedRunLengthPlane({plane.block, plane.rows}, 6, 1, 2));
    CFrame::FreeBlock(plane.block);
    CFrame::FreeBlock(plane.rows);
}

}  // namespace
