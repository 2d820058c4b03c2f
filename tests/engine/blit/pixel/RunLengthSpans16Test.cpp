// The span form of opaque 16-bit run-length planes: the same pixels as the run walk with the copy
// and fill kernels, under every cut, in both vector forms; neighbouring runs merged; bad rows refused.
#include "engine/blit/pixel/RunLengthSpans16.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/blit/RunLengthBlit.h"
#include "engine/blit/pixel/Rect.h"
#include "engine/blit/pixel/SpanTables.h"
#include "platform/CpuFeatures.h"
#include "tests/engine/blit/BlitTestFrames.h"

namespace {

using blittest::Bytes;
using blittest::Fill;
using blittest::Literal;
using blittest::MakePlane;
using blittest::MakeRawFrame;
using blittest::NoiseBytes;
using blittest::PixelBytes;
using blittest::Plane;
using blittest::Skip;

// A row of exactly width pixels: skips, literals and fills of random lengths (zero-length runs too).
Bytes RandomRow(std::mt19937& rng, int width) {
    Bytes row;
    int x = 0;
    while (x < width) {
        const int kind = static_cast<int>(rng() % 4);
        const int n = std::min(static_cast<int>(rng() % (kind == 3 ? 63 : 12)), width - x);
        if (kind == 0) {
            row.push_back(Skip(n));
        } else if (kind == 1) {
            row.push_back(Fill(n));
            row.push_back(static_cast<uint8_t>(rng()));
            row.push_back(static_cast<uint8_t>(rng()));
        } else {
            row.push_back(Literal(n));
            for (int p = 0; p < 2 * n; ++p) {
                row.push_back(static_cast<uint8_t>(rng()));
            }
        }
        x += n;
    }
    return row;
}

struct OwnedPlane {
    Plane plane;
    explicit OwnedPlane(const std::vector<Bytes>& rows) : plane(MakePlane(rows)) {}
    ~OwnedPlane() {
        CFrame::FreeBlock(plane.block);
        CFrame::FreeBlock(plane.rows);
    }
    RunLengthPlane Get() const { return {plane.block, plane.rows}; }
};

// Draws sr of the plane at dr into a frame of frameWidth x frameHeight noise pixels through the
// spans and through the run walk with the copy and fill kernels; true when the pixels agree.
testing::AssertionResult SpansDrawAsTheWalk(const RunLengthSpans16& spans, const OwnedPlane& plane, int width,
                                            const CRect& sr, const CRect& dr, int frameWidth, int frameHeight,
                                            int seed) {
    const SpanKernelTables& t = GetSpanKernelTable();
    const Bytes background = NoiseBytes(static_cast<size_t>(2 * frameWidth * frameHeight), seed);
    auto expected = MakeRawFrame(frameWidth, frameHeight, 16, background);
    auto got = MakeRawFrame(frameWidth, frameHeight, 16, background);
    DrawRunLengthPlane(plane.Get(), 2, width, sr, MakeRunLengthTarget(*expected), dr,
                       MakeSpanPair(t.SpanCopy16, t.SpanFill16));
    spans.Draw(sr, MakeRunLengthTarget(*got), dr);
    if (PixelBytes(*got) != PixelBytes(*expected)) {
        return testing::AssertionFailure() << "the spans drew other pixels than the walk";
    }
    return testing::AssertionSuccess();
}

TEST(RunLengthSpans16Test, DrawsThePixelsOfTheRunWalkUnderEveryCut) {
    FillSpanTables();
    std::mt19937 rng(35);
    for (const bool baseline : {false, true}) {
        platform::SetForceBaselineVectors(baseline);
        for (int round = 0; round < 40; ++round) {
            const int width = 1 + static_cast<int>(rng() % 150);
            const int height = 1 + static_cast<int>(rng() % 40);
            std::vector<Bytes> rows;
            for (int y = 0; y < height; ++y) {
                rows.push_back(RandomRow(rng, width));
            }
            const OwnedPlane plane(rows);
            RunLengthSpans16 spans;
            ASSERT_TRUE(spans.Build(plane.Get(), width, height));
            EXPECT_TRUE(spans.IsFormOf(plane.Get()));
            for (int cut = 0; cut < 12; ++cut) {
                const int left = cut == 0 ? 0 : static_cast<int>(rng() % width);
                const int right = cut == 0 ? width : left + 1 + static_cast<int>(rng() % (width - left));
                const int top = cut == 0 ? 0 : static_cast<int>(rng() % height);
                const int bottom = cut == 0 ? height : top + 1 + static_cast<int>(rng() % (height - top));
                const CRect sr(left, top, right, bottom);
                const CRect dr = sr.Moved(3 - left, 1 - top);
                ASSERT_TRUE(SpansDrawAsTheWalk(spans, plane, width, sr, dr, width + 6, height + 2, round))
                    << "width " << width << " cut " << left << ".." << right << " rows " << top << ".." << bottom
                    << " baseline " << baseline;
            }
        }
    }
    platform::SetForceBaselineVectors(false);
}

// One span a row of every length from 1 to 200 pixels, behind a skip of 0 to 2: each copy writes
// its own pixels and not one beside them (the copy changes form at 16, 32, 64, 96 and 128 bytes).
TEST(RunLengthSpans16Test, EverySpanLengthWritesExactlyItsPixels) {
    FillSpanTables();
    constexpr int kLongest = 200;
    constexpr int kWidth = kLongest + 2;
    std::mt19937 rng(7);
    std::vector<Bytes> rows;
    for (int length = 1; length <= kLongest; ++length) {
        Bytes row;
        const int skip = length % 3;
        if (skip > 0) {
            row.push_back(Skip(skip));
        }
        for (int left = length; left > 0;) {
            const int n = std::min(left, 63);
            row.push_back(Literal(n));
            for (int p = 0; p < 2 * n; ++p) {
                row.push_back(static_cast<uint8_t>(rng()));
            }
            left -= n;
        }
        for (int rest = kWidth - skip - length; rest > 0; rest -= 127) {
            row.push_back(Skip(std::min(rest, 127)));
        }
        rows.push_back(row);
    }
    const OwnedPlane plane(rows);
    RunLengthSpans16 spans;
    ASSERT_TRUE(spans.Build(plane.Get(), kWidth, kLongest));
    EXPECT_EQ(spans.GetSpanCount(), kLongest);
    for (const bool baseline : {false, true}) {
        platform::SetForceBaselineVectors(baseline);
        for (const int left : {0, 1, 5}) {
            const CRect sr(left, 0, kWidth, kLongest);
            const CRect dr = sr.Moved(1, 1);
            ASSERT_TRUE(SpansDrawAsTheWalk(spans, plane, kWidth, sr, dr, kWidth + 2, kLongest + 2, left))
                << "left " << left << " baseline " << baseline;
        }
    }
    platform::SetForceBaselineVectors(false);
}

// The alpha bytes of a row's runs, in order: one per literal pixel, one per fill.
Bytes AlphasOf(const Bytes& row, std::mt19937& rng) {
    Bytes alphas;
    for (size_t at = 0; at < row.size();) {
        const uint8_t c = row[at++];
        if ((c & 0x80) != 0) {
            continue;
        }
        const int n = c & 0x3F;
        const bool literal = (c & 0x40) != 0;
        for (int p = 0; p < (literal ? n : 1); ++p) {
            alphas.push_back(static_cast<uint8_t>(rng()));
        }
        at += literal ? 2 * static_cast<size_t>(n) : 2;
    }
    return alphas;
}

// Narrow frames (glyphs) drawn whole from their row registers give the bytes of the in-place run
// walk, with the plain and the accelerated blends, the translucent plane present or not.
TEST(RunLengthSpans16Test, NarrowRowsDrawThePixelsOfTheRunWalk) {
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        const int width = 1 + static_cast<int>(rng() % 8);
        const int height = 1 + static_cast<int>(rng() % 5);
        const bool withTranslucent = round % 5 != 0;
        std::vector<Bytes> opaqueRows;
        std::vector<Bytes> translucentRows;
        std::vector<Bytes> alphaRows;
        for (int y = 0; y < height; ++y) {
            opaqueRows.push_back(RandomRow(rng, width));
            translucentRows.push_back(RandomRow(rng, width));
            alphaRows.push_back(AlphasOf(translucentRows.back(), rng));
        }
        const OwnedPlane opaque(opaqueRows);
        const OwnedPlane translucent(translucentRows);
        const OwnedPlane alphas(alphaRows);
        const RunLengthPlane none{nullptr, nullptr};
        RunLengthSpans16 spans;
        ASSERT_TRUE(spans.Build(opaque.Get(), width, height));
        ASSERT_TRUE(
            spans.BuildNarrowRows(withTranslucent ? translucent.Get() : none, withTranslucent ? alphas.Get() : none));
        for (const bool rounded : {false, true}) {
            const Bytes background = NoiseBytes(static_cast<size_t>(2 * 12 * (height + 2)), round);
            auto expected = MakeRawFrame(12, height + 2, 16, background);
            auto got = MakeRawFrame(12, height + 2, 16, background);
            const CRect sr(0, 0, width, height);
            const CRect dr = sr.Moved(2, 1);
            DrawRunLength16PlanesInPlace(opaque.Get(), withTranslucent ? translucent.Get() : none,
                                         withTranslucent ? alphas.Get() : none, width, sr,
                                         MakeRunLengthTarget(*expected), dr, rounded);
            ASSERT_TRUE(spans.DrawNarrow(MakeRunLengthTarget(*got), 2, 1, rounded,
                                         withTranslucent ? translucent.plane.block : nullptr,
                                         withTranslucent ? alphas.plane.block : nullptr));
            ASSERT_EQ(PixelBytes(*got), PixelBytes(*expected)) << "round " << round << " rounded " << rounded;
            // Too near the row's end for eight lanes, or other translucent blocks: nothing drawn.
            EXPECT_FALSE(spans.DrawNarrow(MakeRunLengthTarget(*got), 5, 1, rounded,
                                          withTranslucent ? translucent.plane.block : nullptr,
                                          withTranslucent ? alphas.plane.block : nullptr));
            EXPECT_FALSE(spans.DrawNarrow(MakeRunLengthTarget(*got), 2, 1, rounded, opaque.plane.block,
                                          withTranslucent ? alphas.plane.block : nullptr));
            EXPECT_EQ(PixelBytes(*got), PixelBytes(*expected));
        }
    }
}

