// The depth-independent alpha tables.
#include "engine/blit/PaletteBlendTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/blit/BlendAmplifyLightBlit.h"
#include "engine/blit/BlitType.h"
#include "engine/blit/PaletteBlendBlit.h"
#include "engine/core/Settings.h"
#include "engine/graphics/Palette.h"
#include "engine/graphics/ScreenFrame.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The blend tables until an 8-bit build replaces them: [i][j] = j.
const uint8_t* const kUnbuiltBlendTable = Alpha20_80Table;

// Every table these tests build or change, back as a fresh process has it, before and after each
// test: the tables belong to the process, and each test here starts from none.
void ForgetEveryTable() {
    // Zeroing the step table matters because a build keeps a step table that is already filled, as
    // AFilledStepTableIsKept shows, so each test must start from an empty one to see a fresh
    // build.
    std::memset(AlphaScaleTable, 0, sizeof AlphaScaleTable);
    std::memset(AlphaStepTable, 0, sizeof AlphaStepTable);
    // These fourteen arrays are reached through pointers, so sizeof cannot give their size; each
    // is cleared as 256 entries of uint32_t.
    for (uint32_t* table : {ChannelTable5, GreenTable555, RedTable555, RedTable565, GreenTable565, DimmedIndexTable80,
                            DimmedIndexTable60, DimmedIndexTable40, DimmedIndexTable20, GamePaletteRed,
                            GamePaletteGreen, GamePaletteBlue, GamePalette555, GamePalette565}) {
        std::memset(table, 0, 256 * sizeof(uint32_t));
    }
    std::memset(FadeTable, 0, sizeof FadeTable);
    // The blend tables are put back on the identity table rather than left pointing at whatever a
    // build or a test gave them, so every test starts on memory that is valid to read.
    Alpha20_80Table = kUnbuiltBlendTable;
    Alpha40_60Table = kUnbuiltBlendTable;
    // Freeing the palette objects makes HasData and GetKind in later checks report only what the
    // current test built.
    GetGamePalette().Free();
    InvColorTable15.Free();
    InvColorTable16.Free();
    // The three blend types keep their palette tables in objects owned by the process, so they are
    // freed here too; an 8-bit build gives each a kPaletteBlend table.
    const BlitTypeObjects& types = GetBlitTypes();
    types.blendBlackBias->GetPaletteTable().Free();
    types.blendAmplifyLight->GetPaletteTable().Free();
    types.blendTestLight->GetPaletteTable().Free();
}

class PaletteBlendTablesTest : public ::testing::Test {
protected:
    // Clearing in both SetUp and TearDown isolates these tests from suites that ran earlier and
    // leaves no built tables to suites that run later.
    void SetUp() override { ForgetEveryTable(); }
    void TearDown() override { ForgetEveryTable(); }
};

TEST_F(PaletteBlendTablesTest, AlphaScaleTableIsTheFlooredProduct) {
    BuildAlphaTables();
    for (int a = 0; a < 256; ++a) {
        // The two ends of each row: scaling by 255 gives the alpha back, and scaling by 0 gives 0.
        EXPECT_EQ(AlphaScaleTable[a][255], a);
        EXPECT_EQ(AlphaScaleTable[a][0], 0);
    }
    EXPECT_EQ(AlphaScaleTable[128][128], 64);  // 16384 / 255 = 64.25
    EXPECT_EQ(AlphaScaleTable[100][200], 78);  // 20000 / 255 = 78.4
    // 255 x 254 / 255 is exactly 254, so the largest alpha loses nothing.
    EXPECT_EQ(AlphaScaleTable[255][254], 254);
    // 254 / 255 floors to 0, so a product below 255 never rounds up to 1.
    EXPECT_EQ(AlphaScaleTable[254][1], 0);
}

TEST_F(PaletteBlendTablesTest, AlphaStepTableDropsOneLayerPerSixthOfTheRange) {
    BuildAlphaTables();
    struct Case {
        int first;
        int last;
        int step;
    };
    // The 256 alpha bytes fall into six bands of 42 or 43 bytes, and the step falls from 5 to 0 as
    // alpha rises; for example byte 128 (alpha 0.5) is in the band of step 2.
    const Case cases[] = {{0, 42, 5}, {43, 85, 4}, {86, 127, 3}, {128, 170, 2}, {171, 213, 1}, {214, 255, 0}};
    for (const Case& c : cases) {
        for (int i = c.first; i <= c.last; ++i) {
            EXPECT_EQ(AlphaStepTable[i], c.step) << "alpha byte " << i;
        }
    }
}

