// Run-length frames drawn through the row readers: the planes each drawing hands to the readers
// (recorded), and whole blits of random run-length frames through the real kernels compared with a
// model of the rows.
#include "engine/blit/RunLengthBlit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/blit/DefaultBlit.h"
#include "engine/blit/PaletteBlendTables.h"
#include "engine/blit/pixel/Rect.h"
#include "engine/blit/pixel/SpanTables.h"
#include "platform/CpuFeatures.h"
#include "tests/engine/blit/BlitTestFrames.h"
#include "tests/engine/blit/pixel/RecordingSpans.h"

namespace {

using blittest::Bytes;
using blittest::Fill;
using blittest::Literal;
using blittest::MakePlane;
using blittest::MakeRawFrame;
using blittest::MakeRunLengthFrame;
using blittest::NoiseBytes;
using blittest::PixelBytes;
using blittest::Plane;
using blittest::Skip;
using spantest::Call;
using spantest::callBase;
using spantest::calls;
using spantest::RecordingAlphaPair;
using spantest::RecordingPair;

// A concrete CBlitType that the tests construct directly to set an alpha and read back its byte
// and step.
class TestBlit : public CBlitType {
public:
    TestBlit() = default;
};

TEST(RunLengthFramesTest, LayeredDrawingPicksPlanesByTheAlphaStep) {
    // One 4-pixel fill per plane; the plane's value says which plane, the kernel's tag which level.
    auto frame = MakeRunLengthFrame(
        4, 1, 8, kStorageBanded,
        {{0, {{Fill(4), 10}}}, {4, {{Fill(4), 14}}}, {3, {{Fill(4), 13}}}, {2, {{Fill(4), 12}}}, {1, {{Fill(4), 11}}}});
    // Each recording kernel carries its level as a tag, so a recorded call shows which level drew
    // it.
    const SpanPair levels[5] = {RecordingPair<1, 0>(), RecordingPair<1, 1>(), RecordingPair<1, 2>(),
                                RecordingPair<1, 3>(), RecordingPair<1, 4>()};
    struct Case {
        int step;
        std::vector<std::pair<uint32_t, int>> drawn;  // (plane value, level) in drawing order
    };
    // Step s draws plane 0 at level s and then planes 4, 3, 2, 1 at the levels after it, stopping
    // past level 4; for example step 2 draws planes 0, 4 and 3 at levels 2, 3 and 4, and step 5
    // draws nothing.
    const Case cases[] = {
        {0, {{10, 0}, {14, 1}, {13, 2}, {12, 3}, {11, 4}}},
        {1, {{10, 1}, {14, 2}, {13, 3}, {12, 4}}},
        {2, {{10, 2}, {14, 3}, {13, 4}}},  // alpha 0.5: 60 %, 40 %, 20 %
        {4, {{10, 4}}},
        {5, {}},
    };
    for (const Case& c : cases) {
        auto destination = MakeRawFrame(4, 1, 8);
        // calls is shared by all recording kernels, so it is cleared for each case; callBase makes
        // recorded positions byte offsets into this destination.
        calls.clear();
        callBase = destination->GetPixels();
        DrawLayeredRunLength8(*frame, CRect(0, 0, 4, 1), *destination, CRect(0, 0, 4, 1), c.step, levels);
        std::vector<std::pair<uint32_t, int>> drawn;
        for (const Call& call : calls) {
            drawn.emplace_back(call.fill, call.tag);
        }
        EXPECT_EQ(drawn, c.drawn) << "step " << c.step;
    }

    // Absent planes are skipped.
    auto sparse = MakeRunLengthFrame(4, 1, 8, kStorageBanded, {{0, {{Fill(4), 10}}}, {3, {{Fill(4), 13}}}});
    auto destination = MakeRawFrame(4, 1, 8);
    calls.clear();
    callBase = destination->GetPixels();
    DrawLayeredRunLength8(*sparse, CRect(0, 0, 4, 1), *destination, CRect(0, 0, 4, 1), 0, levels);
    // Plane 3 keeps level 2, its own place in the order, even though plane 4 before it is absent.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].fill, 13u);
    EXPECT_EQ(calls[1].tag, 2);
}

TEST(RunLengthFramesTest, TwoPassDrawingSkipsAMissingTranslucentLayer) {
    // A layered 16-bit frame with only plane 0: a fill of four pixels with the value bytes 1, 0.
    auto opaqueOnly = MakeRunLengthFrame(4, 1, 16, kStorageLayered, {{0, {{Fill(4), 1, 0}}}});
    auto destination = MakeRawFrame(4, 1, 16);
    calls.clear();
    callBase = destination->GetPixels();
    DrawTwoPassRunLength(*opaqueOnly, CRect(0, 0, 4, 1), *destination, CRect(0, 0, 4, 1), RecordingPair<2>(),
                         RecordingAlphaPair<2>());
    // With no translucent plane, only the opaque pass runs, and it records one fill.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, 'F');

    auto both = MakeRunLengthFrame(4, 1, 16, kStorageLayered,
                                   {{0, {{Fill(2), 1, 0, Skip(2)}}}, {4, {{Skip(2), Fill(2), 2, 0}}}, {3, {{0x80}}}});
    calls.clear();
    DrawTwoPassRunLength(*both, CRect(0, 0, 4, 1), *destination, CRect(0, 0, 4, 1), RecordingPair<2>(),
                         RecordingAlphaPair<2>());
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, 'F');
    EXPECT_EQ(calls[1].kind, 'f');
    // 'f' is the translucent fill; byte offset 4 is pixel 2 at two bytes per pixel.
    EXPECT_EQ(calls[1].at, 4);
    EXPECT_EQ(calls[1].alphas, Bytes{0x80});
}

