/*
 * Tests CPalette, whose kind decides the size and meaning of its data: color entries stored three
 * bytes each with blue first, remap and blend tables, and inverse tables keyed by a packed color.
 * The nearest-color search over an index range [first, end) is checked directly and against
 * inverse tables built over the same palette. The rest covers copying and comparison, palette
 * files, lightness and blend tables, HSL conversion, and reading an 8-bit BMP's color table into a
 * frame's palette, from bytes or from a file.
 */
#include "engine/graphics/Palette.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/blit/PaletteBlendTables.h"
#include "engine/core/FileStream.h"
#include "engine/graphics/Frame.h"

namespace {

// A palette with a grey ramp in entries 1..255 and entry 0 black.
void MakeGreyRamp(CPalette& palette) {
    palette.SetKind(kPaletteRgb);
    for (int i = 0; i < 256; ++i) {
        palette.SetEntry(i, i, i, i);
    }
}

// Builds a BMP of exactly size bytes: the signature, the bit count at offset 28, and from offset
// 54 a 256-entry color table of blue, green, red and a skipped byte. Fields that do not fit are
// left out, so small sizes make cut-short files.
std::vector<uint8_t> MakeBmp(int bitCount, size_t size) {
    std::vector<uint8_t> bytes(size, 0);
    if (size >= 2) {
        bytes[0] = 'B';
        bytes[1] = 'M';
    }
    if (size >= 30) {
        bytes[28] = static_cast<uint8_t>(bitCount);
        bytes[29] = static_cast<uint8_t>(bitCount >> 8);
    }
    // An entry is written only when all four of its bytes fit.
    for (size_t i = 0; i < 256 && 54 + 4 * i + 3 < size; ++i) {
        bytes[54 + 4 * i] = static_cast<uint8_t>(i);        // blue
        bytes[55 + 4 * i] = static_cast<uint8_t>(255 - i);  // green
        bytes[56 + 4 * i] = static_cast<uint8_t>(i / 2);    // red
        bytes[57 + 4 * i] = 0xEE;                           // skipped
    }
    return bytes;
}

}  // namespace

TEST(PaletteTest, NewTablesHoldTheirOffsetsAndKeepContentsForTheSameKind) {
    // Expected data size for each kind 0 to 8; kinds 0 and 8 hold none.
    const uint32_t sizes[] = {0, 768, 256, 1024, 65536, 32768, 32768, 65536, 0};
    for (uint32_t kind = 0; kind <= 8; ++kind) {
        EXPECT_EQ(CPalette::SizeOfKind(kind), sizes[kind]) << kind;
    }

    CPalette remap;
    remap.SetKind(kPaletteRemap);
    ASSERT_TRUE(remap.HasData());
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(remap.GetData()[i], i);
    }
    remap.GetData()[7] = 99;
    remap.SetKind(kPaletteRemap);
    EXPECT_EQ(remap.GetData()[7], 99);
    // Switching to the blend kind replaces the remap's contents: row 3, entry 7 reads 7.
    remap.SetKind(kPaletteBlend);
    EXPECT_EQ(remap.GetData()[3 * 256 + 7], 7);
    remap.SetKind(kPaletteEmpty);
    EXPECT_FALSE(remap.HasData());
}

TEST(PaletteTest, NearestColorPrefersTheFirstOfEqualDistances) {
    CPalette palette;
    palette.SetKind(kPaletteRgb);
    for (int i = 0; i < 256; ++i) {
        palette.SetEntry(i, 200, 200, 200);
    }
    palette.SetEntry(1, 0, 0, 0);
    palette.SetEntry(5, 0, 0, 0);
    // Entries 1 and 5 tie at distance 0; the search keeps the first in its range, so starting at 2
    // finds 5.
    EXPECT_EQ(palette.FindNearestColor(0, 0, 0, 1, 256), 1);
    EXPECT_EQ(palette.FindNearestColor(0, 0, 0, 2, 256), 5);

    palette.SetEntry(3, 10, 10, 10);
    palette.SetEntry(4, 0, 0, 30);
    // Blue weighs least: 11 x 100 against 30 x 100 + 59 x 100 + 11 x 100.
    EXPECT_EQ(palette.FindNearestColor(0, 0, 20, 3, 5), 4);
    int r = -1, g = -1, b = -1;
    palette.GetEntry(4, &r, &g, &b);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 30);
    // Three bytes per entry put entry 4 at byte 12, and that byte holds its blue, 30.
    EXPECT_EQ(palette.GetData()[12], 30);  // entries are stored blue first
}

