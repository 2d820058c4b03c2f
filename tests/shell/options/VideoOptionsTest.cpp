// Video options: the start-up mode from the settings and the switches (no settings, a switch over
// a stored size, 24 bits on a display without them), brightness values that are no number or out
// of range, and the game's dialog by injected input: brightness seen in the presented picture and
// stored once the slider is let go, "Fix Colors" at 16 and 32 bits, the background choice, and the
// same state after the game starts again in the same folder, its pictures at its own depth.
#include "shell/options/VideoOptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameResourceList.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JDropList.h"
#include "engine/ui/JPanel.h"
#include "engine/ui/JSlider.h"
#include "engine/ui/JStaticText.h"
#include "engine/ui/JTabControl.h"
#include "platform/Display.h"
#include "shell/Game.h"
#include "shell/menus/GameMenuBalls.h"
#include "tests/shell/options/OptionsDialogTest.h"

namespace {

constexpr uint32_t kUp = 6;
constexpr uint32_t kDown = 10;
constexpr uint32_t kEnter = 13;
constexpr uint32_t kEnd = 14;

// The sum of every channel of the presented picture.
uint64_t PresentedLight() {
    const platform::PresentedPicture shown = platform::Display::Current()->ReadPresentedPixels();
    uint64_t sum = 0;
    for (const uint32_t p : shown.pixels) {
        sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
    }
    return sum;
}

TEST(BrightnessSliderRulesTest, PositionsStayOnTheTrack) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float brightness;
        uint32_t position;
    };
    for (const Case c : {Case{1.0f, 0}, Case{1.5f, 100}, Case{1.25f, 50}, Case{0.3f, 0}, Case{9.0f, 100},
                         Case{1e30f, 100}, Case{nan, 0}, Case{inf, 0}, Case{-inf, 0}}) {
        EXPECT_EQ(BrightnessToSliderPosition(c.brightness), c.position) << c.brightness;
    }
    EXPECT_FLOAT_EQ(SliderPositionToBrightness(0), 1.0f);
    EXPECT_FLOAT_EQ(SliderPositionToBrightness(100), 1.5f);
    EXPECT_FLOAT_EQ(SliderPositionToBrightness(1000), 1.5f);
}

class VideoOptionsTest : public OptionsDialogTest {
protected:
    void TearDown() override {
        OptionsDialogTest::TearDown();
        platform::Display::ResetTestHooks();
    }
    // The page's tab, clicked.
    void ClickTab(CVideoOptionsDialog* dialog, int page) {
        const CJTabControl* tabs = dialog->GetTabControl();
        const CRect& tab = tabs->GetTabRect(page);
        const CRect& place = tabs->GetAbsoluteRect();
        Click(CWindowPoint{place.left + (tab.left + tab.right) / 2, place.top + (tab.top + tab.bottom) / 2});
    }
};

TEST_F(VideoOptionsTest, StartupModeFromSettingsAndSwitches) {
    struct Case {
        const char* settings;
        const char* commandLine;
        int width;
        int bits;
        int chosenBits;
        const char* storedWidth;
        const char* storedHeight;
    };
    const Case cases[] = {
        // No settings: the defaults, and the size written to the file.
        {"", "", 640, 16, 16, "640", "480"},
        // A switch counts for this run only.
        {"Screen Width=1024\r\nScreen Bit Depth=32\r\n", "/ScreenWidth 800", 800, 32, 32, "1024", "480"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings + std::string(" / ") + c.commandLine);
        WriteSettings(c.settings);
        StartGame(c.commandLine);
        const CScreenFrame* screen = game->GetScreen();
        EXPECT_EQ(screen->GetWidth(), c.width);
        EXPECT_EQ(screen->GetBitsPerPixel(), c.bits);
        EXPECT_EQ(GetScreenBitDepth(), c.chosenBits);
        EXPECT_FLOAT_EQ(screen->GetBrightness(), 1.0f);
        EXPECT_EQ(Setting("Screen Width"), c.storedWidth);
        EXPECT_EQ(Setting("Screen Height"), c.storedHeight);
        // The depth is never written back.
        EXPECT_EQ(SettingsText().find("Screen Bit Depth") == std::string::npos,
                  std::string(c.settings).find("Screen Bit Depth") == std::string::npos);
        StopGame();
    }
}