// ---------------------------------------------------------------------------------------------
// Whole blits through the real kernels against a model of the rows.

struct ModelPixel {
    // present is set for pixels covered by a literal or a fill; skipped pixels are left unset.
    bool present = false;
    bool fill = false;
    uint32_t value = 0;
    uint8_t alpha = 0;
    // The start and length of the pixel's run, so that clipping can find the piece of the run that
    // is drawn.
    int runStart = 0;
    int runLength = 0;
};

struct ModelRow {
    std::vector<ModelPixel> pixels;
    // codes is the encoded row and alphas the matching alpha bytes, in the order the runs use
    // them.
    Bytes codes;
    Bytes alphas;
};

// A random row covering width pixels, with zero-length runs mixed in.
ModelRow RandomRow(int width, int pixelSize, std::mt19937& rng) {
    ModelRow row;
    row.pixels.resize(static_cast<size_t>(width));
    const auto random = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int x = 0;
    while (x < width) {
        // Kind 0 (one draw in ten) adds a zero-width code, kinds 1 to 3 a skip, kinds 4 to 6 a
        // literal and kinds 7 to 9 a fill.
        const int kind = random(0, 9);
        const int remaining = width - x;
        if (kind == 0) {
            const int empty = random(0, 2);
            // One of three zero-width codes; the 0x00 one still carries one pixel value and one
            // alpha, but x does not move, so no model pixel takes them.
            row.codes.push_back(empty == 0 ? 0x80 : empty == 1 ? 0x40 : 0x00);
            if (empty == 2) {
                for (int b = 0; b < pixelSize; ++b) {
                    row.codes.push_back(static_cast<uint8_t>(random(0, 255)));
                }
                row.alphas.push_back(static_cast<uint8_t>(random(0, 255)));
            }
        } else if (kind <= 3) {
            // Skips are up to 127 pixels long and literals and fills up to 63, and neither may
            // pass the row's end.
            const int n = random(1, std::min(remaining, 127));
            row.codes.push_back(Skip(n));
            x += n;
        } else {
            const bool fill = kind >= 7;
            const int n = random(1, std::min(remaining, 63));
            row.codes.push_back(fill ? Fill(n) : Literal(n));
            const uint8_t runAlpha = static_cast<uint8_t>(random(0, 255));
            uint32_t value = 0;
            for (int p = 0; p < n; ++p) {
                // A fill stores its value once, at its first pixel; a literal stores a value for
                // each pixel.
                if (p == 0 || !fill) {
                    value = 0;
                    for (int b = 0; b < pixelSize; ++b) {
                        const auto byte = static_cast<uint8_t>(random(0, 255));
                        row.codes.push_back(byte);
                        value |= static_cast<uint32_t>(byte) << (8 * b);
                    }
                }
                // A fill uses one alpha for its whole run and writes it once; a literal gets a new
                // alpha for each pixel.
                const uint8_t alpha = fill ? runAlpha : static_cast<uint8_t>(random(0, 255));
                if (p == 0 || !fill) {
                    row.alphas.push_back(alpha);
                }
                row.pixels[static_cast<size_t>(x + p)] = {true, fill, value, alpha, x, n};
            }
            x += n;
        }
    }
    return row;
}