TEST(PaletteTest, NearestColorOfOtherKindsAndOutOfRangeArguments) {
    CPalette remap;
    remap.SetKind(kPaletteRemap);
    // Palettes without color entries answer 0.
    EXPECT_EQ(remap.FindNearestColor(10, 20, 30, 0, 256), 0);
    CPalette empty;
    EXPECT_EQ(empty.FindNearestColor(10, 20, 30, 0, 256), 0);
    CPalette grey;
    MakeGreyRamp(grey);
    // Components past 255 and a range past [0, 256) still get an answer, the brightest grey 255;
    // negative components give black, 0.
    EXPECT_EQ(grey.FindNearestColor(999, 999, 999, -50, 5000), 255);
    EXPECT_EQ(grey.FindNearestColor(-20, -20, -20, 0, 256), 0);
}

TEST(PaletteTest, InverseTablesMatchTheSearch) {
    CPalette grey;
    MakeGreyRamp(grey);
    CPalette inverse15;
    // Built over entries [1, 256); the table remembers its kind and the palette it came from.
    inverse15.BuildInverseTable(&grey, kPaletteInverse15, 1, 256);
    EXPECT_EQ(inverse15.GetKind(), kPaletteInverse15);
    EXPECT_EQ(inverse15.GetSourcePalette(), &grey);
    CPalette inverse16;
    inverse16.BuildInverseTable(&grey, kPaletteInverse16, 1, 256);
    CPalette lazy;
    // The lazy table starts all zero and fills an entry when it is first looked up, as the key
    // check at the end shows.
    lazy.BuildInverseTable(&grey, kPaletteInverse15Lazy, 1, 256);
    for (int i = 0; i < 32768; ++i) {
        ASSERT_EQ(lazy.GetData()[i], 0);
    }

    // Black is never entry 0 in a table built over [1, 256).
    EXPECT_EQ(inverse15.FindNearestColor(0, 0, 0, 0, 0), 1);
    EXPECT_EQ(inverse16.FindNearestColor(0, 0, 0, 0, 0), 1);
    for (int c : {8, 64, 128, 200, 248}) {
        const int exact = grey.FindNearestColor(c, c, c, 1, 256);
        EXPECT_EQ(inverse15.FindNearestColor(c, c, c, 0, 256), exact) << c;
        // The lazy table's answers are checked against a search over [1, 255).
        EXPECT_EQ(lazy.FindNearestColor(c, c, c, 0, 256), grey.FindNearestColor(c, c, c, 1, 255)) << c;
    }
    // After the lookups above, the 555 key of grey 128 holds a nonzero entry.
    const uint32_t key = RgbTo555(128, 128, 128);
    EXPECT_NE(lazy.GetData()[key], 0);  // remembered
}

TEST(PaletteTest, CopyAndDiffers) {
    CPalette a;
    MakeGreyRamp(a);
    CPalette b;
    EXPECT_TRUE(b.Differs(a));
    // Copy gives b its own buffer with the same contents.
    b.Copy(a);
    EXPECT_FALSE(b.Differs(a));
    EXPECT_NE(b.GetData(), a.GetData());
    b.SetEntry(9, 1, 2, 3);
    EXPECT_TRUE(b.Differs(a));
    CPalette empty;
    b.Copy(empty);  // nothing to copy
    EXPECT_EQ(b.GetKind(), kPaletteRgb);
    // Copying a palette onto itself keeps its data.
    b.Copy(b);
    EXPECT_TRUE(b.HasData());
}

