// The splash presenter on the application's screen: centred drawing, fades for 16-bit images and
// palette transitions for 8-bit ones, the minimum time on a driven clock, and the early end on a
// key or a newly pressed mouse button.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/GameWindow.h"
#include "engine/core/CommandLine.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameOverlayOptions.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/graphics/SplashPresenter.h"
#include "engine/input/KeyboardState.h"
#include "engine/input/Mouse.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/Window.h"
#include "tests/support/RunningClock.h"

namespace {

class SplashApplication : public CApplication {
public:
    SplashApplication() : CApplication(1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 12.0f, nullptr, nullptr, nullptr) {}
    bool IsInMainMenu() override { return false; }
};

using testenv::RunningClock;
using testenv::SpaceKeyDown;

platform::Message Button(bool down) {
    platform::Message message;
    message.type = down ? platform::MessageType::ButtonDown : platform::MessageType::ButtonUp;
    message.button = platform::MouseButton::Left;
    return message;
}

std::unique_ptr<CFrame> Image(int w, int h, int bits, uint8_t fill) {
    auto frame = std::make_unique<CFrame>();
    frame->Create(w, h, bits);
    frame->FillWithByte(fill);
    return frame;
}

uint32_t PresentedAt(int x, int y) {
    const platform::PresentedPicture picture = platform::Display::Current()->ReadPresentedPixels();
    return picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x)];
}

class SplashPresenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Display::ResetTestHooks();
        SetScreenFullScreenForTesting(true);
        SetCommandLine("");
        app = std::make_unique<SplashApplication>();
        ASSERT_NE(app->GetScreen(), nullptr);
        ASSERT_EQ(app->GetScreen()->GetBitsPerPixel(), 16);
        // The pump does not sleep for an inactive window.
        SetGameWindowState(true, false);
        CMouse::Get().ForgetButtons();
    }
    void TearDown() override {
        app.reset();
        SetGameWindowState(false, false);
        CMouse::Get().ForgetButtons();
    }
    std::unique_ptr<SplashApplication> app;
};

// Drives the clock by the presenter's draws: each draw of a fade step takes one display refresh
// (17 ms), whatever the machine's speed. Forwards everything to the application's host.
class DrawDrivenClock : public CSplashHost {
public:
    DrawDrivenClock() : next(GetSplashHost()) {
        platform::DriveClock(1000, 100000);
        SetSplashHost(this);
    }
    ~DrawDrivenClock() override {
        SetSplashHost(next);
        platform::ReleaseClock();
    }
    DrawDrivenClock(const DrawDrivenClock&) = delete;
    DrawDrivenClock& operator=(const DrawDrivenClock&) = delete;

    void ClearKeys() override { next->ClearKeys(); }
    uint32_t TakePressedKey() override { return next->TakePressedKey(); }
    platform::MouseButtons GetMouseButtons() override { return next->GetMouseButtons(); }
    void CountDraw() override {
        next->CountDraw();
        platform::AdvanceCounter(17);
    }

private:
    CSplashHost* next;
};

TEST_F(SplashPresenterTest, ASixteenBitImageFadesInCentredAndIsCounted) {
    // In a window the palette transition of the first hide is immediate: full screen it waits out
    // its time on the clock without drawing, and a clock moved only by draws would never get there.
    SetScreenFullScreenForTesting(false);
    DrawDrivenClock clock;
    auto image = Image(300, 200, 16, 0xFF);
    CSplashPresenter splash;
    EXPECT_EQ(splash.GetMinimumTime(), 3.0f);
    const uint32_t draws = app->drawCount;
    splash.ShowFrame(image.get(), nullptr, nullptr);
    EXPECT_EQ(splash.GetDestinationRect(), CRect(170, 140, 470, 340));
    EXPECT_EQ(splash.GetSourceRect(), CRect(0, 0, 300, 200));
    EXPECT_EQ(app->GetScreen()->GetFadeLevel(), 1.0f);
    EXPECT_EQ(app->GetScreen()->GetFadeState(), CScreenFrame::kFadeIdle);
    // One draw a refresh through the half-second fade, and the final picture.
    EXPECT_GE(app->drawCount - draws, 30u);
    EXPECT_LE(app->drawCount - draws, 32u);
    EXPECT_EQ(PresentedAt(170, 140), 0xFFFFFFFFu);
    EXPECT_EQ(PresentedAt(469, 339), 0xFFFFFFFFu);
    EXPECT_EQ(PresentedAt(169, 140), 0xFF000000u);
    EXPECT_EQ(PresentedAt(470, 339), 0xFF000000u);
    // The frame was lent: it stays the caller's.
    EXPECT_EQ(splash.GetImage(), image.get());
    splash.SetMinimumTime(0.0f);
    splash.Hide();
    EXPECT_EQ(splash.GetImage(), nullptr);
    EXPECT_EQ(app->GetScreen()->GetFadeLevel(), 0.0f);
}