using Model = std::vector<ModelRow>;

Model RandomPlane(int width, int height, int pixelSize, std::mt19937& rng) {
    Model model;
    for (int y = 0; y < height; ++y) {
        model.push_back(RandomRow(width, pixelSize, rng));
    }
    return model;
}

// The codes and alphas of each row are split out in the form MakeRunLengthFrame takes for its
// planes.
std::vector<Bytes> Codes(const Model& model) {
    std::vector<Bytes> rows;
    for (const ModelRow& row : model) {
        rows.push_back(row.codes);
    }
    return rows;
}

std::vector<Bytes> Alphas(const Model& model) {
    std::vector<Bytes> rows;
    for (const ModelRow& row : model) {
        rows.push_back(row.alphas);
    }
    return rows;
}

// What one drawn pixel does: the pixel, its position in the drawn piece of its run and that piece's
// length.
using ModelRule = std::function<void(uint8_t* d, const ModelPixel& p, int position, int pieceLength)>;

// Position and piece length are measured within the clipped part of the run: a run over columns 10
// to 19 clipped to 14 to 17 has a piece of 4, and column 15 has position 1.
void ApplyModel(const Model& model, const CRect& sr, const CRect& dr, uint8_t* pixels, int pitch, int pixelSize,
                const ModelRule& rule) {
    for (int y = sr.top; y < sr.bottom; ++y) {
        for (int c = sr.left; c < sr.right; ++c) {
            const ModelPixel& p = model[static_cast<size_t>(y)].pixels[static_cast<size_t>(c)];
            if (!p.present) {
                continue;
            }
            const int start = std::max(p.runStart, sr.left);
            const int end = std::min(p.runStart + p.runLength, sr.right);
            // The destination row is dr.top plus the source row's offset from sr.top; pitch is
            // counted in pixels, so the whole offset is scaled by pixelSize.
            uint8_t* d = pixels + ((dr.top + y - sr.top) * pitch + dr.left + c - sr.left) * pixelSize;
            rule(d, p, c - start, end - start);
        }
    }
}

// Reads the two bytes little-endian, low byte first.
uint32_t Load16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }

void Store16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Blends 565 channels as d + floor((s - d) x level / steps), with 5-bit levels (a >> 3) over 32
// for red and blue and a 6-bit level (a >> 2) over 64 for green; at a = 255, red from 0 toward 31
// reaches only floor(31 x 31 / 32) = 30.
uint32_t PlainBlend(uint32_t d, uint32_t s, int a) {
    const auto channel = [](int dc, int sc, int level, int steps) {
        return dc + static_cast<int>(std::floor(static_cast<double>((sc - dc) * level) / steps));
    };
    const int r = channel(static_cast<int>(d >> 11), static_cast<int>(s >> 11), a >> 3, 32);
    const int g = channel(static_cast<int>(d >> 5) & 63, static_cast<int>(s >> 5) & 63, a >> 2, 64);
    const int b = channel(static_cast<int>(d) & 31, static_cast<int>(s) & 31, a >> 3, 32);
    return static_cast<uint32_t>(r << 11 | g << 5 | b);
}

// Takes the weighted mean of the two channels over 31 (or 63 for green) and rounds it, so at a =
// 255 the level equals the maximum and the result is the source exactly.
uint32_t RoundedBlend(uint32_t d, uint32_t s, int a) {
    const auto channel = [](int dc, int sc, int level, int max) {
        return static_cast<int>(std::lround(static_cast<double>(sc * level + dc * (max - level)) / max));
    };
    const int r = channel(static_cast<int>(d >> 11), static_cast<int>(s >> 11), a >> 3, 31);
    const int g = channel(static_cast<int>(d >> 5) & 63, static_cast<int>(s >> 5) & 63, a >> 2, 63);
    const int b = channel(static_cast<int>(d) & 31, static_cast<int>(s) & 31, a >> 3, 31);
    return static_cast<uint32_t>(r << 11 | g << 5 | b);
}