TEST(RunLengthSpans16Test, RunsThatTouchBecomeOneSpanAndSkipsSplitThem) {
    const std::vector<Bytes> rows = {
        {Literal(2), 1, 0, 2, 0, Literal(1), 3, 0, Fill(8), 4, 0, Skip(3), Literal(1), 5, 0, Skip(1)},
        {Skip(16)},
    };
    const OwnedPlane plane(rows);
    RunLengthSpans16 spans;
    ASSERT_TRUE(spans.Build(plane.Get(), 16, 2));
    EXPECT_EQ(spans.GetSpanCount(), 2);
}

TEST(RunLengthSpans16Test, RowsThatLeaveTheirBlockOrPassTheWidthAreRefused) {
    const std::vector<std::vector<Bytes>> bad = {
        {{Literal(5), 1, 0}},        // the literal's values run past the block
        {{Fill(9), 1, 0}},           // more pixels than the width
        {{Skip(2), Literal(1), 1}},  // half a value
        {{Skip(4)}},                 // the row ends before the width
    };
    for (const auto& rows : bad) {
        const OwnedPlane plane(rows);
        RunLengthSpans16 spans;
        EXPECT_FALSE(spans.Build(plane.Get(), 8, 1));
        EXPECT_FALSE(spans.IsFormOf(plane.Get()));
    }
}

