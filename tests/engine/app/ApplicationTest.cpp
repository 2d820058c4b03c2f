// The fixed-step frame driver, activation and the music queue of the application object.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "engine/app/Application.h"
#include "engine/app/GameWindow.h"
#include "engine/core/CommandLine.h"
#include "engine/core/MessagePump.h"
#include "engine/core/Settings.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/input/KeyboardState.h"
#include "engine/input/Mouse.h"
#include "platform/Clock.h"
#include "platform/EndRequestWatch.h"
#include "platform/PresentGapLog.h"
#include "platform/TerminationSignals.h"
#include "platform/Window.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"

namespace {

constexpr uint64_t kFrequency = 120000;  // 1/120 s is 1000 ticks exactly
constexpr float kStep = 1.0f / 60.0f;
constexpr float kMaxOwed = 1.0f / 12.0f;

class CountingApplication : public CApplication {
public:
    CountingApplication() : CApplication(kStep, kStep, kMaxOwed, nullptr, nullptr, nullptr) {}
    void Update(float dt) override {
        steps.push_back(dt);
        buttonsAtStart.push_back(CMouse::Get().GetButtons());
        CApplication::Update(dt);
        buttonsAtEnd.push_back(CMouse::Get().GetButtons());
        if (tapDuringUpdate) {
            tapDuringUpdate = false;
            CMouse::Get().OnButtonDown(platform::MouseButton::Right);
            CMouse::Get().OnButtonUp(platform::MouseButton::Right);
        }
    }
    bool Draw() override {
        ++draws;
        return CApplication::Draw();
    }
    bool IsInMainMenu() override { return false; }

    std::vector<float> steps;
    std::vector<platform::MouseButtons> buttonsAtStart;
    std::vector<platform::MouseButtons> buttonsAtEnd;
    bool tapDuringUpdate = false;
    int draws = 0;
};

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::DriveClock(kFrequency, 0);
        SetCommandLine("");
    }
    void TearDown() override { platform::ReleaseClock(); }
};

TEST_F(ApplicationTest, FirstFrameIsCappedToFiveWholeSteps) {
    CountingApplication app;
    platform::SetCounter(kFrequency * 10);  // ten seconds since the counter's zero
    app.RunFrame();
    ASSERT_EQ(app.steps.size(), 5u);
    for (float dt : app.steps) {
        EXPECT_EQ(dt, kStep);
    }
    EXPECT_LT(app.owedTime, 1e-8f);
    EXPECT_EQ(app.draws, 1);
    EXPECT_EQ(app.updateCount, 5u);
}

TEST_F(ApplicationTest, HalfStepsCarryOverToTheNextCall) {
    CountingApplication app;
    platform::SetCounter(kFrequency * 10);
    app.RunFrame();
    app.steps.clear();
    app.draws = 0;

    platform::AdvanceCounter(1000);  // 1/120 s
    app.RunFrame();
    EXPECT_TRUE(app.steps.empty());
    EXPECT_EQ(app.draws, 0);
    EXPECT_NEAR(app.owedTime, 1.0f / 120.0f, 1e-6f);

    platform::AdvanceCounter(1000);
    app.RunFrame();
    ASSERT_EQ(app.steps.size(), 1u);
    EXPECT_EQ(app.draws, 1);
}

// The main loop waits after every frame until the next step is owed: after a frame that ran its
// updates the wait is a whole step less what was carried over and the time since the frame began.
TEST_F(ApplicationTest, TheTimeToTheNextStepCountsFromTheFramesClock) {
    CountingApplication app;
    platform::SetCounter(kFrequency * 10);
    app.RunFrame();
    EXPECT_NEAR(app.GetTimeToNextStep(), kStep, 1e-6f);
    platform::AdvanceCounter(1000);  // the frame's own work took 1/120 s
    EXPECT_NEAR(app.GetTimeToNextStep(), kStep / 2, 1e-6f);

    platform::AdvanceCounter(500);  // a frame with less than a step owed runs nothing
    app.steps.clear();
    app.RunFrame();
    EXPECT_TRUE(app.steps.empty());
    EXPECT_NEAR(app.GetTimeToNextStep(), kStep / 4, 1e-6f);

    platform::AdvanceCounter(4000);  // late: a step is owed already
    EXPECT_LT(app.GetTimeToNextStep(), 0.0f);
}