// Clip rectangles touching every edge, the whole frame, and single rows and columns.
std::vector<CRect> ClipsFor(int w, int h, std::mt19937& rng) {
    std::vector<CRect> clips = {
        CRect(0, 0, w, h), CRect(1, 0, w, h),     CRect(0, 0, w - 1, h), CRect(3, 1, w - 5, h - 1),
        CRect(0, 2, w, 3), CRect(w - 1, 0, w, h), CRect(0, 0, 1, h),     CRect(w / 2, 0, w / 2 + 1, h)};
    // Twelve random rectangles follow; each has at least one column and one row because right is
    // drawn above left and bottom above top.
    for (int i = 0; i < 12; ++i) {
        const int l = std::uniform_int_distribution<int>(0, w - 1)(rng);
        const int r = std::uniform_int_distribution<int>(l + 1, w)(rng);
        const int t = std::uniform_int_distribution<int>(0, h - 1)(rng);
        const int b = std::uniform_int_distribution<int>(t + 1, h)(rng);
        clips.emplace_back(l, t, r, b);
    }
    return clips;
}

// Draws the frame through the routine for each clip into a noisy destination with a margin of
// guard pixels around the rectangle, and compares every byte with the model.
void CheckAgainstModel(const std::string& name, CFrame& source, BlitterRoutine routine, CBlitType& type,
                       int destinationBits, const std::function<void(const CRect&, const CRect&, CFrame&)>& model,
                       std::mt19937& rng) {
    const int w = source.GetWidth();
    const int h = source.GetHeight();
    const int db = destinationBits / 8;
    for (const CRect& sr : ClipsFor(w, h, rng)) {
        // A margin of 3 pixels at the left and right and 2 at the top and bottom surrounds the
        // drawn rectangle; expected keeps the same noise there, so any stray write fails the
        // comparison.
        const int dw = sr.Width() + 6;
        const int dh = sr.Height() + 4;
        auto destination = MakeRawFrame(dw, dh, destinationBits, NoiseBytes(static_cast<size_t>(dw) * dh * db, 77));
        // expected starts as a copy of the noisy destination, and the model then changes only the
        // pixels it draws.
        auto expected = MakeRawFrame(dw, dh, destinationBits, PixelBytes(*destination));
        const CRect dr(3, 2, 3 + sr.Width(), 2 + sr.Height());
        model(sr, dr, *expected);
        routine(source, sr, *destination, dr, type);
        const Bytes actual = PixelBytes(*destination);
        const Bytes wanted = PixelBytes(*expected);
        for (size_t i = 0; i < actual.size(); ++i) {
            const int pixel = static_cast<int>(i) / db;
            // ASSERT stops at the first wrong byte and reports its channel byte, its pixel
            // position and the clip.
            ASSERT_EQ(actual[i], wanted[i])
                << name << ": byte " << i % db << " of (" << pixel % dw << ", " << pixel / dw << ") for source rect ("
                << sr.left << ", " << sr.top << ", " << sr.right << ", " << sr.bottom << ")";
        }
    }
}