TEST_F(SplashPresenterTest, HideWaitsOutTheMinimumTimeSinceTheShowBegan) {
    RunningClock clock;
    auto image = Image(64, 64, 16, 0x80);
    CSplashPresenter splash;
    splash.ShowFrame(image.get(), nullptr, nullptr);
    const uint32_t shown = splash.GetLastShowTime();
    EXPECT_NE(shown, 0u);
    splash.Hide();
    EXPECT_GE(splash.GetLastShowTime() - shown, 3000u);
}

TEST_F(SplashPresenterTest, AKeyPressEndsTheWaitEarly) {
    RunningClock clock;
    auto image = Image(64, 64, 16, 0x80);
    CSplashPresenter splash;
    splash.ShowFrame(image.get(), nullptr, nullptr);
    clock.Hold();
    const uint32_t shown = splash.GetLastShowTime();
    clock.PostAt(shown + 2000, SpaceKeyDown());
    clock.Release();
    splash.Hide();
    const uint32_t waited = splash.GetLastShowTime() - shown;
    EXPECT_GE(waited, 2000u);
    EXPECT_LT(waited, 2600u);
    // The key is taken by the wait.
    EXPECT_EQ(CKeyboardState::Get().TakePressedKey(), 0u);
}

TEST_F(SplashPresenterTest, AHeldButtonCountsOnlyOncePressedAgain) {
    RunningClock clock;
    auto image = Image(64, 64, 16, 0x80);
    CSplashPresenter splash;
    splash.ShowFrame(image.get(), nullptr, nullptr);
    clock.Hold();
    const uint32_t shown = splash.GetLastShowTime();
    CMouse::Get().OnButtonDown(platform::MouseButton::Left);  // held when the wait begins
    clock.PostAt(shown + 1800, Button(false));
    clock.PostAt(shown + 2200, Button(true));
    clock.Release();
    splash.Hide();
    const uint32_t waited = splash.GetLastShowTime() - shown;
    EXPECT_GE(waited, 2200u);
    EXPECT_LT(waited, 2800u);
}

TEST_F(SplashPresenterTest, TheFirstShowDoesNotWait) {
    RunningClock clock;
    auto image = Image(8, 8, 16, 0x80);
    CSplashPresenter splash;
    const uint32_t before = platform::TickCount();
    splash.ShowFrame(image.get(), nullptr, nullptr);
    // Only the fades ran: the black transition and the fade-in, about a second.
    EXPECT_LT(splash.GetLastShowTime() - before, 1000u);
}

TEST_F(SplashPresenterTest, AnEightBitImageArrivesThroughAPaletteTransition) {
    RunningClock clock;
    auto image = Image(40, 20, 8, 5);
    image->CreateOwnPalette();
    for (int i = 0; i < 256; ++i) {
        image->GetPalette()->SetEntry(i, 10, 20, 30);
    }
    CSplashPresenter splash;
    const uint32_t draws = app->drawCount;
    splash.ShowFrame(image.get(), nullptr, nullptr);
    EXPECT_EQ(app->drawCount - draws, 1u);
    int r = 0;
    int g = 0;
    int b = 0;
    app->GetScreen()->GetPalette()->GetEntry(5, &r, &g, &b);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 30);
    splash.SetMinimumTime(0.0f);
    splash.Hide();
    app->GetScreen()->GetPalette()->GetEntry(5, &r, &g, &b);
    EXPECT_EQ(r + g + b, 0);
}

TEST_F(SplashPresenterTest, OverlaysAreDrawnOnACopyAtTheScreensDepth) {
    RunningClock clock;
    auto image = Image(32, 16, 24, 0x40);
    CFrameOverlayOptions overlays;
    CSplashPresenter splash;
    splash.ShowFrame(image.get(), &overlays, nullptr);
    CFrame* shown = splash.GetImage();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, image.get());
    EXPECT_EQ(shown->GetBitsPerPixel(), 16);
    EXPECT_EQ(shown->GetWidth(), 32);
    EXPECT_EQ(image->GetBitsPerPixel(), 24);
    EXPECT_EQ(image->GetPixels()[0], 0x40);
    splash.SetMinimumTime(0.0f);
    splash.Hide();

    // An owned frame of the screen's depth is drawn on in place.
    auto owned = Image(16, 16, 16, 0x11);
    CFrame* raw = owned.release();
    splash.Show(std::make_unique<CFrameHolder>(raw, true), &overlays, nullptr);
    EXPECT_EQ(splash.GetImage(), raw);
    splash.Hide();  // deletes it
}

TEST_F(SplashPresenterTest, AMissingOrEmptyFrameShowsNothing) {
    CSplashPresenter splash;
    const uint32_t draws = app->drawCount;
    splash.Show(nullptr, nullptr, nullptr);
    splash.Show(std::make_unique<CFrameHolder>(nullptr, false), nullptr, nullptr);
    splash.Show(std::make_unique<CFrameHolder>(new CFrame(), true), nullptr, nullptr);  // deleted unshown
    EXPECT_EQ(splash.GetImage(), nullptr);
    EXPECT_EQ(splash.GetLastShowTime(), 0u);
    EXPECT_EQ(app->drawCount, draws);
}

}  // namespace