TEST_F(PaletteBlendTablesTest, AFilledStepTableIsKept) {
    BuildAlphaTables();
    AlphaStepTable[0] = 9;
    AlphaScaleTable[3][3] = 99;
    // A 16-bit build does no palette work and returns false, but it still builds the alpha tables:
    // the scale table is recomputed (99 goes back to 3 x 3 / 255 = 0) while the filled step table
    // is left alone.
    EXPECT_FALSE(BuildPaletteBlendTables("Palettes", "GamePalette", 16));
    EXPECT_EQ(AlphaStepTable[0], 9);
    EXPECT_EQ(AlphaScaleTable[3][3], 0);
}

// An 8-bit BMP file whose colour table holds the colours (red, green, blue), black after them.
std::string BmpWithPalette(const std::vector<std::array<int, 3>>& colours, int bitCount = 8) {
    // 54 header bytes (a 14-byte file header and a 40-byte info header), a 1024-byte colour table
    // of 256 four-byte entries, and 4 bytes for the single pixel's padded row.
    std::string bytes(54 + 1024 + 4, '\0');
    // Writes v little-endian, lowest byte first, as BMP headers store their fields.
    const auto put32 = [&bytes](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<char>(v >> (8 * i));
        }
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    // Total file size, then the offset of the pixel data, which starts after the header and the
    // colour table.
    put32(2, static_cast<uint32_t>(bytes.size()));
    put32(10, 54 + 1024);
    // Info header size 40, then width 1 and height 1.
    put32(14, 40);
    put32(18, 1);
    put32(22, 1);
    // One colour plane; the bit count follows at byte 28, and 24 is passed to make a BMP that is
    // not 8-bit.
    bytes[26] = 1;
    bytes[28] = static_cast<char>(bitCount);
    // Colour-table entries are stored blue, green, red, then a zero byte; entries past the given
    // colours stay zero (black), and at most 256 are written.
    for (size_t i = 0; i < colours.size() && i < 256; ++i) {
        bytes[54 + 4 * i] = static_cast<char>(colours[i][2]);
        bytes[55 + 4 * i] = static_cast<char>(colours[i][1]);
        bytes[56 + 4 * i] = static_cast<char>(colours[i][0]);
    }
    return bytes;
}

// A spread of colours: a 6 x 6 x 6 cube, then greys; the salt shifts them.
std::vector<std::array<int, 3>> TestColours(int salt) {
    std::vector<std::array<int, 3>> colours;
    // Entry 0 is black, entries 1 to 216 form the cube, and entries 217 to 255 are greys.
    colours.push_back({0, 0, 0});
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b) {
                // The salt only raises blue, clamped at 255; entry 1 (the cube's black corner)
                // therefore has blue equal to the salt.
                colours.push_back({r * 51, g * 51, std::min(255, b * 51 + salt)});
            }
        }
    }
    while (colours.size() < 256) {
        // The first grey, at index 217, gets 0 x 6 = 0, and the last, at index 255, gets 38 x 6 =
        // 228.
        const int v = static_cast<int>(colours.size() - 217) * 6;
        colours.push_back({v, v, v});
    }
    return colours;
}

// The eight caches derived from the palette, each stored next to the palette copy under
// Cache/Palettes.
const char* const kDerivedFiles[] = {"-InvColorTable15.pal",  "-InvColorTable16.pal", "-Alpha20_80.pal",
                                     "-Alpha40_60.pal",       "-BlackBias.pal",       "-Blend Amplify Light.pal",
                                     "-Blend Test Light.pal", "-FadeTable.pal"};

std::filesystem::path CacheFile(const char* name) { return testenv::TestFolder() / "Cache" / "Palettes" / name; }