TEST_F(ApplicationTest, DrawDivisorRunsOneUpdatePerCallAndDrawsEverySecond) {
    CountingApplication app;
    app.drawDivisor = 2;
    platform::SetCounter(kFrequency * 10);
    app.RunFrame();
    ASSERT_EQ(app.steps.size(), 1u);
    EXPECT_NEAR(app.owedTime, 4.0f / 60.0f, 1e-6f);

    int drawsBefore = app.draws;
    platform::AdvanceCounter(2000);  // 1/60 s more; the owed time is capped again
    app.RunFrame();
    EXPECT_EQ(app.steps.size(), 2u);
    EXPECT_NEAR(app.owedTime, 4.0f / 60.0f, 1e-6f);
    EXPECT_EQ(app.draws - drawsBefore, 1);  // one of the two calls drew
}

// A press and release between two updates is seen as pressed by every reader of the next update,
// and by no later one; a tap arriving during an update counts in the one after it.
TEST_F(ApplicationTest, ATapBetweenUpdatesCountsInTheNextUpdateOnly) {
    CountingApplication app;
    CMouse::Get().ForgetButtons();
    platform::SetCounter(kFrequency * 10);
    CMouse::Get().OnButtonDown(platform::MouseButton::Left);
    CMouse::Get().OnButtonUp(platform::MouseButton::Left);
    app.tapDuringUpdate = true;
    app.RunFrame();
    ASSERT_EQ(app.steps.size(), 5u);
    const std::vector<platform::MouseButtons> expected = {
        platform::MouseButton::Left, platform::MouseButton::Right, {}, {}, {}};
    EXPECT_EQ(app.buttonsAtStart, expected);
    EXPECT_EQ(app.buttonsAtEnd, expected);
    CMouse::Get().ForgetButtons();
}

int g_pumps = 0;
void CountPump() { ++g_pumps; }

// Each update pumps the window's messages, but the first one after the main loop's own pump does
// not pump again; the note lasts for one frame, even a frame that ran no update.
TEST_F(ApplicationTest, TheUpdateAfterTheMainLoopsPumpDoesNotPumpAgain) {
    CountingApplication app;
    platform::SetCounter(kFrequency * 10);
    app.RunFrame();
    SetMessagePump(&CountPump);
    const struct {
        const char* what;
        bool noted;
        uint64_t ticks;
        size_t updates;
        int pumps;
    } frames[] = {
        {"one update", false, 2000, 1, 1},
        {"one update after the loop's pump", true, 2000, 1, 0},
        {"no update after the loop's pump", true, 1000, 0, 0},
        {"the update of the next frame", false, 1000, 1, 1},
        {"three updates after the loop's pump", true, 7000, 3, 2},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(f.what);
        app.steps.clear();
        g_pumps = 0;
        if (f.noted) {
            app.NoteMessagesPumped();
        }
        platform::AdvanceCounter(f.ticks);
        app.RunFrame();
        EXPECT_EQ(app.steps.size(), f.updates);
        EXPECT_EQ(g_pumps, f.pumps);
    }
    SetMessagePump(&PumpGameWindowMessages);
}

TEST_F(ApplicationTest, SetActiveAppliesOnlyChanges) {
    CountingApplication app;
    EXPECT_FALSE(app.SetActive(true));  // starts active
    EXPECT_TRUE(app.SetActive(false));
    EXPECT_FALSE(app.SetActive(false));
    CKeyboardState::Get().OnKeyDown(30);
    EXPECT_TRUE(app.SetActive(true));
    EXPECT_FALSE(CKeyboardState::Get().IsKeyDown(30));
}

TEST_F(ApplicationTest, QueuedTrackNameIsCutToItsBuffer) {
    CountingApplication app;
    std::string longName(1000, 'x');
    app.QueueTrack(longName.c_str());
    EXPECT_EQ(std::strlen(app.GetQueuedTrack()), CApplication::kQueuedTrackSize - 1);
}

TEST_F(ApplicationTest, NoMusicStartsWhenTheFirstTrackIsMissing) {
    CountingApplication app;
    EXPECT_FALSE(app.musicStarted);
    EXPECT_EQ(app.GetQueuedTrack()[0], '\0');
}

TEST_F(ApplicationTest, ReadsFrameRateSettingsAndChoosesTheWritableSettingsFile) {
    {
        // The settings file of a writable program folder is Caromble.CFG beside the program.
        WriteIniInt(ChooseSettingsFile("Caromble", true), "Options", "Show Frame Rate", 1);
    }
    CountingApplication app;
    EXPECT_TRUE(app.showFrameRate);
    EXPECT_TRUE(app.showOverlaysInEditor);
    EXPECT_STREQ(SettingsLocation.fileName, ChooseSettingsFile("Caromble", true).GetText());
    EXPECT_EQ(TheApplication, &app);
}

