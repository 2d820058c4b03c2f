// The sample content builder: deterministic output written only when it changes, and a manifest
// whose every entry resolves and loads in a freshly built set, as the program looks it up.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/blit/PaletteBlendTables.h"
#include "engine/core/CommandLine.h"
#include "engine/core/FileStream.h"
#include "engine/core/app/Application.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameResourceList.h"
#include "engine/graphics/ScreenFrame.h"
#include "tests/support/TestEnvironment.h"
#include "tools/content/ContentBuilder.h"

namespace {

namespace fs = std::filesystem;

class PlainApplication : public CApplication {
public:
    PlainApplication() : CApplication(1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 12.0f, nullptr, nullptr, nullptr) {}
    bool IsInMainMenu() override { return false; }
};

bool IsFrameEntry(const content::ManifestEntry& entry) { return std::strcmp(entry.list, "Frames") == 0; }

TEST(ContentBuilderTest, SetIsDeterministicAndRewrittenOnlyWhereItChanged) {
    const content::BuildReport first = content::BuildContent(testenv::TestFolder() / "one");
    ASSERT_TRUE(first.errors.empty());
    EXPECT_EQ(first.written, static_cast<int>(content::GetManifest().size()));
    ASSERT_TRUE(content::BuildContent(testenv::TestFolder() / "two").errors.empty());
    for (const content::ManifestEntry& entry : content::GetManifest()) {
        EXPECT_EQ(testenv::ReadFile(testenv::TestFolder() / "one/Data" / entry.file),
                  testenv::ReadFile(testenv::TestFolder() / "two/Data" / entry.file))
            << entry.file;
    }

    const fs::path logo = testenv::TestFolder() / "one/Data/Cache/Resources/CompanyLogo.Frame";
    const auto stamp = fs::last_write_time(logo);
    testenv::WriteFile("one/Data/Palettes/GamePalette.bmp", "changed");
    const content::BuildReport again = content::BuildContent(testenv::TestFolder() / "one");
    EXPECT_EQ(again.written, 1);
    EXPECT_EQ(again.unchanged, static_cast<int>(content::GetManifest().size()) - 1);
    EXPECT_EQ(fs::last_write_time(logo), stamp);
}

TEST(ContentBuilderTest, ManifestNamesTheFixedLookUps) {
    bool logo = false;
    bool palette = false;
    for (const content::ManifestEntry& entry : content::GetManifest()) {
        EXPECT_NE(std::string(entry.lookedUpBy), "");
        logo = logo || (IsFrameEntry(entry) && std::strcmp(entry.entry, "CompanyLogo") == 0);
        palette = palette || std::strcmp(entry.entry, "GamePalette") == 0;
    }
    EXPECT_TRUE(logo);
    EXPECT_TRUE(palette);
    // No TGA files: their names would replace the frame sources in the "Frames" list.
    ASSERT_TRUE(content::BuildContent(testenv::TestFolder()).errors.empty());
    EXPECT_FALSE(fs::exists(testenv::TestFolder() / "Data/Resources"));
}

TEST(ContentBuilderTest, LogoHasTranslucentEdgesAndSplashFillsTheScreen) {
    CFrame logo;
    std::vector<uint8_t> bytes = content::MakeFrameFile("CompanyLogo");
    CFileStream stream;
    stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream.Seek(8);
    ASSERT_TRUE(logo.ReadImageRecord(stream));
    bool translucent = false;
    bool opaque = false;
    for (int i = 0; i < logo.GetWidth() * logo.GetHeight(); ++i) {
        const uint8_t alpha = logo.GetPixels()[4 * i + 3];
        translucent = translucent || (alpha > 0 && alpha < 255);
        opaque = opaque || alpha == 255;
    }
    EXPECT_TRUE(translucent);
    EXPECT_TRUE(opaque);

    bytes = content::MakeFrameFile("Splash");
    CFileStream splashStream;
    splashStream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    splashStream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    splashStream.Seek(8);
    CFrame splash;
    ASSERT_TRUE(splash.ReadImageRecord(splashStream));
    EXPECT_EQ(splash.GetWidth(), 640);
    EXPECT_EQ(splash.GetHeight(), 480);
    // The splash is stored lossy (mode 0 after the two offsets), the logo lossless.
    EXPECT_EQ(bytes[8], 0);
    EXPECT_EQ(content::MakeFrameFile("CompanyLogo")[8], 1);
}

class ManifestTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_TRUE(content::BuildContent(testenv::TestFolder()).errors.empty());
        SetCommandLine(("/ScreenBitDepth " + std::to_string(GetParam())).c_str());
    }
    void TearDown() override { SetCommandLine(""); }
};

TEST_P(ManifestTest, EveryEntryIsFoundAndLoadsAsTheProgramFillsItsLists) {
    // The application fills "Frames" during its start-up, as the program does.
    PlainApplication app;
    ASSERT_EQ(app.GetScreen()->GetBitsPerPixel(), GetParam());
    if (GetParam() == 8) {
        BuildPaletteBlendTables("Palettes", "GamePalette");
        EXPECT_TRUE(InvColorTable15.HasData());
    }
    for (const content::ManifestEntry& entry : content::GetManifest()) {
        if (!IsFrameEntry(entry)) {
            CFrame holder;
            CString path;
            path.Format("%s/%s.bmp", entry.list, entry.entry);
            EXPECT_TRUE(holder.LoadPaletteFromBMP(path.GetText())) << entry.entry;
            EXPECT_TRUE(holder.GetPalette()->HasData());
            continue;
        }
        const int index = GetFrameList().Find(entry.entry, -1);
        ASSERT_GE(index, 0) << entry.entry;
        CFrame* frame = GetFrameList().GetFrame(index);
        ASSERT_NE(frame, nullptr) << entry.entry;
        EXPECT_EQ(frame->GetBitsPerPixel(), GetParam()) << entry.entry;
        // "!None" is wholly transparent: it loads without a visible pixel.
        if (std::strcmp(entry.entry, "!None") != 0) {
            EXPECT_NE(frame->GetPixels(), nullptr) << entry.entry;
        }
    }
    EXPECT_STREQ(GetFrameList().GetName(0), "!None");
}

INSTANTIATE_TEST_SUITE_P(Depths, ManifestTest, ::testing::Values(16, 8),
                         [](const ::testing::TestParamInfo<int>& depth) {
                             return std::to_string(depth.param) + "Bit";
                         });

}  // namespace