// 32768 is 2^15 bytes, 8192 is the fade table, and every other table is 256 x 256 = 65536 bytes.
size_t ExpectedSize(const std::string& name) {
    if (name == "-InvColorTable15.pal") {
        return 32768;
    }
    if (name == "-FadeTable.pal") {
        return 8192;
    }
    return 65536;
}

TEST_F(PaletteBlendTablesTest, EightBitTablesAreBuiltOnceAndReadBackFromTheirCaches) {
    testenv::WriteFile("Palettes/GamePalette.bmp", BmpWithPalette(TestColours(0)));
    // The first run builds everything and returns true because there is no cached palette copy to
    // compare with yet.
    EXPECT_TRUE(BuildPaletteBlendTables("Palettes", "GamePalette", 8)) << "no palette copy yet";
    for (const char* name : kDerivedFiles) {
        ASSERT_TRUE(std::filesystem::exists(CacheFile(name))) << name;
        EXPECT_EQ(std::filesystem::file_size(CacheFile(name)), ExpectedSize(name)) << name;
    }
    // The palette copy holds 256 entries of three bytes each.
    EXPECT_EQ(std::filesystem::file_size(CacheFile("-GamePalette.pal")), 768u);
    EXPECT_EQ(InvColorTable15.GetKind(), static_cast<uint32_t>(kPaletteInverse15));
    EXPECT_EQ(InvColorTable16.GetKind(), static_cast<uint32_t>(kPaletteInverse16));
    const BlitTypeObjects& types = GetBlitTypes();
    for (CBlitType* type :
         {static_cast<CBlitType*>(types.blendBlackBias), static_cast<CBlitType*>(types.blendTestLight),
          static_cast<CBlitType*>(types.blendAmplifyLight)}) {
        EXPECT_EQ(type->GetPaletteTable().GetKind(), static_cast<uint32_t>(kPaletteBlend));
    }
    // The built tables are what the files hold.
    const std::string alpha20 = testenv::ReadFile(CacheFile("-Alpha20_80.pal"));
    // The table in memory is byte for byte what was written to its cache file.
    EXPECT_EQ(std::memcmp(alpha20.data(), Alpha20_80Table, 65536), 0);

    // Replace two caches with recognisable contents: a second run must read them, not rebuild.
    testenv::WriteFile(CacheFile("-Alpha20_80.pal"), std::string(65536, '\x2A'));
    testenv::WriteFile(CacheFile("-InvColorTable15.pal"), std::string(32768, '\x07'));
    // An unchanged palette makes the build return false and load every table from its file.
    EXPECT_FALSE(BuildPaletteBlendTables("Palettes", "GamePalette", 8)) << "same palette";
    EXPECT_EQ(Alpha20_80Table[12345], 0x2A);
    EXPECT_EQ(InvColorTable15.GetData()[999], 7);
    EXPECT_EQ(testenv::ReadFile(CacheFile("-Alpha20_80.pal")), std::string(65536, '\x2A')) << "not rewritten";
}

TEST_F(PaletteBlendTablesTest, APaletteChangeDiscardsEveryDerivedCache) {
    testenv::WriteFile("Palettes/GamePalette.bmp", BmpWithPalette(TestColours(0)));
    ASSERT_TRUE(BuildPaletteBlendTables("Palettes", "GamePalette", 8));
    for (const char* name : kDerivedFiles) {
        // Every derived cache is overwritten with filler of the right size, so only the palette
        // change can make the build replace them.
        testenv::WriteFile(CacheFile(name), std::string(ExpectedSize(name), 's'));
    }
    // A salt of 20 changes the blue of the cube entries, so the palette no longer matches its
    // cached copy.
    testenv::WriteFile("Palettes/GamePalette.bmp", BmpWithPalette(TestColours(20)));
    EXPECT_TRUE(BuildPaletteBlendTables("Palettes", "GamePalette", 8));
    for (const char* name : kDerivedFiles) {
        EXPECT_NE(testenv::ReadFile(CacheFile(name)), std::string(ExpectedSize(name), 's'))
            << name << " was built from the old palette";
    }
    const std::string copy = testenv::ReadFile(CacheFile("-GamePalette.pal"));
    ASSERT_EQ(copy.size(), 768u);
    // Entry 1 is (0, 0, 20), and the copy stores its blue first, at byte 3.
    EXPECT_EQ(static_cast<uint8_t>(copy[3 * 1]), 20) << "blue of entry 1 in the new copy";
}