TEST(PaletteTest, FilesRoundTripAndShortFilesFillOnlyTheirStart) {
    CPalette a;
    MakeGreyRamp(a);
    // kOpenCreateFolders lets the save make the Palettes folder.
    ASSERT_TRUE(a.SaveToFile("Palettes/Grey.pal", kOpenCreateFolders));
    CPalette b;
    ASSERT_TRUE(b.LoadFromFile("Palettes/Grey.pal", kPaletteRgb));
    EXPECT_FALSE(b.Differs(a));

    std::FILE* f = std::fopen("Short.pal", "wb");
    ASSERT_NE(f, nullptr);
    const uint8_t bytes[3] = {7, 7, 7};
    std::fwrite(bytes, 1, 3, f);
    std::fclose(f);
    CPalette remap;
    // A 3-byte file fills only bytes 0 to 2 of the remap; byte 3 keeps its identity value 3.
    ASSERT_TRUE(remap.LoadFromFile("Short.pal", kPaletteRemap));
    EXPECT_EQ(remap.GetData()[0], 7);
    EXPECT_EQ(remap.GetData()[2], 7);
    EXPECT_EQ(remap.GetData()[3], 3);
    EXPECT_FALSE(remap.LoadFromFile("Missing.pal", kPaletteRemap));
}

TEST(PaletteTest, LightnessRemapKeepsLevel128AndDarkensBelow) {
    CPalette grey;
    MakeGreyRamp(grey);
    CPalette same;
    // Level 128 leaves every entry as it is.
    same.BuildLightnessRemap(&grey, 128, 1, 255, 1, 255, nullptr);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(same.GetData()[i], i);
    }
    CPalette half;
    // Level 64 halves the grey, so 200 maps to 100, while 0 and 255 stay.
    half.BuildLightnessRemap(&grey, 64, 1, 255, 1, 255, nullptr);
    EXPECT_EQ(half.GetData()[0], 0);
    EXPECT_EQ(half.GetData()[255], 255);
    EXPECT_EQ(half.GetData()[200], 100);
    CPalette black;
    // Level 0 maps 200 to 1, not to 0.
    black.BuildLightnessRemap(&grey, 0, 1, 255, 1, 255, nullptr);
    EXPECT_EQ(black.GetData()[200], 1);
}

TEST(PaletteTest, BlendTablesMixTowardTheRowColour) {
    CPalette grey;
    MakeGreyRamp(grey);
    CPalette blend;
    blend.BuildBlendTable(&grey, 0.5f);
    ASSERT_EQ(blend.GetKind(), kPaletteBlend);
    // Row 200, column 100 mixes half and half: (200 + 100) / 2 = 150.
    EXPECT_EQ(blend.GetData()[200 * 256 + 100], 150);
    EXPECT_EQ(blend.GetData()[0 * 256 + 100], 177);  // row 0 blends with white: 100 x 0.5 + 255 x 0.5
    CPalette amplify;
    amplify.BuildAmplifyLightTable(&grey);
    // Row 255 doubles column 100 to 200.
    EXPECT_EQ(amplify.GetData()[255 * 256 + 100], 200);
    EXPECT_EQ(amplify.GetData()[255 * 256 + 200], 254);  // capped at 255, searched below 255
    CPalette light;
    light.BuildLightTable(&grey);
    EXPECT_EQ(light.GetKind(), kPaletteBlend);
    EXPECT_GE(light.GetData()[90 * 256 + 60], 60);  // greys only get lighter
}

// Hue is in degrees, saturation and lightness run from 0 to 1: pure red gives (0, 1, 0.5), pure
// blue hue 240, and HSL (120, 1, 0.25) a half-bright green.
TEST(PaletteTest, HslConversionRoundTrips) {
    float h = 0, s = 0, l = 0;
    RGBToHSL(1.0f, 0.0f, 0.0f, &h, &s, &l);
    EXPECT_FLOAT_EQ(h, 0.0f);
    EXPECT_FLOAT_EQ(s, 1.0f);
    EXPECT_FLOAT_EQ(l, 0.5f);
    RGBToHSL(0.0f, 0.0f, 1.0f, &h, &s, &l);
    EXPECT_FLOAT_EQ(h, 240.0f);
    float r = 0, g = 0, b = 0;
    HSLToRGB(120.0f, 1.0f, 0.25f, &r, &g, &b);
    EXPECT_NEAR(r, 0.0f, 1e-6);
    EXPECT_NEAR(g, 0.5f, 1e-6);
    EXPECT_NEAR(b, 0.0f, 1e-6);
}