// The settings file's write probe never writes through what holds its name: a link's target keeps
// its bytes, a link or an empty folder goes, and the folder counts as writable.
TEST_F(ApplicationTest, TheSettingsProbeNeverWritesThroughALink) {
    namespace fs = std::filesystem;
    const fs::path precious = testenv::WriteFile("precious.txt", "the player's own bytes");
    const fs::path probe = testenv::TestFolder() / "TestSave.dat";
    const std::function<void()> places[] = {[&] { fs::create_symlink(precious, probe); },
                                            [&] { fs::create_directory(probe); }};
    for (const auto& place : places) {
        place();
        {
            CountingApplication app;
            EXPECT_STREQ(SettingsLocation.fileName, ChooseSettingsFile("Caromble", true).GetText());
        }
        EXPECT_EQ(testenv::ReadFile(precious), "the player's own bytes");
        EXPECT_FALSE(fs::exists(fs::symlink_status(probe)));
    }
}

TEST_F(ApplicationTest, DestructorClearsTheApplication) {
    {
        CountingApplication app;
        EXPECT_EQ(TheApplication, &app);
    }
    EXPECT_EQ(TheApplication, nullptr);
}

// The game's exit save is made before the application's end (in the game's own destructor): the end
// marks it so, and a display that then holds the window's teardown ends the program with 0 on the
// watch's limit for the rest of the end, not with 1 and an exit save said not made.
TEST_F(ApplicationTest, ItsEndMarksTheExitSaveMadeForTheEndsWatch) {
    EXPECT_EXIT(
        {
            alarm(10);  // the hang guard
            platform::CatchTerminationSignals();
            platform::WatchEndRequests(std::chrono::milliseconds(300));
            auto app = std::make_unique<CountingApplication>();
            kill(getpid(), SIGTERM);
            platform::NoteEndBegun();  // as the window's close does
            app.reset();
            for (;;) {
                pause();  // held in the window's teardown
            }
        },
        ::testing::ExitedWithCode(0),
        "the game did not end within 0.3 s of its exit save \\(the display or a disk does not answer\\): its saves "
        "are made");
}

TEST_F(ApplicationTest, RemoveSwitchIsCaseSensitiveAndEndsWithZero) {
    // The switch makes the private temporary folder: in the test's own folder, which goes with the test.
    const testenv::ScopedVariable tmpdir("TMPDIR", testenv::TestFolder().c_str());
    SetCommandLine("/xREMOVEx");
    EXPECT_EXIT({ CountingApplication app; }, ::testing::ExitedWithCode(0), "");
}

TEST_F(ApplicationTest, LowerCaseRemoveDoesNothing) {
    SetCommandLine("remove");
    CountingApplication app;
    EXPECT_EQ(TheApplication, &app);
}

// The white columns of one screen row, as [first, last + 1); empty when the row is black.
std::pair<int, int> LitColumns(CScreenFrame& screen, int row) {
    int first = -1;
    int end = -1;
    for (int x = 0; x < screen.GetWidth(); ++x) {
        CColor color;
        if (screen.GetPixelColor(x, row, &color) && color.GetRed() > 200 && color.GetGreen() > 200 &&
            color.GetBlue() > 200) {
            first = first < 0 ? x : first;
            end = x + 1;
        }
    }
    return {first, end};
}

// An application with its frame-rate line on, in a test font whose glyphs are white boxes 6 wide.
struct FrameRateLineRig {
    FrameRateLineRig() {
        app.appFont = font.get();
        app.showFrameRate = true;
        app.ResetFrameRateMeters();
    }
    ~FrameRateLineRig() { app.appFont = nullptr; }
    FrameRateLineRig(const FrameRateLineRig&) = delete;
    FrameRateLineRig& operator=(const FrameRateLineRig&) = delete;

    CountingApplication app;
    const std::unique_ptr<CFont> font = uitest::MakeFont(15, 6);
    CScreenFrame* screen = app.GetScreen();
};