TEST_F(PaletteBlendTablesTest, CacheFilesOfTheWrongSizeAreRebuilt) {
    testenv::WriteFile("Palettes/GamePalette.bmp", BmpWithPalette(TestColours(0)));
    ASSERT_TRUE(BuildPaletteBlendTables("Palettes", "GamePalette", 8));
    const std::string fade = testenv::ReadFile(CacheFile("-FadeTable.pal"));
    const std::string inverse = testenv::ReadFile(CacheFile("-InvColorTable16.pal"));
    // One byte short, much too short and too long: a size mismatch is enough to rebuild that
    // table.
    testenv::WriteFile(CacheFile("-FadeTable.pal"), std::string(8191, '\x01'));
    testenv::WriteFile(CacheFile("-InvColorTable16.pal"), std::string(100, '\x01'));
    testenv::WriteFile(CacheFile("-Alpha40_60.pal"), std::string(70000, '\x01'));
    // The palette is unchanged, so the call still returns false even though three tables were
    // rebuilt.
    EXPECT_FALSE(BuildPaletteBlendTables("Palettes", "GamePalette", 8));
    // A rebuild from the same palette gives the same bytes as the first build.
    EXPECT_EQ(testenv::ReadFile(CacheFile("-FadeTable.pal")), fade);
    EXPECT_EQ(testenv::ReadFile(CacheFile("-InvColorTable16.pal")), inverse) << "a short table is not half used";
    EXPECT_EQ(std::filesystem::file_size(CacheFile("-Alpha40_60.pal")), 65536u);
    // The fade table in memory is the rebuilt one, not the short file.
    EXPECT_EQ(std::memcmp(FadeTable, fade.data(), 8192), 0);
}

TEST_F(PaletteBlendTablesTest, TablesFollowTheDepthInUseNotTheSetting) {
    testenv::WriteFile("Palettes/GamePalette.bmp", BmpWithPalette(TestColours(0)));
    // The setting asks for 16 bits, but with no application the depth in use is 8.
    WriteIniInt(SettingsLocation.fileName, SettingsLocation.section, "Screen Bit Depth", 16);
    ASSERT_EQ(ReadIniInt(SettingsLocation.fileName, SettingsLocation.section, "Screen Bit Depth", 0), 16);
    // The depth in use comes from the running screen, not from the setting.
    ASSERT_EQ(GetScreenBitDepth(), 8);
    // With no depth passed, the build uses the depth in use (8) and so builds the 8-bit tables.
    EXPECT_TRUE(BuildPaletteBlendTables("Palettes", "GamePalette"));
    EXPECT_TRUE(InvColorTable15.HasData());
    EXPECT_TRUE(std::filesystem::exists(CacheFile("-Alpha20_80.pal")));
}

TEST_F(PaletteBlendTablesTest, OtherDepthsTouchNoPaletteAndPackByRounding) {
    // At 16 bits the palette BMP is never opened, so its absence is no error, and no cache folder
    // is created.
    EXPECT_FALSE(BuildPaletteBlendTables("Palettes", "GamePalette", 16)) << "no palette BMP is needed";
    EXPECT_FALSE(std::filesystem::exists(testenv::TestFolder() / "Cache"));
    // The alpha tables are built at every depth.
    EXPECT_EQ(AlphaScaleTable[255][200], 200);
    EXPECT_EQ(AlphaStepTable[0], 5);
    // Before the channel tables exist, packing rounds each channel.
    EXPECT_EQ(RgbTo565(255, 255, 255), 0xFFFFu);
    // 0x0800 is 1 << 11, so red 4 gives red field 1.
    EXPECT_EQ(RgbTo565(4, 0, 0), 0x0800u) << "red 1 by rounding";
    EXPECT_EQ(RgbTo555(255, 255, 255), 0x7FFFu);
    // 0x0020 is 1 << 5, so green 2 gives green field 1 in the six-bit green field.
    EXPECT_EQ(RgbTo565(0, 2, 0), 0x0020u);
}

