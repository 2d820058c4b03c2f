#include "wrapper/SplashWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/SystemHelpers.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/TerminationSignals.h"
#include "platform/Window.h"
#include "platform/WindowPresenter.h"
#include "wrapper/SplashImages.h"
#include "wrapper/WrapperSettings.h"

namespace {

constexpr uint32_t kPicture = 0x123456;

class SplashWindowTest : public ::testing::Test {
protected:
    void SetUp() override { WrapperSettings() = CWrapperSettings(); }
    void TearDown() override {
        platform::ReleaseClock();
        platform::SetTerminationRequestedForTests(false);  // whatever way the test left
        WrapperSettings() = CWrapperSettings();
        platform::SetDesktopSizeForTesting(0, 0);
    }

    // A plain 400 x 300 picture, a thick border and a 5-pixel bar, as the settings would give them.
    static void UsePicture(CWrapperSettings& settings) {
        settings.splashBitmap = std::make_unique<CSplashBitmap>();
        settings.splashBitmap->width = 400;
        settings.splashBitmap->height = 300;
        settings.splashBitmap->pixels.assign(400 * 300, kPicture);
        settings.splashWidth = 400;
        settings.splashHeight = 300;
        settings.borderStyle = kBorderThick;
        settings.showProgressBar = true;
        settings.progressBarHeight = 5;
        settings.foregroundColor = 0x0000FF;  // red, in the settings' packing
        settings.backgroundColor = 0x00FF00;  // green
    }

    static uint32_t Shown(int x, int y) {
        const platform::PresentedPicture picture = platform::Display::Current()->ReadPresentedPixels();
        return picture.pixels[static_cast<size_t>(y * picture.width + x)] & 0xFFFFFF;
    }
};

TEST_F(SplashWindowTest, PlacementAddsBorderAndBarAndCentres) {
    CWrapperSettings& settings = WrapperSettings();
    UsePicture(settings);
    platform::WindowPlacement placement = ComputeSplashPlacement(settings, {1000, 700});
    EXPECT_EQ(placement.width, 406);
    EXPECT_EQ(placement.height, 311);
    EXPECT_EQ(placement.x, 297);
    EXPECT_EQ(placement.y, 194);
    placement = ComputeSplashPlacement(settings, {300, 200});  // halves truncate toward zero
    EXPECT_EQ(placement.x, -53);
    EXPECT_EQ(placement.y, -55);
    settings.borderStyle = kBorderThin;
    settings.showProgressBar = false;
    placement = ComputeSplashPlacement(settings, {1000, 700});
    EXPECT_EQ(placement.width, 402);
    EXPECT_EQ(placement.height, 302);
    EXPECT_EQ(GetSplashBorderWidth(kBorderNone), 0);
}

TEST_F(SplashWindowTest, ShowsPictureBorderAndBarCentredOnTheDesktop) {
    CWrapperSettings& settings = WrapperSettings();
    UsePicture(settings);
    platform::SetDesktopSizeForTesting(1000, 700);
    settings.startTick = GetTickCount32();
    settings.splashTime = 0;  // the time counts as passed: the bar shows the copy
    ShowSplashWindow(settings);
    ASSERT_NE(settings.splashWindow, nullptr);
    platform::WindowPlacement placement;
    ASSERT_TRUE(platform::GetWindowPlacement(&placement));
    EXPECT_EQ(placement.x, 297);
    EXPECT_EQ(placement.y, 194);
    EXPECT_EQ(placement.width, 406);
    EXPECT_EQ(placement.height, 311);

    settings.lastPaintTick -= 16;  // a display frame has passed since the window was shown
    PumpSplashProgress(0.5f);
    const platform::PresentedPicture picture = platform::Display::Current()->ReadPresentedPixels();
    ASSERT_EQ(picture.width, 406);
    ASSERT_EQ(picture.height, 311);
    EXPECT_EQ(Shown(0, 0), 0xC0C0C0u);
    EXPECT_EQ(Shown(2, 2), 0xC0C0C0u);
    EXPECT_EQ(Shown(3, 3), kPicture);
    EXPECT_EQ(Shown(402, 302), kPicture);
    EXPECT_EQ(Shown(403, 303), 0xC0C0C0u);
    EXPECT_EQ(Shown(3, 303), 0xFF0000u);  // 200 of 400 pixels done
    EXPECT_EQ(Shown(202, 307), 0xFF0000u);
    EXPECT_EQ(Shown(203, 303), 0x00FF00u);
    EXPECT_EQ(Shown(402, 307), 0x00FF00u);
    EXPECT_EQ(Shown(405, 310), 0xC0C0C0u);

    PumpSplashProgress(0.0f);
    EXPECT_EQ(Shown(402, 307), 0xFF0000u);
    CloseSplashWindow(settings);
    EXPECT_FALSE(platform::HasGameWindow());
    EXPECT_FALSE(settings.running);
}

// The pass that checks every entry before the copy fills the bar's first part, by its share of the
// bytes read, and the copy the rest: a long check pass does not leave the bar standing empty.
TEST_F(SplashWindowTest, TheBarShowsTheCheckPassThenTheCopy) {
    CWrapperSettings& settings = WrapperSettings();
    UsePicture(settings);
    settings.progressBarType = kProgressExtract;
    settings.splashTime = 1000000;
    settings.startTick = GetTickCount32();
    ShowSplashWindow(settings);
    ASSERT_NE(settings.splashWindow, nullptr);
    ShareSplashBar(settings, 3000, 1000);  // the pass reads every entry, the copy the installer again
    struct Step {
        int (*pump)(float remaining);
        float remaining;
        int filled;  // of the bar's 400 pixels
    };
    const Step steps[] = {
        {PumpSplashCheckProgress, 1.0f, 0}, {PumpSplashCheckProgress, 0.5f, 150}, {PumpSplashCheckProgress, 0.0f, 300},
        {PumpSplashProgress, 1.0f, 300},    {PumpSplashProgress, 0.5f, 350},      {PumpSplashProgress, 0.0f, 400},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.filled);
        settings.lastPaintTick -= 16;  // a display frame has passed since the last showing
        EXPECT_EQ(step.pump(step.remaining), 0);
        EXPECT_EQ(GetSplashBarFill(settings), step.filled);
        if (step.filled > 0) {
            EXPECT_EQ(Shown(3 + step.filled - 1, 303), 0xFF0000u);
        }
        if (step.filled < 400) {
            EXPECT_EQ(Shown(3 + step.filled, 303), 0x00FF00u);
        }
    }
    // Without a check pass the copy has the whole bar.
    ShareSplashBar(settings, 0, 0);
    EXPECT_EQ(PumpSplashProgress(0.5f), 0);
    EXPECT_EQ(GetSplashBarFill(settings), 200);
}