// A frame makes its form on first use and makes it again when block 0 changes.
TEST(RunLengthSpans16Test, AFrameRemakesItsFormForANewBlock) {
    auto frame =
        blittest::MakeRunLengthFrame(4, 1, 16, kFrameStorageLayered, {{0, {{Literal(4), 1, 0, 2, 0, 3, 0, 4, 0}}}});
    const RunLengthSpans16* first = frame->GetOpaqueSpans16();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsFormOf({frame->GetPixels(), frame->GetRowOffsets()}));
    const Plane other = MakePlane({{Skip(1), Fill(3), 7, 0}});
    frame->SetBlock(0, other.block, other.rows);
    const RunLengthSpans16* second = frame->GetOpaqueSpans16();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsFormOf({frame->GetPixels(), frame->GetRowOffsets()}));
    auto raw = MakeRawFrame(4, 1, 16);
    EXPECT_EQ(raw->GetOpaqueSpans16(), nullptr);
}

// Once the screen renews the budget, the draws of one frame make forms up to it (and always one);
// a form past it waits for the next renewal, and its frame is drawn from the stored codes meanwhile.
TEST(RunLengthSpans16Test, FormsAreMadeWithinEachFramesBudget) {
    Bytes row;
    for (int left = 400; left > 0; left -= 63) {
        row.insert(row.end(), {Fill(std::min(left, 63)), 0x34, 0x12});
    }
    const std::vector<Bytes> rows(300, row);  // 120,000 pixels: two pass the budget
    auto first = blittest::MakeRunLengthFrame(400, 300, 16, kFrameStorageLayered, {{0, rows}});
    auto second = blittest::MakeRunLengthFrame(400, 300, 16, kFrameStorageLayered, {{0, rows}});
    auto small = blittest::MakeRunLengthFrame(4, 1, 16, kFrameStorageLayered, {{0, {{Fill(4), 1, 0}}}});
    ASSERT_GT(2 * 400 * 300, CFrame::kFormPixelsPerFrame);

    CFrame::RenewFormBudget();
    EXPECT_NE(first->GetOpaqueSpans16(), nullptr);
    EXPECT_EQ(second->GetOpaqueSpans16(), nullptr);
    auto target = MakeRawFrame(400, 300, 16);
    const CRect whole(0, 0, 400, 300);
    DrawRunLength16AtFullAlpha(*second, whole, *target, whole, false);
    EXPECT_EQ(target->GetPixels()[2 * (400 * 300 - 1)], 0x34);

    CFrame::RenewFormBudget();
    EXPECT_NE(first->GetOpaqueSpans16(), nullptr);  // made already: nothing taken
    EXPECT_NE(second->GetOpaqueSpans16(), nullptr);
    EXPECT_NE(small->GetOpaqueSpans16(), nullptr);  // within what is left
    CFrame::EndFormBudget();
}

}  // namespace
