// Start-up on a built sample set: the application fills "Frames" and shows the company logo
// centred through its splash presenter, at 16 and at 8 bits; a second start reuses every cache.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/GameWindow.h"
#include "engine/blit/PaletteBlendTables.h"
#include "engine/core/CommandLine.h"
#include "engine/core/SystemHelpers.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/FrameCache.h"
#include "engine/graphics/FrameOverlayOptions.h"
#include "engine/graphics/FrameResourceList.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/graphics/SplashPresenter.h"
#include "engine/input/Mouse.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "tests/support/BuiltSet.h"
#include "tests/support/RunningClock.h"
#include "tests/support/TestEnvironment.h"
#include "tools/content/ContentBuilder.h"
#include "tools/content/ContentPictures.h"

namespace {

class StartupApplication : public CApplication {
public:
    explicit StartupApplication(CSplashPresenter* splash)
        : CApplication(1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 12.0f, splash, nullptr, nullptr) {}
    bool IsInMainMenu() override { return false; }
};

using testenv::RunningClock;

uint32_t PresentedAt(int x, int y) {
    const platform::PresentedPicture picture = platform::Display::Current()->ReadPresentedPixels();
    return picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x)];
}

// Whether each channel of the presented pixel lies within the tolerance of the colour.
::testing::AssertionResult Near(uint32_t argb, int red, int green, int blue, int tolerance) {
    const int r = static_cast<int>((argb >> 16) & 0xFF);
    const int g = static_cast<int>((argb >> 8) & 0xFF);
    const int b = static_cast<int>(argb & 0xFF);
    if (std::abs(r - red) <= tolerance && std::abs(g - green) <= tolerance && std::abs(b - blue) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "presented (" << r << ", " << g << ", " << b << ") for (" << red << ", "
                                         << green << ", " << blue << ")";
}

class StartupSplashTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_TRUE(testenv::CopyBuiltSet());
        platform::Display::ResetTestHooks();
        SetScreenFullScreenForTesting(true);
        SetCommandLine(("/ScreenBitDepth " + std::to_string(GetParam())).c_str());
        SetGameWindowState(true, false);
        CMouse::Get().ForgetButtons();
    }
    void TearDown() override {
        SetGameWindowState(false, false);
        SetCommandLine("");
    }

    // Starts the application with a presenter, checks the logo on the screen and lets it go.
    void StartAndCheckLogo() {
        RunningClock clock;
        CSplashPresenter splash;
        StartupApplication app(&splash);
        ASSERT_NE(app.GetScreen(), nullptr);
        ASSERT_EQ(app.GetScreen()->GetBitsPerPixel(), GetParam());
        const int left = (640 - content::kLogoWidth) / 2;
        const int top = (480 - content::kLogoHeight) / 2;
        EXPECT_EQ(splash.GetDestinationRect(),
                  CRect(left, top, left + content::kLogoWidth, top + content::kLogoHeight));
        EXPECT_EQ(splash.GetImage()->GetBitsPerPixel(), GetParam());

        // The ring of the mark is white, left of the logo's middle (dithering may pick a near white).
        const int tolerance = GetParam() == 8 ? 60 : 8;
        EXPECT_TRUE(Near(PresentedAt(left + content::kLogoWidth / 2 - 48, top + content::kLogoHeight / 2), 255, 255,
                         255, tolerance / 4));
        // An opaque pixel inside the border: its drawn colour, within one step of the screen's colours.
        const int x = 40;
        const int y = 40;
        EXPECT_TRUE(Near(PresentedAt(left + x, top + y), 30 + x * 60 / content::kLogoWidth,
                         60 + y * 120 / content::kLogoHeight, 200, tolerance));
        // Around the logo the screen is cleared; its faint outer edge is all but black.
        EXPECT_EQ(PresentedAt(left - 1, top + 80), 0xFF000000u);
        EXPECT_EQ(PresentedAt(left + content::kLogoWidth, top + 80), 0xFF000000u);
        EXPECT_TRUE(Near(PresentedAt(left, top + 80), 0, 0, 0, 24));
        splash.SetMinimumTime(0.0f);
        splash.Hide();
    }
};

TEST_P(StartupSplashTest, LogoIsShownCentredAndASecondStartWritesNoCache) {
    const uint32_t before = GetFrameCacheWriteCount();
    StartAndCheckLogo();
    EXPECT_EQ(GetFrameCacheWriteCount(), before + 1);
    GetFrameList().Clear();

    StartAndCheckLogo();
    EXPECT_EQ(GetFrameCacheWriteCount(), before + 1);
}

// The pixels of the box around the splash's overlay texts.
std::vector<uint32_t> TextBox() {
    std::vector<uint32_t> pixels;
    for (int y = 372; y < 430; y += 2) {
        for (int x = 200; x < 440; ++x) {
            pixels.push_back(PresentedAt(x, y));
        }
    }
    return pixels;
}

TEST_P(StartupSplashTest, SplashShowsItsOverlayTexts) {
    RunningClock clock;
    CSplashPresenter splash;
    StartupApplication app(&splash);
    ASSERT_GT(FillFontList(), 0);
    ASSERT_GT(FillFrameOverlayOptionsList(), 0);
    CFrameResourceList& frames = GetFrameList();
    CFrame* picture = frames.GetFrame(frames.FindOrFail("Splash", -1));
    splash.ShowFrame(picture, nullptr, nullptr);
    const std::vector<uint32_t> plain = TextBox();
    splash.ShowFrame(picture, GetFrameOverlayOptionsList().GetItemByName("Splash"), nullptr);
    const std::vector<uint32_t> captioned = TextBox();
    int changed = 0;
    int white = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        changed += plain[i] != captioned[i] ? 1 : 0;
        white += Near(captioned[i], 255, 255, 255, 40) ? 1 : 0;
    }
    // "Caromble" in the white font and the welcome line in the blue one lie over the picture.
    EXPECT_GT(changed, 300);
    EXPECT_GT(white, 60);
    splash.SetMinimumTime(0.0f);
    splash.Hide();
    GetFrameOverlayOptionsList().Clear();
    GetFontList().Clear();
}

INSTANTIATE_TEST_SUITE_P(Depths, StartupSplashTest, ::testing::Values(16, 8),
                         [](const ::testing::TestParamInfo<int>& depth) {
                             return std::to_string(depth.param) + "Bit";
                         });

}  // namespace