TEST_F(SplashWindowTest, WithoutAPictureTheAreaIsWhite) {
    CWrapperSettings& settings = WrapperSettings();
    settings.borderStyle = kBorderThin;
    ShowSplashWindow(settings);
    ASSERT_NE(settings.splashWindow, nullptr);
    const platform::PresentedPicture picture = platform::Display::Current()->ReadPresentedPixels();
    ASSERT_EQ(picture.width, 482);
    ASSERT_EQ(picture.height, 362);
    EXPECT_EQ(Shown(0, 0), 0u);
    EXPECT_EQ(Shown(1, 1), 0xFFFFFFu);
    EXPECT_EQ(Shown(480, 360), 0xFFFFFFu);
    EXPECT_EQ(Shown(481, 361), 0u);
}

TEST_F(SplashWindowTest, ExtractBarShowsTheCopyWhileTheTimeRuns) {
    CWrapperSettings& settings = WrapperSettings();
    UsePicture(settings);
    settings.progressBarType = kProgressExtract;
    settings.splashTime = 1000000;
    settings.startTick = GetTickCount32();
    ShowSplashWindow(settings);
    PumpSplashProgress(0.0f);
    EXPECT_FLOAT_EQ(settings.extractedFraction, 1.0f);
    EXPECT_LT(settings.shownFraction, 0.01f);
    EXPECT_EQ(Shown(402, 307), 0xFF0000u);
    settings.progressBarType = kProgressTotal;
    PumpSplashProgress(0.0f);
    EXPECT_EQ(Shown(402, 307), 0x00FF00u);
}

TEST_F(SplashWindowTest, TheWaitEndsWithTheTimeWithOrWithoutAWindow) {
    CWrapperSettings& settings = WrapperSettings();
    settings.splashTime = 50;
    // The driven clock goes to the end of the splash time and stands there: the wait ends just then.
    platform::DriveClock(1000, 1000);
    settings.startTick = GetTickCount32();
    std::thread clock([] {
        for (int tick = 0; tick < 50; ++tick) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            platform::AdvanceCounter(1);
        }
    });
    WaitOutSplash(settings);  // no window at all
    const uint32_t waited = GetTickCount32() - settings.startTick;
    clock.join();
    EXPECT_EQ(waited, 50u);
    EXPECT_FALSE(settings.running);
    EXPECT_GE(settings.shownFraction, 1.0f);
}

TEST_F(SplashWindowTest, ClosingTheWindowEndsTheWaitEarly) {
    CWrapperSettings& settings = WrapperSettings();
    settings.splashTime = 1000000;
    settings.startTick = GetTickCount32();
    ShowSplashWindow(settings);
    ASSERT_NE(settings.splashWindow, nullptr);
    platform::Message close;
    close.type = platform::MessageType::Close;
    platform::PostMessage(close);
    WaitOutSplash(settings);
    EXPECT_FALSE(settings.running);
    EXPECT_EQ(settings.splashWindow, nullptr);
    EXPECT_FALSE(platform::HasGameWindow());
}

TEST_F(SplashWindowTest, VerySilentShowsNothingAndWaitsForNothing) {
    CWrapperSettings& settings = WrapperSettings();
    settings.verySilent = true;
    settings.splashTime = 1000000;
    ShowSplashWindow(settings);
    EXPECT_EQ(settings.splashWindow, nullptr);
    EXPECT_FALSE(platform::HasGameWindow());
    PumpSplashProgress(0.5f);
    EXPECT_FLOAT_EQ(settings.extractedFraction, 0.0f);
    WaitOutSplash(settings);
    EXPECT_TRUE(settings.running);
}

