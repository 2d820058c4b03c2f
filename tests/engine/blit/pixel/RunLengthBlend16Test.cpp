// The translucent plane's groups of eight lanes against the run walk over the stored codes, at
// every cut of the rows, in SSE2 and AVX2 registers.
#include "engine/blit/pixel/RunLengthBlend16.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/graphics/Frame.h"
#include "tests/engine/blit/BlitTestFrames.h"

namespace {

using blittest::Bytes;
using blittest::MakePlane;
using blittest::Plane;

// Owns a value plane and its alpha plane made by MakePlane. The destructor returns all four blocks
// through CFrame::FreeBlock, and Values and Alphas give views that do not own them.
struct Planes {
    Plane values;
    Plane alphas;

    ~Planes() {
        CFrame::FreeBlock(values.block);
        CFrame::FreeBlock(values.rows);
        CFrame::FreeBlock(alphas.block);
        CFrame::FreeBlock(alphas.rows);
    }
    RunLengthPlane Values() const { return {values.block, values.rows}; }
    RunLengthPlane Alphas() const { return {alphas.block, alphas.rows}; }
};

// Rows of w pixels: skips, literal and fill runs of 1 to 20 pixels (runs of fewer than eight and
// more, so that groups hold several runs and runs several groups), and empty runs.
void RandomRows(int w, int h, std::mt19937& rng, Planes& planes) {
    // Both bounds of the distribution are inclusive.
    const auto random = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<Bytes> codes;
    std::vector<Bytes> alphas;
    for (int y = 0; y < h; ++y) {
        Bytes row;
        Bytes rowAlphas;
        for (int x = 0; x < w;) {
            const int kind = random(0, 9);
            // Kind 0, one draw in ten, adds an empty fill: code 0x00, two value bytes and one
            // alpha byte, with no advance of x. The reader must consume these bytes without
            // drawing anything.
            if (kind == 0) {
                row.push_back(0x00);  // a fill of nothing: its value and alpha byte
                row.push_back(0x12);
                row.push_back(0x34);
                rowAlphas.push_back(0x56);
                continue;
            }
            // Skips are capped at 10 pixels and literals and fills at 20, and none may pass the
            // row's end, so each row covers exactly w pixels.
            const int n = kind <= 2 ? random(1, std::min(w - x, 10)) : random(1, std::min(w - x, 20));
            if (kind <= 2) {
                row.push_back(blittest::Skip(n));
            } else if (kind <= 6) {
                // A literal adds two value bytes and one alpha byte for each pixel; a fill adds
                // one of each for the whole run.
                row.push_back(blittest::Literal(n));
                for (int p = 0; p < n; ++p) {
                    row.push_back(static_cast<uint8_t>(random(0, 255)));
                    row.push_back(static_cast<uint8_t>(random(0, 255)));
                    rowAlphas.push_back(static_cast<uint8_t>(random(0, 255)));
                }
            } else {
                row.push_back(blittest::Fill(n));
                row.push_back(static_cast<uint8_t>(random(0, 255)));
                row.push_back(static_cast<uint8_t>(random(0, 255)));
                rowAlphas.push_back(static_cast<uint8_t>(random(0, 255)));
            }
            x += n;
        }
        codes.push_back(row);
        alphas.push_back(rowAlphas);
    }
    planes.values = MakePlane(codes);
    planes.alphas = MakePlane(alphas);
}

// A 16-bit destination of exactly the given size (a 16-byte access past its last row is a heap
// overflow under AddressSanitizer).
struct Destination {
    std::vector<uint16_t> pixels;
    std::vector<int32_t> rows;
    int width;

