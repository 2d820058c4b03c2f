// The fixed-step frame driver, activation and the music queue of the application object.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/app/Application.h"
#include "engine/app/GameWindow.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Settings.h"
#include "engine/input/KeyboardState.h"
#include "platform/Clock.h"
#include "platform/Window.h"

namespace {

constexpr uint64_t kFrequency = 120000;  // 1/120 s is 1000 ticks exactly
constexpr float kStep = 1.0f / 60.0f;
constexpr float kMaxOwed = 1.0f / 12.0f;

class CountingApplication : public CApplication {
public:
    CountingApplication() : CApplication(kStep, kStep, kMaxOwed, nullptr, nullptr, nullptr) {}
    void Update(float dt) override {
        steps.push_back(dt);
        CApplication::Update(dt);
    }
    bool Draw() override {
        ++draws;
        return CApplication::Draw();
    }
    bool IsInMainMenu() override { return false; }

    std::vector<float> steps;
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

TEST_F(ApplicationTest, DestructorClearsTheApplication) {
    {
        CountingApplication app;
        EXPECT_EQ(TheApplication, &app);
    }
    EXPECT_EQ(TheApplication, nullptr);
}

TEST_F(ApplicationTest, RemoveSwitchIsCaseSensitiveAndEndsWithZero) {
    SetCommandLine("/xREMOVEx");
    EXPECT_EXIT({ CountingApplication app; }, ::testing::ExitedWithCode(0), "");
}

TEST_F(ApplicationTest, LowerCaseRemoveDoesNothing) {
    SetCommandLine("remove");
    CountingApplication app;
    EXPECT_EQ(TheApplication, &app);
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

}  // namespace