TEST_F(SplashWindowTest, APictureTooLargeForTheDisplayShowsNoWindow) {
    CWrapperSettings& settings = WrapperSettings();
    settings.splashWidth = 8192;
    settings.splashHeight = 10;
    ShowSplashWindow(settings);
    EXPECT_EQ(settings.splashWindow, nullptr);
    EXPECT_FALSE(platform::HasGameWindow());
    EXPECT_EQ(platform::Display::Current(), nullptr);
}

// While the splash waits, a still picture is not shown again: only a moved bar or an uncovered
// window is. A termination request stops the copy through the callback's result.
TEST_F(SplashWindowTest, TheWaitShowsThePictureOnlyWhenItChanges) {
    CWrapperSettings& settings = WrapperSettings();
    UsePicture(settings);
    settings.progressBarType = kProgressExtract;
    settings.splashTime = 1000000;
    settings.startTick = GetTickCount32();
    ShowSplashWindow(settings);
    ASSERT_NE(settings.splashWindow, nullptr);
    const platform::Display* display = platform::Display::Current();
    // Every picture handed to the window: shown, or left out as the one it shows already.
    auto handed = [display] { return display->GetPresentCost().presents + display->GetPresentCost().unchanged; };
    EXPECT_EQ(PumpSplashProgress(0.0f), 0);  // the copy's end fills the bar: shown
    const uint64_t still = handed();
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(PumpSplashProgress(0.0f), 0);
    }
    EXPECT_EQ(handed(), still);
    // Uncovered, the window is given the picture again.
    platform::WindowPresenter::RequestRepaint();
    platform::Message uncovered;
    uncovered.type = platform::MessageType::Paint;
    platform::PostMessage(uncovered);
    PumpSplashProgress(0.0f);
    EXPECT_EQ(handed(), still + 1);
    settings.progressBarType = kProgressTotal;  // the bar now follows the time: it moves
    PumpSplashProgress(0.0f);
    EXPECT_EQ(handed(), still + 2);
    EXPECT_EQ(Shown(402, 307), 0x00FF00u);

    platform::SetTerminationRequestedForTests(true);
    EXPECT_EQ(PumpSplashProgress(0.5f), 1);
    EXPECT_FALSE(settings.running);
    settings.verySilent = true;
    EXPECT_EQ(PumpSplashProgress(0.5f), 1);
    platform::SetTerminationRequestedForTests(false);
}

// During the copy the picture is shown at most once a display frame, so a fast disk is not held
// to the display's rate; the last chunk is always shown.
TEST_F(SplashWindowTest, TheCopyRepaintsAtMostOnceAFrame) {
    CWrapperSettings& settings = WrapperSettings();
    UsePicture(settings);
    settings.progressBarType = kProgressExtract;
    // A chunk a millisecond on the driven clock.
    platform::DriveClock(1000, 1000);
    ShowSplashWindow(settings);
    ASSERT_NE(settings.splashWindow, nullptr);
    const platform::Display* display = platform::Display::Current();
    const uint64_t before = display->GetPresentCost().presents;
    const uint32_t start = GetTickCount32();
    constexpr int kChunks = 500;
    for (int i = 1; i <= kChunks; ++i) {
        platform::AdvanceCounter(1);
        PumpSplashProgress(1.0f - static_cast<float>(i) / kChunks);
    }
    const uint32_t elapsed = GetTickCount32() - start;
    const uint64_t presents = display->GetPresentCost().presents - before;
    EXPECT_LE(presents, 2 + elapsed / 16) << elapsed << " ms";
    EXPECT_GE(presents, 1u);
    EXPECT_EQ(Shown(402, 307), 0xFF0000u);  // the whole bar after the last chunk
}

// Once the copy is done only the clock moves the bar: it is shown in steps of half a second, not at
// every pixel it moves (each showing presents the whole window).
TEST_F(SplashWindowTest, TheClockMovesTheBarInSteps) {
    CWrapperSettings& settings = WrapperSettings();
    UsePicture(settings);
    settings.progressBarType = kProgressTotal;
    settings.splashTime = 2000;  // 400 pixels of bar: one every 5 ms
    platform::DriveClock(1000, 1000);
    settings.startTick = GetTickCount32();
    ShowSplashWindow(settings);
    ASSERT_NE(settings.splashWindow, nullptr);
    EXPECT_EQ(PumpSplashProgress(0.0f), 0);  // the copy's last chunk
    const uint32_t before = settings.paintCount;
    std::atomic<bool> done{false};
    std::thread clock([&done] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            platform::AdvanceCounter(1);
        }
    });
    WaitOutSplash(settings);
    done = true;
    clock.join();
    EXPECT_FALSE(settings.running);
    // At most one showing in each half second the wait took (it ends at the first look past 2 s).
    const uint32_t waited = GetTickCount32() - settings.startTick;
    EXPECT_LE(settings.paintCount - before, 1 + waited / 500) << waited << " ms";
}

}  // namespace