TEST(PaletteTest, BmpPaletteTakesTheColourTable) {
    CFrame frame;
    const std::vector<uint8_t> bmp = MakeBmp(8, 54 + 1024 + 16);
    // MakeBmp stores entry 10 as blue 10, green 245, red 5, so it reads back as r 5, g 245, b 10.
    ASSERT_TRUE(LoadBMPPalette(&frame, bmp));
    EXPECT_TRUE(frame.HasOwnPalette());
    int r = 0, g = 0, b = 0;
    frame.GetPalette()->GetEntry(10, &r, &g, &b);
    EXPECT_EQ(r, 5);
    EXPECT_EQ(g, 245);
    EXPECT_EQ(b, 10);
}

TEST(PaletteTest, BmpPaletteRefusesOtherDepthsAndShortFiles) {
    CFrame frame;
    frame.CreateOwnPalette();
    frame.GetPalette()->SetEntry(10, 1, 2, 3);
    // Each refused input must leave the frame's entry 10 as set above.
    const std::vector<std::vector<uint8_t>> refused = {
        MakeBmp(24, 54 + 1024),  // not 8-bit
        MakeBmp(8, 54 + 1023),   // colour table cut short
        MakeBmp(8, 29),          // bit count cut short
        {},
    };
    for (const auto& bytes : refused) {
        EXPECT_FALSE(LoadBMPPalette(&frame, bytes)) << bytes.size();
        int r = 0, g = 0, b = 0;
        frame.GetPalette()->GetEntry(10, &r, &g, &b);
        EXPECT_EQ(r, 1);
        EXPECT_EQ(g, 2);
        EXPECT_EQ(b, 3);
    }
    // A null frame is refused too.
    EXPECT_FALSE(LoadBMPPalette(nullptr, MakeBmp(8, 2000)));
}

TEST(PaletteTest, FramesLoadBmpPalettesFromFiles) {
    auto write = [](const char* name, const std::vector<uint8_t>& bytes) {
        std::FILE* f = std::fopen(name, "wb");
        // ASSERT_NE inside the lambda returns only from the lambda; the test goes on, already
        // marked failed.
        ASSERT_NE(f, nullptr);
        if (!bytes.empty()) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        }
        std::fclose(f);
    };
    write("Good.bmp", MakeBmp(8, 54 + 1024 + 64));
    write("Deep.bmp", MakeBmp(24, 54 + 1024));
    write("Cut.bmp", MakeBmp(8, 300));
    write("Empty.bmp", {});

    CFrame frame;
    ASSERT_TRUE(frame.LoadPaletteFromBMP("Good.bmp"));
    EXPECT_TRUE(frame.HasOwnPalette());
    int r = 0, g = 0, b = 0;
    frame.GetPalette()->GetEntry(255, &r, &g, &b);
    // MakeBmp gives entry 255 red 255 / 2 = 127, green 0 and blue 255.
    EXPECT_EQ(r, 127);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 255);

    for (const char* name : {"Deep.bmp", "Cut.bmp", "Empty.bmp", "Missing.bmp"}) {
        CFrame other;
        // Each frame starts with a copy of the loaded palette, so the check below shows whether
        // the load dropped it.
        other.SetPalette(*frame.GetPalette());
        const bool opened = std::string(name) != "Missing.bmp";
        EXPECT_FALSE(other.LoadPaletteFromBMP(name)) << name;
        // An opened file drops the old palette first; a missing one changes nothing.
        EXPECT_EQ(other.HasOwnPalette(), !opened) << name;
    }
}