// With the frame-rate line on, each draw once the meters have 30 intervals writes the line centred at
// the top, one glyph box lower for each line already drawn in the frame; the count starts again
// after every draw.
TEST_F(ApplicationTest, FrameRateLineIsDrawnCentredOnceTheMetersRun) {
    FrameRateLineRig rig;
    CountingApplication& app = rig.app;
    CScreenFrame* screen = rig.screen;
    ASSERT_NE(screen, nullptr);
    const auto drawOnce = [&](int linesBefore) {
        screen->Fill(CColor(0, 0, 0, 255));
        app.frameRateLine = linesBefore;
        platform::AdvanceCounter(kFrequency / 60 + 100);  // a step and a little more
        (void)app.Draw();
        EXPECT_EQ(app.frameRateLine, 0);
    };
    // The first draw marks the meters; 30 intervals later they give rates.
    platform::SetCounter(kFrequency * 10);
    for (int i = 0; i < 30; ++i) {
        drawOnce(0);
    }
    EXPECT_EQ(LitColumns(*screen, 0).first, -1) << "no line before 30 intervals";
    drawOnce(0);
    const auto [first, end] = LitColumns(*screen, 0);
    ASSERT_GE(first, 0);
    const int centre = screen->GetWidth() / 2;
    EXPECT_EQ(centre - first, end - centre);
    EXPECT_EQ((end - first) % 6, 0);
    EXPECT_GE(end - first, 6 * static_cast<int>(std::strlen("U:0.0 D:0.0 P:0.0 A:0.0 FPS")));
    EXPECT_EQ(LitColumns(*screen, 14).first, first);
    EXPECT_EQ(LitColumns(*screen, 15).first, -1);
    // A second line in the same frame goes one glyph box lower.
    drawOnce(1);
    EXPECT_EQ(LitColumns(*screen, 14).first, -1);
    EXPECT_GE(LitColumns(*screen, 15).first, 0);
    // Off, nothing is drawn.
    app.showFrameRate = false;
    drawOnce(0);
    EXPECT_EQ(LitColumns(*screen, 0).first, -1);
}

// Nothing else paints over the line on the screen: when the numbers get shorter, the box still
// covers what the longer line left, and only the new text shows.
TEST_F(ApplicationTest, AShorterFrameRateLineLeavesNothingOfTheLongerOne) {
    FrameRateLineRig rig;
    CountingApplication& app = rig.app;
    CScreenFrame* screen = rig.screen;
    ASSERT_NE(screen, nullptr);
    screen->Fill(CColor(0, 0, 0, 255));
    platform::SetCounter(kFrequency * 10);
    const auto drawAt = [&](uint64_t interval, int draws) {
        for (int i = 0; i < draws; ++i) {
            platform::AdvanceCounter(interval);
            (void)app.Draw();
        }
    };
    // 600 draws a second: "D:600.0 P:600.0 A:600.0"; then 6 a second: "D:6.0 P:6.0 A:6.0".
    drawAt(kFrequency / 600, 31);
    const auto [wideFirst, wideEnd] = LitColumns(*screen, 7);
    ASSERT_GE(wideFirst, 0);
    drawAt(kFrequency / 6, 30);
    const auto [first, end] = LitColumns(*screen, 7);
    EXPECT_EQ((wideEnd - wideFirst) - (end - first), 6 * 6) << "six characters fewer, nothing left beside them";
    for (int row = 0; row < 15; ++row) {
        const auto [rowFirst, rowEnd] = LitColumns(*screen, row);
        if (rowFirst >= 0) {
            EXPECT_GE(rowFirst, first) << row;
            EXPECT_LE(rowEnd, end) << row;
        }
    }
}

TEST(FrameRateMeterTest, ThirtyTicksBeforeARateAndOneSecondCap) {
    platform::DriveClock(1000, 1);
    CFrameRateMeter meter;
    meter.MarkStart();
    for (int i = 0; i < 29; ++i) {
        platform::AdvanceCounter(10);
        EXPECT_EQ(meter.Tick(), 0.0f) << i;
    }
    platform::AdvanceCounter(10);
    EXPECT_FLOAT_EQ(meter.Tick(), 100.0f);
    platform::AdvanceCounter(5000);  // counts as one second
    EXPECT_FLOAT_EQ(meter.Tick(), 1000.0f * 30 / (29 * 10 + 1000));
    platform::ReleaseClock();
}

// The present-gap log counts the frames the main loop runs, not only those that present: a still
// picture is a run of frames a step apart, not one long gap. A call with less than a step owed runs
// no frame.
TEST_F(ApplicationTest, EveryFrameGoesIntoThePresentGapLogPresentedOrNot) {
    class StillApplication : public CountingApplication {
    public:
        bool Draw() override {
            ++draws;
            return false;
        }
    };
    StillApplication app;
    platform::SetCounter(kFrequency * 10);
    const uint64_t before = platform::PresentGapLog::Get().GetFrameCount();
    constexpr int kFrames = 6;
    app.RunFrame();
    for (int i = 1; i < kFrames; ++i) {
        platform::AdvanceCounter(kFrequency / 60 + 100);  // a step and a little more
        app.RunFrame();
    }
    platform::AdvanceCounter(kFrequency / 240);
    app.RunFrame();
    EXPECT_EQ(app.draws, kFrames);
    EXPECT_EQ(platform::PresentGapLog::Get().GetFrameCount() - before, static_cast<uint64_t>(kFrames));
}

}  // namespace