    // The pixels start as seeded noise, so a kernel that writes outside its run leaves a
    // difference. Row y starts at y*w.
    Destination(int w, int h, uint32_t seed) : pixels(static_cast<size_t>(w) * h), width(w) {
        std::mt19937 rng(seed);
        for (uint16_t& p : pixels) {
            p = static_cast<uint16_t>(rng());
        }
        for (int y = 0; y < h; ++y) {
            rows.push_back(y * w);
        }
    }
    RunLengthTarget Target() { return {reinterpret_cast<uint8_t*>(pixels.data()), rows.data(), width, 2, width}; }
};

TEST(RunLengthBlend16Test, GroupsGiveTheRunWalksPixelsAtEveryCut) {
    std::mt19937 rng(35);
    const int w = 37;
    const int h = 6;
    Planes planes;
    RandomRows(w, h, rng, planes);
    const RunLengthPlane alphaPlane = planes.Alphas();
    // The planes must pass the well-formed check, with the alpha plane, before any form is built
    // from them.
    ASSERT_TRUE(IsWellFormedRunLengthPlane(planes.Values(), w, h, 2, &alphaPlane));
    for (bool rounded : {false, true}) {
        RunLengthBlend16 form;
        ASSERT_TRUE(form.Build(planes.Values(), planes.Alphas(), w, h, rounded));
        ASSERT_GT(form.GetGroupCount(), h);
        // Every left and right column cut is combined with full rows and with rows 1 to h-2, so
        // groups are entered and left part way through.
        for (int left = 0; left < w; ++left) {
            for (int right = left + 1; right <= w; ++right) {
                for (const auto& [top, bottom] : {std::pair{0, h}, std::pair{1, h - 2}}) {
                    // The blit at the destination's edges, and inside a margin of three pixels.
                    for (int margin : {0, 3}) {
                        const CRect sr(left, top, right, bottom);
                        const int dw = sr.Width() + 2 * margin;
                        const int dh = sr.Height() + 2 * margin;
                        const CRect dr(margin, margin, margin + sr.Width(), margin + sr.Height());
                        Destination expected(dw, dh, 7);
                        // The reference is the in-place run walk with no opaque plane, drawn into
                        // a destination with the same seed as each actual one.
                        DrawRunLength16PlanesInPlace({nullptr, nullptr}, planes.Values(), planes.Alphas(), w, sr,
                                                     expected.Target(), dr, rounded);
                        // Draw and DrawSse2 must both equal the reference byte for byte, for both
                        // settings of rounded.
                        for (bool sse2 : {false, true}) {
                            Destination actual(dw, dh, 7);
                            if (sse2) {
                                form.DrawSse2(sr, actual.Target(), dr);
                            } else {
                                form.Draw(sr, actual.Target(), dr);
                            }
                            ASSERT_EQ(actual.pixels, expected.pixels)
                                << "cut (" << left << ", " << top << ", " << right << ", " << bottom << ") margin "
                                << margin << " rounded " << rounded << " sse2 " << sse2;
                        }
                    }
                }
            }
        }
    }
}

// Build refuses a width of 7, narrower than a group of eight. It refuses 15, which the rows' 16
// pixels overrun, and a missing alpha plane. A form that has only failed builds matches no planes.
TEST(RunLengthBlend16Test, FormsAreRefusedOrKeptByTheirPlanes) {
    std::mt19937 rng(36);
    Planes planes;
    RandomRows(16, 3, rng, planes);
    RunLengthBlend16 form;
    EXPECT_FALSE(form.Build(planes.Values(), planes.Alphas(), 7, 3, false)) << "narrower than a group";
    EXPECT_FALSE(form.Build(planes.Values(), planes.Alphas(), 15, 3, false)) << "runs past the width";
    EXPECT_FALSE(form.Build(planes.Values(), {nullptr, nullptr}, 16, 3, false)) << "no alpha plane";
    EXPECT_FALSE(form.IsFormOf(planes.Values(), planes.Alphas()));
    // After a good build, IsFormOf holds only for the same value and alpha planes. Replacing
    // either one with another random plane fails.
    ASSERT_TRUE(form.Build(planes.Values(), planes.Alphas(), 16, 3, true));
    EXPECT_TRUE(form.IsFormOf(planes.Values(), planes.Alphas()));
    Planes other;
    RandomRows(16, 3, rng, other);
    EXPECT_FALSE(form.IsFormOf(other.Values(), planes.Alphas()));
    EXPECT_FALSE(form.IsFormOf(planes.Values(), other.Alphas()));
}

}  // namespace