// A 16-bit layered frame drawn on 16 bits at alpha byte a (global: below 1.0) with the plain or
// the accelerated set.
std::function<void(const CRect&, const CRect&, CFrame&)> Model16(const Model& opaque, const Model& translucent, int a,
                                                                 bool global, bool accelerated) {
    // The opaque plane is applied first and the translucent one over it, in the order the frame is
    // drawn.
    return [&opaque, &translucent, a, global, accelerated](const CRect& sr, const CRect& dr, CFrame& expected) {
        const int pitch = expected.GetWidth();
        ApplyModel(opaque, sr, dr, expected.GetPixels(), pitch, 2,
                   [&](uint8_t* d, const ModelPixel& p, int position, int piece) {
                       if (!global) {
                           Store16(d, p.value);
                       } else if (accelerated && position < piece / 4 * 4) {
                           Store16(d, RoundedBlend(Load16(d), p.value, a));
                       } else {
                           Store16(d, PlainBlend(Load16(d), p.value, a));
                       }
                   });
        ApplyModel(translucent, sr, dr, expected.GetPixels(), pitch, 2,
                   [&](uint8_t* d, const ModelPixel& p, int position, int piece) {
                       const bool block = accelerated && position < piece / 4 * 4;
                       // Under a global factor, each pixel's alpha is scaled by a / 255; for
                       // example alpha 200 at a = 153 gives 30600 / 255 = 120, while the block
                       // path for literals gives 30600 >> 8 = 119.
                       int level = global ? p.alpha * a / 255 : p.alpha;
                       if (block && global && !p.fill) {
                           level = (p.alpha * a) >> 8;  // the blocks scale without the row
                       }
                       Store16(d,
                               block ? RoundedBlend(Load16(d), p.value, level) : PlainBlend(Load16(d), p.value, level));
                   });
    };
}

class RunLengthBlitTest : public ::testing::Test {
protected:
    // The kernels read the alpha and span tables, so both are filled before any blit; the fixed
    // seed makes every random frame and clip repeatable.
    void SetUp() override {
        BuildAlphaTables();
        FillSpanTables();
    }
    std::mt19937 rng{1234};
};

TEST_F(RunLengthBlitTest, SixteenBitFramesOnSixteenBitsMatchTheModel) {
    const int w = 150;
    const int h = 6;
    const Model opaque = RandomPlane(w, h, 2, rng);
    const Model translucent = RandomPlane(w, h, 2, rng);
    auto frame = MakeRunLengthFrame(w, h, 16, kStorageLayered,
                                    {{0, Codes(opaque)}, {4, Codes(translucent)}, {3, Alphas(translucent)}});
    // Checks that each encoded plane decodes to exactly w x h pixels of 2 bytes; the translucent
    // plane is checked together with its alpha plane.
    ASSERT_TRUE(IsWellFormedRunLengthPlane({frame->GetPixels(), frame->GetRowOffsets()}, w, h, 2));
    const RunLengthPlane alphaPlane{frame->GetLayer3Pixels(), frame->GetLayer3RowOffsets()};
    ASSERT_TRUE(
        IsWellFormedRunLengthPlane({frame->GetLayer4Pixels(), frame->GetLayer4RowOffsets()}, w, h, 2, &alphaPlane));

    for (float alpha : {1.0f, 0.6f, 0.02f}) {
        TestBlit type;
        type.SetAlpha(alpha);
        const int a = type.GetAlphaByte();
        // Only a factor below 1.0 blends the opaque plane; at 1.0 it is copied.
        const bool global = alpha != 1.0f;
        for (bool accelerated : {false, true}) {
            const auto model = Model16(opaque, translucent, a, global, accelerated);
            CheckAgainstModel(std::string(accelerated ? "accelerated" : "plain") + " at " + std::to_string(alpha),
                              *frame, accelerated ? &BlitRle16To16MMX : &BlitRle16To16, type, 16, model, rng);
        }
    }
}

// At blend factor 1.0 the translucent plane is drawn from its groups of eight lanes: frames from
// one group wide (groups at a row's end overlap the one before) to many, in SSE2 and AVX2
// registers, at every clip of CheckAgainstModel.
TEST_F(RunLengthBlitTest, SixteenBitTranslucentGroupsMatchTheModelInBothRegisterWidths) {
    // Widths that are and are not multiples of eight, from one group to many, so partial groups at
    // a row's end are exercised.
    for (int w : {8, 9, 12, 15, 16, 23, 64, 150}) {
        const int h = 9;
        const Model opaque = RandomPlane(w, h, 2, rng);
        const Model translucent = RandomPlane(w, h, 2, rng);
        auto frame = MakeRunLengthFrame(w, h, 16, kStorageLayered,
                                        {{0, Codes(opaque)}, {4, Codes(translucent)}, {3, Alphas(translucent)}});
        TestBlit type;
        type.SetAlpha(1.0f);
        for (bool sse2 : {false, true}) {
            // The baseline vectors are forced for the pass labelled sse2 and left free for the one
            // labelled avx2.
            platform::SetForceBaselineVectors(sse2);
            for (bool accelerated : {false, true}) {
                // Both sets must supply a translucent blend for the frame at every width.
                ASSERT_NE(frame->GetTranslucentBlend16(accelerated), nullptr) << "width " << w;
                CheckAgainstModel(std::string(accelerated ? "accelerated" : "plain") + " width " + std::to_string(w) +
                                      (sse2 ? " sse2" : " avx2"),
                                  *frame, accelerated ? &BlitRle16To16MMX : &BlitRle16To16, type, 16,
                                  Model16(opaque, translucent, type.GetAlphaByte(), false, accelerated), rng);
            }
        }
        // The forced setting is shared with later tests, so it is restored after each width.
        platform::SetForceBaselineVectors(false);
    }
}