TEST_F(VideoOptionsTest, TwentyFourBitsOnADisplayWithoutThemRunAtThirtyTwo) {
    platform::Display::SetModesForTesting({{640, 480, 32}, {800, 600, 32}, {640, 480, 16}});
    WriteSettings("");
    StartGame("/ScreenBitDepth 24");
    EXPECT_EQ(game->GetScreen()->GetBitsPerPixel(), 32);
    // The requested depth stays the game's: it names the image caches.
    EXPECT_EQ(GetScreenBitDepth(), 24);
    // The main menu is drawn from 24-bit images onto the 32-bit screen.
    game->GoToMainMenu();
    Steps(40);
    EXPECT_GT(PresentedLight(), 640u * 480u * 20u);
    EXPECT_EQ(Setting("Screen Bit Depth"), "(missing)");
}

// The lists outlive a game; a game started after it at another depth loads its pictures at its own.
TEST_F(VideoOptionsTest, AGameStartedAgainLoadsItsPicturesAtItsOwnDepth) {
    WriteSettings("");
    for (const int bits : {16, 32, 16}) {
        SCOPED_TRACE(bits);
        StartGame(("/ScreenBitDepth " + std::to_string(bits)).c_str());
        CFrameResourceList& frames = GetFrameList();
        EXPECT_EQ(frames.GetFrame(frames.FindOrFail("Main Menu Vollux", -1))->GetBitsPerPixel(), bits);
        CFrameResourceList& textures = GetUserInterfaceTextureList();
        ASSERT_GT(textures.GetCount(), 0);
        EXPECT_EQ(textures.GetFrame(0)->GetBitsPerPixel(), bits);
        StopGame();
    }
}

TEST_F(VideoOptionsTest, StoredBrightnessIsHeldToItsRange) {
    struct Case {
        const char* stored;
        float brightness;
        uint32_t position;
    };
    const Case cases[] = {
        {"1.25", 1.25f, 50}, {"nan", 1.0f, 0}, {"inf", 1.0f, 0}, {"-inf", 1.0f, 0},
        {"1e999", 1.0f, 0},  {"7", 1.5f, 100}, {"-2", 0.0f, 0},  {"0.5", 0.5f, 0},
    };
    // One start, then each stored value as the start-up reads it (the mode is set already).
    WriteSettings("");
    StartGame();
    game->GoToMainMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteSettings(std::string("Screen Brightness=") + c.stored + "\r\n");
        SetStartupDisplayMode(*game, 0, 0, 0);
        EXPECT_FLOAT_EQ(game->GetScreen()->GetBrightness(), c.brightness);
        // Frames drawn through the screen's brightness blit.
        game->InvalidateScreen();
        Steps(3);
        auto* dialog = Open<CVideoOptionsDialog>(game.get());
        EXPECT_EQ(dialog->GetBrightnessSlider()->GetValue(), c.position);
        EXPECT_EQ(dialog->GetBrightnessSlider()->GetRange(), 101u);
        Click(dialog->GetDoneButton());
    }
}

