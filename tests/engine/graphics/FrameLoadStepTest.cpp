// Load-step chains: ordering, the step rules, and each pixel step on worked examples.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "engine/blit/PaletteBlendTables.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameLoadStep.h"

namespace {

// Starts at GetNext(), so the head itself is never listed.
std::vector<int32_t> TypesOf(const CFrameLoadStep& chain) {
    std::vector<int32_t> types;
    for (const CFrameLoadStep* step = chain.GetNext(); step != nullptr; step = step->GetNext()) {
        types.push_back(step->GetType());
    }
    return types;
}

using Bgra = std::array<uint8_t, 4>;

// A raw 32-bit frame from rows of pixels.
void Make32(CFrame& frame, int width, int height, const std::vector<Bgra>& pixels) {
    // Copies each pixel's 4 bytes as given; bytes 0 to 2 are blue, green and red, and byte 3 is
    // alpha.
    frame.Create(width, height, 32);
    for (size_t i = 0; i < pixels.size(); ++i) {
        std::memcpy(frame.GetPixels() + 4 * i, pixels[i].data(), 4);
    }
}

// Reads 4 bytes, so it is meaningful only on 32-bit frames.
Bgra PixelOf(const CFrame& frame, int x, int y) {
    Bgra p;
    std::memcpy(p.data(), frame.PixelAddress(x, y), 4);
    return p;
}

// Runs only the named step over the whole frame, though AddStep may add others, as
// dark-to-transparent does above 8 bits; the target depth is set before adding, because that add
// depends on it.
bool ApplyOne(int32_t type, CFrame& frame, int targetDepth = -1) {
    CFrameLoadStep chain(kStepHead);
    chain.SetTargetDepthField(targetDepth);
    EXPECT_TRUE(chain.AddStep(type));
    return chain.FindStep(type)->Apply(frame, CRect(0, 0, frame.GetWidth(), frame.GetHeight()));
}

TEST(FrameLoadStepTest, StepsKeepTheirOrderWhateverTheOrderAdded) {
    CFrameLoadStep chain(kStepHead);
    EXPECT_TRUE(chain.AddStep(kStepRunLengthEncode));
    EXPECT_TRUE(chain.AddStep(kStepConvertDepth));
    EXPECT_TRUE(chain.AddStep(kStepCenterHotSpot));
    EXPECT_TRUE(chain.AddStep(kStepCropToVisible));
    // Types come out in ascending order whatever the order added; a second crop step is refused,
    // and so are the type values 1 and 13.
    EXPECT_EQ(TypesOf(chain), (std::vector<int32_t>{2, 6, 8, 11}));
    EXPECT_FALSE(chain.AddStep(kStepCropToVisible));
    EXPECT_FALSE(chain.AddStep(1));
    EXPECT_FALSE(chain.AddStep(13));
}

TEST(FrameLoadStepTest, DitheredConvertIsAConvertStepAndCountsAsOne) {
    CFrameLoadStep chain(kStepHead);
    EXPECT_TRUE(chain.AddStep(kStepConvertDepth));
    // Both conversion kinds share type 11, so whichever is added first blocks the other; Dithers
    // tells which one is held.
    EXPECT_FALSE(chain.AddStep(kStepConvertDepthDithered));
    EXPECT_EQ(TypesOf(chain), (std::vector<int32_t>{11}));
    EXPECT_FALSE(chain.Dithers());

    CFrameLoadStep dithered(kStepHead);
    EXPECT_TRUE(dithered.AddStep(kStepConvertDepthDithered));
    EXPECT_FALSE(dithered.AddStep(kStepConvertDepth));
    EXPECT_EQ(TypesOf(dithered), (std::vector<int32_t>{11}));
    EXPECT_TRUE(dithered.Dithers());
}

TEST(FrameLoadStepTest, DarkToTransparentAddsUnblendAboveEightBits) {
    CFrameLoadStep sixteen(kStepHead);
    sixteen.SetTargetDepthField(16);
    EXPECT_TRUE(sixteen.AddStep(kStepDarkToTransparent));
    // Above 8 bits, adding type 4 also brings in type 7; at 8 bits it comes alone.
    EXPECT_EQ(TypesOf(sixteen), (std::vector<int32_t>{4, 7}));

    CFrameLoadStep eight(kStepHead);
    eight.SetTargetDepthField(8);
    EXPECT_TRUE(eight.AddStep(kStepDarkToTransparent));
    EXPECT_EQ(TypesOf(eight), (std::vector<int32_t>{4}));
}

TEST(FrameLoadStepTest, TargetDepthComesFromTheConvertStepThenTheField) {
    CFrameLoadStep chain(kStepHead);
    // With neither a convert step nor a set field, the depth is 8.
    EXPECT_EQ(chain.GetTargetDepth(), 8);  // no application: the screen reads 8
    chain.SetTargetDepthField(24);
    EXPECT_EQ(chain.GetTargetDepth(), 24);
    chain.AddStep(kStepConvertDepth);
    static_cast<CFrameConvertDepthStep*>(chain.FindStep(kStepConvertDepth))->SetDepth(16);
    // A convert step's depth wins over the field.
    EXPECT_EQ(chain.GetTargetDepth(), 16);
}

TEST(FrameLoadStepTest, RemoveCopyAndClear) {
    CFrameLoadStep chain(kStepHead);
    for (int32_t type : {3, 6, 7, 8, 11}) {
        chain.AddStep(type);
    }
    EXPECT_TRUE(chain.RemoveStep(7));
    EXPECT_FALSE(chain.RemoveStep(7));
    EXPECT_EQ(TypesOf(chain), (std::vector<int32_t>{3, 6, 8, 11}));

    CFrameLoadStep other(kStepHead);
    other.AddStep(kStepCenterHotSpot);
    other.AddStep(kStepConvertDepthDithered);
    chain.CopyInto(other);
    // CopyInto merges the steps: other keeps its 2 and gains 3, 6 and 8, and its existing 11 is
    // not replaced.
    EXPECT_EQ(TypesOf(other), (std::vector<int32_t>{2, 3, 6, 8, 11}));
    EXPECT_TRUE(other.Dithers());  // the type it held stays as it was

    chain.Clear();
    EXPECT_TRUE(TypesOf(chain).empty());
}

TEST(FrameLoadStepTest, DefaultChainIsRefilledOnEveryCall) {
    CFrameLoadStep& chain = GetDefaultLoadSteps();
    chain.RemoveStep(kStepCropToVisible);
    chain.AddStep(kStepCenterHotSpot);
    // Changes made through the returned chain are undone by the next call, which gives back 3, 6,
    // 7, 8, 11 with dithering.
    EXPECT_EQ(TypesOf(GetDefaultLoadSteps()), (std::vector<int32_t>{3, 6, 7, 8, 11}));
    EXPECT_TRUE(GetDefaultLoadSteps().Dithers());
}

TEST(FrameLoadStepTest, CenterHotSpotMovesByHalfTheRectangle) {
    CFrame frame;
    frame.Create(31, 20, 32);
    EXPECT_TRUE(ApplyOne(kStepCenterHotSpot, frame));
    // Half of 31 truncates to 15, so the offsets are -15 and -10.
    EXPECT_EQ(frame.GetOffsetX(), -15);
    EXPECT_EQ(frame.GetOffsetY(), -10);
}

TEST(FrameLoadStepTest, CropKeepsTheHotSpotOnTheSameImagePoint) {
    CFrame frame;
    frame.Create(10, 10, 32);
    frame.PixelAddress(4, 6)[3] = 200;
    frame.SetOffset(-5, -5);
    // The one visible pixel is (4, 6); the hotspot sits at image point (5, 5), so after a crop to
    // 1 x 1 the offsets become -5 + 4 = -1 and -5 + 6 = 1.
    EXPECT_TRUE(ApplyOne(kStepCropToVisible, frame));
    EXPECT_EQ(frame.GetWidth(), 1);
    EXPECT_EQ(frame.GetHeight(), 1);
    EXPECT_EQ(frame.GetOffsetX(), -1);
    EXPECT_EQ(frame.GetOffsetY(), 1);
    EXPECT_EQ(PixelOf(frame, 0, 0)[3], 200);

    CFrame empty;
    empty.Create(4, 4, 32);
    empty.SetOffset(-2, -2);
    EXPECT_TRUE(ApplyOne(kStepCropToVisible, empty));
    // A frame with nothing visible loses its pixels and its offset goes to 0.
    EXPECT_EQ(empty.GetPixels(), nullptr);
    EXPECT_EQ(empty.GetOffsetX(), 0);
}

TEST(FrameLoadStepTest, UnblendFromBlackDividesByTheLargestShare) {
    CFrame frame;
    Make32(frame, 3, 1, {{10, 20, 40, 51}, {200, 0, 0, 51}, {10, 20, 40, 255}});
    EXPECT_TRUE(ApplyOne(kStepUnblendFromBlack, frame));
    // Alpha 51 is a fifth of 255, so each channel is scaled by 255 / 51 = 5: 10, 20, 40 become 50,
    // 100, 200.
    EXPECT_EQ(PixelOf(frame, 0, 0), (Bgra{50, 100, 200, 51}));
    // 200 x 5 = 1000 caps at 255.
    EXPECT_EQ(PixelOf(frame, 1, 0), (Bgra{255, 0, 0, 51}));
    EXPECT_EQ(PixelOf(frame, 2, 0), (Bgra{10, 20, 40, 255}));  // opaque pixels stay
}

TEST(FrameLoadStepTest, BlackAndLowAlphaSteps) {
    CFrame frame;
    Make32(frame, 3, 1, {{14, 14, 14, 255}, {15, 0, 0, 255}, {90, 90, 90, 4}});
    EXPECT_TRUE(ApplyOne(kStepBlackToTransparent, frame));
    // (14, 14, 14) is cleared entirely, colour included, while (15, 0, 0) stays, so a channel of
    // 15 is enough to keep a pixel.
    EXPECT_EQ(PixelOf(frame, 0, 0), (Bgra{0, 0, 0, 0}));
    EXPECT_EQ(PixelOf(frame, 1, 0), (Bgra{15, 0, 0, 255}));
    EXPECT_TRUE(ApplyOne(kStepClearLowAlpha, frame));
    // Alpha 4 becomes 0 here; unlike the black step, the colour is kept.
    EXPECT_EQ(PixelOf(frame, 2, 0), (Bgra{90, 90, 90, 0}));  // the colour stays

    CFrame eight;
    eight.Create(2, 2, 8);
    // All three steps refuse 8-bit frames.
    for (int32_t type : {kStepBlackToTransparent, kStepClearLowAlpha, kStepUnblendFromBlack}) {
        EXPECT_FALSE(ApplyOne(type, eight)) << type;
    }
}

TEST(FrameLoadStepTest, DarkToTransparentByTargetDepth) {
    CFrame eightBit;
    Make32(eightBit, 2, 1, {{39, 10, 0, 255}, {40, 0, 0, 255}});
    EXPECT_TRUE(ApplyOne(kStepDarkToTransparent, eightBit, 8));
    // At 8 bits, (39, 10, 0) is cleared entirely and (40, 0, 0) stays.
    EXPECT_EQ(PixelOf(eightBit, 0, 0), (Bgra{0, 0, 0, 0}));
    EXPECT_EQ(PixelOf(eightBit, 1, 0), (Bgra{40, 0, 0, 255}));

    CFrame sixteen;
    Make32(sixteen, 2, 1, {{39, 10, 0, 255}, {0, 0, 0, 3}});
    EXPECT_TRUE(ApplyOne(kStepDarkToTransparent, sixteen, 16));
    // At 16 bits the dark pixel keeps its colour and takes its largest channel, 39, as its alpha.
    EXPECT_EQ(PixelOf(sixteen, 0, 0), (Bgra{39, 10, 0, 39}));
    EXPECT_EQ(PixelOf(sixteen, 1, 0), (Bgra{0, 0, 0, 3}));  // alpha 5 or less stays

    CFrame palette;
    palette.Create(3, 1, 8);
    // The process has no game palette otherwise (displays above 8 bits): none is left behind.
    struct EmptiedAtEnd {
        ~EmptiedAtEnd() { GetGamePalette().Free(); }
    } emptiedAtEnd;
    GetGamePalette().SetKind(kPaletteRgb);
    // Entry 1 is the dark grey and entry 2 is the red that stays.
    GetGamePalette().SetEntry(1, 39, 39, 39);
    GetGamePalette().SetEntry(2, 40, 0, 0);
    palette.GetPixels()[0] = 1;
    palette.GetPixels()[1] = 2;
    EXPECT_TRUE(ApplyOne(kStepDarkToTransparent, palette, 8));
    // Index 1 becomes 0 and index 2 stays.
    EXPECT_EQ(palette.GetPixels()[0], 0);
    EXPECT_EQ(palette.GetPixels()[1], 2);

    CFrame none;
    // A frame with no pixels fails.
    EXPECT_FALSE(ApplyOne(kStepDarkToTransparent, none, 8));
}

TEST(FrameLoadStepTest, OwnPaletteStepRefusesRunLengthFrames) {
    CFrame frame;
    frame.Create(2, 2, 32);
    frame.SetFlags(frame.GetFlags() | kFrameStorageLayered | kFrameRunLength);
    // A run-length, layered frame is refused, and the own-palette flag stays clear.
    EXPECT_FALSE(ApplyOne(kStepBuildPalette, frame));
    EXPECT_FALSE(frame.HasOwnPalette());
}

TEST(FrameLoadStepTest, ApplyAllRunsEveryStepAfterAFailure) {
    CFrame frame;
    frame.Create(4, 2, 8);  // clear low alpha fails on 8-bit frames
    CFrameLoadStep chain(kStepHead);
    chain.AddStep(kStepClearLowAlpha);
    chain.AddStep(kStepCenterHotSpot);
    // ApplyAll reports the failure yet still runs the centring step after it: 4 x 2 gives -2 and
    // -1.
    EXPECT_FALSE(chain.ApplyAll(frame));
    EXPECT_EQ(frame.GetOffsetX(), -2);
    EXPECT_EQ(frame.GetOffsetY(), -1);
}

}  // namespace