// At blend factor 1.0 both planes are converted as they stand; below it the opaque plane blends by
// the factor and the translucent one by each pixel's alpha times the factor, d + (s - d) x level /
// 255 truncated toward zero, and a 32-bit destination keeps its alpha byte.
TEST_F(RunLengthBlitTest, SixteenBitFramesOnDeeperFramesMatchTheModel) {
    const int w = 140;
    const int h = 5;
    const Model opaque = RandomPlane(w, h, 2, rng);
    const Model translucent = RandomPlane(w, h, 2, rng);
    auto frame = MakeRunLengthFrame(w, h, 16, kStorageLayered,
                                    {{0, Codes(opaque)}, {4, Codes(translucent)}, {3, Alphas(translucent)}});
    for (int bits : {24, 32}) {
        for (float alpha : {1.0f, 0.3f, 0.4f, 0.0f}) {
            TestBlit type;
            type.SetAlpha(alpha);
            const int a = type.GetAlphaByte();
            const bool global = alpha != 1.0f;
            const auto model = [&](const CRect& sr, const CRect& dr, CFrame& expected) {
                const auto draw = [bits, global](uint8_t* d, uint32_t p, int alphaByte, int level) {
                    // Widens 565 to blue, green, red bytes by shifting alone: red 31 becomes 248
                    // and green 63 becomes 252.
                    const uint8_t bgr[3] = {static_cast<uint8_t>((p & 31) << 3),
                                            static_cast<uint8_t>(((p >> 5) & 63) << 2),
                                            static_cast<uint8_t>((p >> 11) << 3)};
                    if (global) {
                        for (int c = 0; c < 3; ++c) {
                            // The move is truncated toward zero, so a darkening move of -50.2 (d
                            // 100 toward s 0 at level 128) becomes -50 and leaves 50.
                            const double moved = static_cast<double>((bgr[c] - d[c]) * level) / 255.0;
                            d[c] = static_cast<uint8_t>(d[c] + static_cast<int>(std::trunc(moved)));
                        }
                        return;
                    }
                    std::memcpy(d, bgr, 3);
                    // Only an unblended pixel on 32 bits writes the alpha byte: 255 for the opaque
                    // plane and the pixel's own alpha for the translucent one; a blended pixel
                    // leaves the destination's fourth byte as it was.
                    if (bits == 32) {
                        d[3] = static_cast<uint8_t>(alphaByte);
                    }
                };
                ApplyModel(opaque, sr, dr, expected.GetPixels(), expected.GetWidth(), bits / 8,
                           [&](uint8_t* d, const ModelPixel& p, int, int) { draw(d, p.value, 255, a); });
                ApplyModel(
                    translucent, sr, dr, expected.GetPixels(), expected.GetWidth(), bits / 8,
                    [&](uint8_t* d, const ModelPixel& p, int, int) { draw(d, p.value, p.alpha, p.alpha * a / 255); });
            };
            CheckAgainstModel(std::to_string(bits) + " bits at " + std::to_string(alpha), *frame,
                              bits == 24 ? &BlitRle16To24 : &BlitRle16To32, type, bits, model, rng);
        }
    }
}