TEST_F(VideoOptionsTest, BrightnessShowsAtOnceAndIsStoredWhenLetGo) {
    WriteSettings("");
    StartGame();
    game->GoToMainMenu();
    GetMenuBallToy().count = 0;
    Steps(kMenuSettleSteps);
    auto* dialog = Open<CGameVideoOptionsDialog>(game.get());
    EXPECT_STREQ(dialog->GetText(), "Configure Video");
    EXPECT_EQ(dialog->GetTabControl()->GetSelectedPage(), 0);
    EXPECT_TRUE(dialog->GetGeneralPage()->IsShown());
    EXPECT_FALSE(dialog->GetInfoPage()->IsShown());
    CJSlider* slider = dialog->GetBrightnessSlider();
    EXPECT_EQ(slider->GetValue(), 0u);
    Steps(2);
    const uint64_t before = PresentedLight();

    // Dragged to the right end: brighter at once, stored once let go.
    const std::string text = SettingsText();
    const CRect& place = slider->GetAbsoluteRect();
    const int y = place.top + place.Height() / 2;
    Press(CWindowPoint{place.left + slider->GetThumbRect().left + 2, y});
    for (int x = 0; x <= 40; x += 4) {
        MoveTo(CWindowPoint{place.left + x + slider->GetThumbRect().Width() / 2, y});
        EXPECT_FLOAT_EQ(game->GetScreen()->GetBrightness(), SliderPositionToBrightness(slider->GetValue()));
        EXPECT_EQ(SettingsText(), text);
    }
    MoveTo(CWindowPoint{place.right + 50, y});
    EXPECT_EQ(slider->GetValue(), 100u);
    EXPECT_FLOAT_EQ(game->GetScreen()->GetBrightness(), 1.5f);
    EXPECT_EQ(SettingsText(), text);
    Release();
    EXPECT_EQ(Setting("Screen Brightness"), "1.5");
    Steps(2);
    EXPECT_GT(PresentedLight(), before + before / 10);

    // Back to the left end by key.
    dialog->GetGeneralPage()->ActivateChild(slider);
    Type(5);
    EXPECT_FLOAT_EQ(game->GetScreen()->GetBrightness(), 1.0f);
    Step();
    EXPECT_EQ(Setting("Screen Brightness"), "1");
    Steps(2);
    EXPECT_LT(PresentedLight(), before + before / 50);
    Type(kEnd);
    Click(dialog->GetDoneButton());
    EXPECT_EQ(game->GetRootWindow()->GetFrontChild()->IsDialog(), true);  // the main menu again
    EXPECT_EQ(Setting("Screen Brightness"), "1.5");
}

TEST_F(VideoOptionsTest, InfoPageAndFixColorsAtSixteenBits) {
    WriteSettings("");
    StartGame();
    const bool native565 = game->GetScreen()->Is565();
    auto* dialog = Open<CGameVideoOptionsDialog>(game.get());
    ClickTab(dialog, 1);
    EXPECT_EQ(dialog->GetTabControl()->GetSelectedPage(), 1);
    ASSERT_NE(dialog->GetPixelFormatText(), nullptr);
    EXPECT_STREQ(dialog->GetPixelFormatText()->GetText(), native565 ? "565" : "555");
    EXPECT_STREQ(dialog->GetBackBuffersText()->GetText(), "2 In Video memory");
    // The text keeps the template's size.
    const int templateWidth = dialog->GetPixelFormatText()->GetWidth();

    Click(dialog->GetFixColorsButton());
    EXPECT_EQ(Setting("Use Legacy Color Mode2"), "1");
    EXPECT_EQ(game->GetScreen()->Is565(), !native565);
    EXPECT_EQ(platform::Display::Current()->GetLayout16() == platform::Layout16::Rgb565, !native565);
    EXPECT_STREQ(dialog->GetPixelFormatText()->GetText(), native565 ? "555 Legacy Mode" : "565 Legacy Mode");
    EXPECT_EQ(dialog->GetPixelFormatText()->GetWidth(), templateWidth);
    Click(dialog->GetFixColorsButton());
    EXPECT_EQ(Setting("Use Legacy Color Mode2"), "0");
    EXPECT_EQ(game->GetScreen()->Is565(), native565);
    EXPECT_STREQ(dialog->GetPixelFormatText()->GetText(), native565 ? "565" : "555");

    // Switched once more and kept: the screen applies it at the next start.
    Click(dialog->GetFixColorsButton());
    StopGame();
    StartGame();
    EXPECT_EQ(game->GetScreen()->Is565(), !native565);
    dialog = Open<CGameVideoOptionsDialog>(game.get());
    EXPECT_STREQ(dialog->GetPixelFormatText()->GetText(), native565 ? "555 Legacy Mode" : "565 Legacy Mode");
}