namespace {

TEST(FrameLoadStepTest, OwnPaletteStepBuildsEntriesFromTheFramesColours) {
    CFrame frame;
    // Byte 2 is red, as elsewhere in these tests: two red pixels, then one blue and one green.
    Make32(frame, 2, 2, {{0, 0, 255, 255}, {0, 0, 255, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}});
    EXPECT_TRUE(ApplyOne(kStepBuildPalette, frame));
    CPalette* palette = frame.GetPalette();
    ASSERT_TRUE(palette->HasData());
    EXPECT_FALSE(frame.HasOwnPalette());  // the flag is not the step's
    int r = 0;
    int g = 0;
    int b = 0;
    palette->GetEntry(255, &r, &g, &b);
    // Entry 255 is white: the three channels add up to 765.
    EXPECT_EQ(r + g + b, 3 * 255);
    bool red = false;
    // Some entry from 1 to 254 must be close to red.
    for (int i = 1; i < 255; ++i) {
        palette->GetEntry(i, &r, &g, &b);
        red = red || (r > 200 && g < 50 && b < 50);
    }
    EXPECT_TRUE(red);

    CFrame eight;
    eight.Create(2, 2, 8);
    EXPECT_FALSE(ApplyOne(kStepBuildPalette, eight));
}

}  // namespace