TEST_F(PaletteBlendTablesTest, ChannelTablesReplaceRoundingOnceBuilt) {
    std::vector<std::array<int, 3>> colours = TestColours(0);
    // Entry 9 is a dark red that rounding and the channel tables pack differently.
    colours[9] = {4, 0, 0};
    testenv::WriteFile("Palettes/GamePalette.bmp", BmpWithPalette(colours));
    ASSERT_TRUE(BuildPaletteBlendTables("Palettes", "GamePalette", 8));
    // The palette arrays were packed before the channel tables existed: by rounding.
    EXPECT_EQ(GamePalette565[9], 0x0800u);
    EXPECT_EQ(ChannelTable5[4], 0u);  // 4 x 31 / 255 + 0.5 = 0.99
    EXPECT_EQ(ChannelTable5[255], 31u);
    // The green table holds the field already shifted into place: 63 << 5.
    EXPECT_EQ(GreenTable565[255], 63u << 5);
    // Once the channel tables exist, RgbTo565 uses them, and red 4 becomes field 0.
    EXPECT_EQ(RgbTo565(4, 0, 0), 0u) << "now through the tables";
    // Repacking the palette now goes through the tables.
    BuildPaletteColorArrays16(GetGamePalette());
    EXPECT_EQ(GamePalette565[9], 1u) << "red 4 packs to black through the tables, which must stay visible";
    // The separate channel array keeps the 8-bit value, 4.
    EXPECT_EQ(GamePaletteRed[9], 4u);
    // Dimmed entries point at rows of a 256 x 256 table.
    for (int i = 0; i < 256; ++i) {
        // A low byte of zero makes every entry a multiple of 256, so each entry is the start of a
        // row.
        EXPECT_EQ(DimmedIndexTable80[i] & 0xFF, 0u);
        // Below 256 << 8 keeps every row start inside the 65536-byte table.
        EXPECT_LT(DimmedIndexTable20[i], 256u << 8);
    }
}

TEST_F(PaletteBlendTablesTest, BlackEntriesStayVisibleInTheSixteenBitArrays) {
    CPalette palette;
    palette.SetKind(kPaletteRgb);
    for (int i = 0; i < 256; ++i) {
        palette.SetEntry(i, 255, 255, 255);
    }
    // Entry 0 and entry 7 are black and every other entry is white.
    palette.SetEntry(0, 0, 0, 0);
    palette.SetEntry(7, 0, 0, 0);
    BuildPaletteColorArrays16(palette);
    // Entry 0 still packs to 0.
    EXPECT_EQ(GamePalette565[0], 0u);
    EXPECT_EQ(GamePalette555[0], 0u);
    // Any other black entry packs to 1, the lowest blue bit, so it differs from 0.
    EXPECT_EQ(GamePalette565[7], 1u);
    EXPECT_EQ(GamePalette555[7], 1u);
    // White fills every field: 0xFFFF.
    EXPECT_EQ(GamePalette565[8], 0xFFFFu);
}

TEST_F(PaletteBlendTablesTest, BlendTablesReadValidMemoryBeforeTheyAreBuilt) {
    // [i][j] = j: a blend keeps the column's index until the real tables exist.
    EXPECT_EQ(Alpha20_80Table[3 * 256 + 77], 77);
    // The last entry of the identity table, [255][255], is 255.
    EXPECT_EQ(Alpha40_60Table[255 * 256 + 255], 255);
}

TEST(PaletteBlendTablesDeathTest, AMissingOrWrongPaletteEndsTheProgram) {
    // A missing BMP ends the process with exit code 255 and a message matching this pattern.
    EXPECT_EXIT(BuildPaletteBlendTables("Palettes", "Missing", 8), ::testing::ExitedWithCode(255),
                "FATAL ERROR!.*appears to have become corrupted");
    // A 24-bit BMP has no colour table to read a palette from, and it ends the process in the same
    // way.
    testenv::WriteFile("Palettes/Deep.bmp", BmpWithPalette(TestColours(0), 24));
    EXPECT_EXIT(BuildPaletteBlendTables("Palettes", "Deep", 8), ::testing::ExitedWithCode(255), "FATAL ERROR!");
}

}  // namespace