TEST_F(RunLengthBlitTest, EightBitLayeredFramesMatchTheModel) {
    const int w = 130;
    const int h = 5;
    // planes[i] is the plane whose base level is i, so the frame below keys them 0, 4, 3, 2, 1.
    std::vector<Model> planes;  // by base level: block 0, layer 4, 3, 2, 1
    for (int i = 0; i < 5; ++i) {
        planes.push_back(RandomPlane(w, h, 1, rng));
    }
    auto frame = MakeRunLengthFrame(w, h, 8, kStorageBanded,
                                    {{0, Codes(planes[0])},
                                     {4, Codes(planes[1])},
                                     {3, Codes(planes[2])},
                                     {2, Codes(planes[3])},
                                     {1, Codes(planes[4])}});
    std::vector<uint8_t> table20(65536);
    std::vector<uint8_t> table40(65536);
    for (size_t i = 0; i < table20.size(); ++i) {
        // Formulas that differ by row and by column make a swapped index or a wrong table give a
        // different byte.
        table20[i] = static_cast<uint8_t>((i >> 8) * 5 + (i & 0xFF) * 3 + 1);
        table40[i] = static_cast<uint8_t>((i >> 8) * 9 + (i & 0xFF) * 7 + 2);
    }
    // The kernels read the blend tables through these pointers, so they are aimed at the synthetic
    // tables for this test.
    Alpha20_80Table = table20.data();
    Alpha40_60Table = table40.data();
    for (int i = 0; i < 256; ++i) {
        // Arbitrary 16-bit colours, so each palette index converts to a recognisable value.
        GamePalette565[i] = static_cast<uint32_t>(i * 257 + 11) & 0xFFFF;
    }

    for (float alpha : {1.0f, 0.9f, 0.5f, 0.25f, 0.0f}) {
        TestBlit type;
        type.SetAlpha(alpha);
        const int step = type.GetAlphaStep();
        for (int bits : {8, 16}) {
            const auto model = [&](const CRect& sr, const CRect& dr, CFrame& expected) {
                // A plane is drawn only while its base plus the step is at most 4: step 2 draws
                // bases 0, 1 and 2 at levels 2, 3 and 4.
                for (int base = 0; base + step <= 4; ++base) {
                    const int level = base + step;
                    ApplyModel(planes[static_cast<size_t>(base)], sr, dr, expected.GetPixels(), expected.GetWidth(),
                               bits / 8, [&](uint8_t* d, const ModelPixel& p, int, int) {
                                   const auto s = static_cast<uint8_t>(p.value);
                                   // On 16 bits the model copies the palette colour whatever the
                                   // level.
                                   if (bits == 16) {
                                       Store16(d, GamePalette565[s]);
                                       return;
                                   }
                                   // Levels 1 and 2 index [destination][source] in the 20 and 40
                                   // tables, and levels 3 and 4 swap the indices, using the 40
                                   // table and then the 20 table.
                                   switch (level) {
                                       case 0: *d = s; break;
                                       case 1: *d = table20[*d * 256 + s]; break;
                                       case 2: *d = table40[*d * 256 + s]; break;
                                       case 3: *d = table40[s * 256 + *d]; break;
                                       default: *d = table20[s * 256 + *d]; break;
                                   }
                               });
                }
            };
            CheckAgainstModel(std::to_string(bits) + " bits at " + std::to_string(alpha), *frame,
                              bits == 8 ? &BlitRle8To8 : &BlitRle8To16, type, bits, model, rng);
        }
    }
}

TEST_F(RunLengthBlitTest, FramesDrawThroughTheDefaultTypeByTheirFormat) {
    // A skip of 1 leaves the first pixel as it was, then a fill of 3 with 0x1234 stored low byte
    // first.
    auto frame = MakeRunLengthFrame(4, 1, 16, kStorageLayered, {{0, {{Skip(1), Fill(3), 0x34, 0x12}}}});
    auto destination = MakeRawFrame(4, 1, 16, {0x11});
    // Passing the default type lets the destination pick a routine from the source frame's format.
    EXPECT_TRUE(destination->Blit(frame.get(), CRect(0, 0, 4, 1), CRect(0, 0, 4, 1), &GetDefaultBlit()));
    EXPECT_EQ(PixelBytes(*destination), (Bytes{0x11, 0x11, 0x34, 0x12, 0x34, 0x12, 0x34, 0x12}));
}

}  // namespace