TEST_F(VideoOptionsTest, InfoPageAtThirtyTwoBitsHasNoPixelFormat) {
    WriteSettings("");
    StartGame("/ScreenBitDepth 32");
    auto* dialog = Open<CVideoOptionsDialog>(game.get());
    EXPECT_EQ(dialog->GetPixelFormatText(), nullptr);
    ClickTab(dialog, 1);
    EXPECT_EQ(dialog->GetInfoPage()->CountChildren(), 3);
    EXPECT_STREQ(dialog->GetBackBuffersText()->GetText(), "2 In Video memory");
    Click(dialog->GetFixColorsButton());
    EXPECT_EQ(Setting("Use Legacy Color Mode2"), "1");
    Click(dialog->GetFixColorsButton());
    EXPECT_EQ(Setting("Use Legacy Color Mode2"), "0");
    EXPECT_EQ(game->GetScreen()->GetBitsPerPixel(), 32);
}

TEST_F(VideoOptionsTest, BackgroundChoiceAndRestart) {
    WriteSettings("Background Detail Level=2\r\n");
    StartGame();
    auto* dialog = Open<CGameVideoOptionsDialog>(game.get());
    CJDropList* list = dialog->GetBackgroundList();
    EXPECT_EQ(list->GetSelectedItem(), 2);
    EXPECT_STREQ(list->GetSelectedText(), "Animated Background");
    // The list lies on the general page below the slider, inside the dialog.
    EXPECT_LE(list->GetAbsoluteRect().bottom, dialog->GetDoneButton()->GetAbsoluteRect().top);
    EXPECT_LE(list->GetAbsoluteRect().right, dialog->GetAbsoluteRect().right);

    // A click opens the list, in the order of the levels rather than by name: Up moves to the
    // still picture and the game follows at once, Up again to none, Down back, Enter takes it.
    Click(list);
    ASSERT_NE(list->GetPopup(), nullptr);
    const char* const order[] = {"No Background Image", "Still Background Image", "Animated Background"};
    ASSERT_EQ(list->GetPopup()->GetRowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_STREQ(list->GetPopup()->GetRowText(row), order[row]) << row;
        EXPECT_STREQ(list->GetFieldList()->GetRowText(row), order[row]) << row;
    }
    Type(kUp);
    EXPECT_EQ(game->GetBackgroundDetailLevel(), BackgroundDetail::Still);
    EXPECT_EQ(Setting("Background Detail Level"), "1");
    Type(kUp);
    EXPECT_EQ(game->GetBackgroundDetailLevel(), BackgroundDetail::None);
    EXPECT_EQ(Setting("Background Detail Level"), "0");
    Type(kDown);
    Type(kEnter);
    EXPECT_EQ(list->GetPopup(), nullptr);
    EXPECT_EQ(game->GetBackgroundDetailLevel(), BackgroundDetail::Still);
    EXPECT_STREQ(list->GetSelectedText(), "Still Background Image");
    EXPECT_EQ(Setting("Background Detail Level"), "1");

    dialog->GetGeneralPage()->ActivateChild(dialog->GetBrightnessSlider());
    Type(kEnd);
    Click(dialog->GetDoneButton());
    StopGame();

    StartGame();
    EXPECT_EQ(game->GetBackgroundDetailLevel(), BackgroundDetail::Still);
    EXPECT_FLOAT_EQ(game->GetScreen()->GetBrightness(), 1.5f);
    dialog = Open<CGameVideoOptionsDialog>(game.get());
    EXPECT_EQ(dialog->GetBackgroundList()->GetSelectedItem(), 1);
    EXPECT_EQ(dialog->GetBrightnessSlider()->GetValue(), 100u);
}

}  // namespace
