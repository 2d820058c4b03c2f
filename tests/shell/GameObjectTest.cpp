// The game object on a built set: the start to the main menu picture, a whole game played and
// filed, the score board read back from the screen, the keys outside windows, the redraw region
// and the music rule.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/app/GameWindow.h"
#include "engine/app/ScreenSize.h"
#include "engine/app/ShellHooks.h"
#include "engine/blit/BlitType.h"
#include "engine/blit/TransparentMaskBlit.h"
#include "engine/core/ProgramFolders.h"
#include "engine/core/Settings.h"
#include "engine/core/SystemHelpers.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/DirtyRectFrame.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameResourceList.h"
#include "engine/graphics/SplashPresenter.h"
#include "engine/input/KeyboardState.h"
#include "engine/input/Mouse.h"
#include "engine/input/TypedCodes.h"
#include "engine/sound/MusicMixer.h"
#include "engine/ui/MessageDisplay.h"
#include "engine/ui/ScreenWindow.h"
#include "game/BallAI.h"
#include "game/BrickLayout.h"
#include "game/Playfield.h"
#include "game/ScoreDisplay.h"
#include "game/Sprite.h"
#include "game/SpriteList.h"
#include "game/Stats.h"
#include "platform/Display.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/TerminationSignals.h"
#include "shell/Game.h"
#include "shell/menus/GameMenuBalls.h"
#include "shell/menus/MainMenuDialog.h"
#include "shell/options/ControlsDialog.h"
#include "shell/players/PlayerDialogs.h"
#include "tests/shell/BuiltSetGameTest.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr uint32_t kPauseKey = 69;
constexpr uint32_t kSpaceKey = 57;

int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

bool Near(uint32_t a, uint32_t b) {
    for (int shift : {16, 8, 0}) {
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > 8) {
            return false;
        }
    }
    return true;
}

int RootChildCount(CGame* game) { return game->GetRootWindow()->CountChildren(); }

void RunFrames(CGame* game, int frames) {
    for (int i = 0; i < frames; ++i) {
        game->Update(kStep);
        (void)game->Draw();
    }
}

void TypeText(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        CKeyboardState::Get().PutTypedChar(static_cast<uint8_t>(*c));
    }
}

// Presses and releases a key across one update each, so that a "once" action fires once.
void TapKey(CGame* game, uint32_t code) {
    CKeyboardState::Get().OnKeyDown(code);
    game->Update(kStep);
    CKeyboardState::Get().OnKeyUp(code);
    game->Update(kStep);
}

// A copy of what the screen shows now.
struct Picture {
    int width = 0;
    std::vector<uint32_t> pixels;
};

Picture Presented() {
    const platform::PresentedPicture shown = platform::Display::Current()->ReadPresentedPixels();
    return Picture{shown.width, std::vector<uint32_t>(shown.pixels.begin(), shown.pixels.end())};
}

// The leftmost column in the rows where the two pictures differ; -1 when they do not.
int LeftmostDifference(const Picture& a, const Picture& b, int top, int bottom, int left, int right) {
    for (int x = left; x < right; ++x) {
        for (int y = top; y < bottom; ++y) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x);
            if (!Near(a.pixels[i], b.pixels[i])) {
                return x;
            }
        }
    }
    return -1;
}

TEST(GameFrameRulesTest, BallSpeedShowsTruncatedAndZeroForNoSpeed) {
    EXPECT_EQ(ShownBallSpeed(0.0f), 0);
    EXPECT_EQ(ShownBallSpeed(407.0f), 99);  // 99.75 truncated
    EXPECT_EQ(ShownBallSpeed(-407.0f), -99);
    // The average of no speeds at a round's start, and values no integer holds.
    EXPECT_EQ(ShownBallSpeed(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(ShownBallSpeed(std::numeric_limits<float>::infinity()), 0);
    EXPECT_EQ(ShownBallSpeed(1e30f), 0);
}

TEST(GameFrameRulesTest, MusicIntensityFollowsSpeedBallsGunAndWindows) {
    struct Case {
        bool window;
        bool armed;
        int balls;
        int speed;
        MusicIntensity intensity;
    };
    constexpr MusicIntensity kFull = MusicIntensity::FullMix;
    constexpr MusicIntensity kMedium = MusicIntensity::MediumMix;
    constexpr MusicIntensity kAmbient = MusicIntensity::Ambient;
    const Case cases[] = {
        {false, false, 1, 69, kAmbient}, {false, false, 1, 70, kMedium},  {false, false, 1, 120, kMedium},
        {false, false, 1, 121, kFull},   {false, false, 1, 0, kMedium},   {false, false, 2, 10, kFull},
        {false, true, 1, 10, kFull},     {true, false, 2, 200, kAmbient}, {true, true, 1, 0, kAmbient},
        {false, false, 0, 1, kAmbient},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseMusicIntensity(c.window, c.armed, c.balls, c.speed), c.intensity)
            << c.window << " " << c.armed << " " << c.balls << " " << c.speed;
    }
}

class GameObjectTest : public BuiltSetGameTest {
protected:
    void SetUp() override {
        BuiltSetGameTest::SetUp();
        WriteIniInt(SettingsLocation.fileName, SettingsLocation.section, "Background Detail Level", 2);
    }
    void TearDown() override {
        platform::SetTerminationRequestedForTests(false);  // whatever way the test left
        DisplayMultiplier = 1;
        ShowBallSpeed = false;
        BuiltSetGameTest::TearDown();
    }

    // The game as the entry starts it: loaded, the main menu open.
    CGame* Start() {
        app = CreateGameOnRunningClock();
        CGame* game = RunningGame();
        game->SetWindowActive(true);
        return game;
    }
    // A new game on the first round, the main menu closed and the brick layer skipped.
    CGame* StartPlaying() {
        CGame* game = Start();
        CloseMainMenu();
        game->Update(kStep);
        game->StartNewGame(Difficulty::Normal, 0);
        (void)game->GetPlayfield()->OnKey(TypedKey::Space);
        return game;
    }

    std::unique_ptr<CApplication> app;
};

TEST_F(GameObjectTest, StartsToTheMainMenuPictureWithTheVersionText) {
    CGame* game = Start();
    EXPECT_TRUE(game->IsInMainMenu());
    ASSERT_NE(GetOpenMainMenu(), nullptr);
    EXPECT_EQ(RootChildCount(game), 1);
    // Once more while in the main menu opens no second menu.
    game->GoToMainMenu();
    EXPECT_EQ(RootChildCount(game), 1);
    // The fade-in takes half a second; the frames after it show the picture at full brightness.
    // No menu balls: the picture alone.
    GetMenuBallToy().count = 0;
    CMouse::Get().SetPosition(20.0f, 20.0f);
    RunFrames(game, 60);
    const platform::PresentedPicture shown = platform::Display::Current()->ReadPresentedPixels();
    ASSERT_EQ(shown.width, 640);
    ASSERT_EQ(shown.height, 480);

    // What the picture alone gives on black.
    CFrame expected;
    expected.Create(kScreenWidth, kScreenHeight, 16);
    expected.Fill(CColor(0, 0, 0, 255));
    CFrameResourceList& frames = GetFrameList();
    ASSERT_TRUE(expected.BlitAt(frames.GetFrame(frames.FindOrFail("Main Menu Vollux", -1)), 0, 0,
                                GetBlitTypes().transparentMask));
    CString version;
    GetVersionBuildText(&version);
    EXPECT_STREQ(version.GetText(), "1.4 Build 67");
    CFont* font = FindFontOrFail("Small Blue");
    const int textTop = 468 - font->GetGlyphBoxHeight();
    const int textLeft = 640 - font->GetTextWidth(version.GetText());
    int matching = 0;
    int compared = 0;
    int textPixels = 0;
    for (int y = 0; y < 480; y += 3) {
        for (int x = 0; x < 640; x += 3) {
            const bool text = y >= textTop && y < 468 && x >= textLeft;
            if ((x < 80 && y < 80) || (x >= 340 && !text)) {
                continue;  // the pointer, and the buttons on the right
            }
            CColor c;
            ASSERT_TRUE(expected.GetPixelColor(x, y, &c));
            const uint32_t want = 0xFF000000u | (static_cast<uint32_t>(c.GetRed()) << 16) |
                                  (static_cast<uint32_t>(c.GetGreen()) << 8) | static_cast<uint32_t>(c.GetBlue());
            const bool same = Near(shown.pixels[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)], want);
            if (text) {
                textPixels += same ? 0 : 1;
            } else {
                ++compared;
                matching += same ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(matching, compared);
    EXPECT_GT(textPixels, 5);
}

// The load ends with the menu fading in for half a second: a key typed meanwhile (to skip the
// loading screen) is dropped, and Enter runs "&Play Game" only once the menu shows: the player
// selection takes the menu's place.
TEST_F(GameObjectTest, EnterInTheMainMenuRunsPlayGameOnceItHasFadedIn) {
    CGame* game = Start();
    RunFrames(game, 2);
    ASSERT_EQ(game->GetScreen()->GetFadeState(), CScreenFrame::kFadingIn);
    CKeyboardState::Get().PutTypedChar('\r');
    while (game->GetScreen()->GetFadeState() == CScreenFrame::kFadingIn) {
        RunFrames(game, 1);
    }
    RunFrames(game, 2);
    EXPECT_TRUE(game->IsInMainMenu());
    ASSERT_NE(GetOpenMainMenu(), nullptr);
    EXPECT_EQ(dynamic_cast<CSelectPlayerDialog*>(game->GetRootWindow()->GetFrontChild()), nullptr);
    CKeyboardState::Get().PutTypedChar('\r');
    RunFrames(game, 2);
    ASSERT_NE(GetOpenMainMenu(), nullptr);
    EXPECT_FALSE(GetOpenMainMenu()->IsShown());
    auto* select = dynamic_cast<CSelectPlayerDialog*>(game->GetRootWindow()->GetFrontChild());
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->GetReplacedWindow(), GetOpenMainMenu());
    EXPECT_TRUE(game->IsInMainMenu());
}

TEST_F(GameObjectTest, LoadWritesTheWholeInstallPathAndCountsTheLaunch) {
    CGame* game = Start();
    char folder[4096];
    ASSERT_TRUE(GetProgramFolder(folder, sizeof(folder)));
    std::string want(folder);
    while (want.size() > 1 && (want.back() == '/' || want.back() == '\\')) {
        want.pop_back();
    }
    bool found = false;
    const CString written = RegReadString("SOFTWARE\\Quillon Entertainment\\Caromble", "InstallPath", &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(std::string(written.GetText()), want);
    // A fresh statistics file counts down from 3.
    EXPECT_EQ(game->GetStats()->programLaunchesSinceVersionCheck, 2u);
    EXPECT_EQ(game->GetBackgroundDetailLevel(), BackgroundDetail::Animated);
}

TEST_F(GameObjectTest, AFailedSaveOfTheStatisticsAtExitIsReported) {
    (void)Start();
    std::vector<std::string> shown;
    platform::SetMessageBoxHook([&shown](const char* caption, const char* text, int) {
        shown.push_back(std::string(caption) + "|" + text);
        return int(platform::ResultOk);
    });
    // A program folder that refuses new files: the save beside the file fails and nothing is renamed.
    platform::SetFolderNotWritableForTests(std::filesystem::current_path().string(), true);
    app.reset();
    platform::SetFolderNotWritableForTests(std::filesystem::current_path().string(), false);
    platform::SetMessageBoxHook(nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"Error|The statistics could not be saved to Stats.dat.  The games of "
                                               "this session are not recorded."}));
}

// When a termination signal asked for the end, nobody may be there to click a box: the failed exit
// save is reported on standard error instead, and the end goes on.
TEST_F(GameObjectTest, AFailedExitSaveAfterATerminationSignalIsReportedOnStandardError) {
    (void)Start();
    std::vector<std::string> shown;
    platform::SetMessageBoxHook([&shown](const char* caption, const char* text, int) {
        shown.push_back(std::string(caption) + "|" + text);
        return int(platform::ResultOk);
    });
    platform::SetFolderNotWritableForTests(std::filesystem::current_path().string(), true);
    platform::SetTerminationRequestedForTests(true);
    ::testing::internal::CaptureStderr();
    app.reset();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    platform::SetTerminationRequestedForTests(false);
    platform::SetFolderNotWritableForTests(std::filesystem::current_path().string(), false);
    platform::SetMessageBoxHook(nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{});
    EXPECT_NE(errors.find("Error: The statistics could not be saved to Stats.dat.  The games of this session are not "
                          "recorded.\n"),
              std::string::npos)
        << errors;
}

// Where the start meets a termination signal in the death test's child (the row the loop runs, as the
// child runs the test again up to it): at its first look at the keys, as the company logo comes up,
// long before the statistics are read, or at its first look once they are read, the splash's end.
enum class SignalAt { BeforeTheStatisticsAreRead, OnceTheyAreRead };
SignalAt g_signalAt = SignalAt::BeforeTheStatisticsAreRead;

// The application's splash host, which also raises the signal at the row's look: each wait of the splash
// begins by clearing the keys, which pumps the messages, where the game takes the signal.
class SignallingSplashHost : public CSplashHost {
public:
    explicit SignallingSplashHost(CSplashHost& real) : host(real) {}
    void ClearKeys() override {
        const bool read = GetStats() != nullptr;
        if (!sent && read == (g_signalAt == SignalAt::OnceTheyAreRead)) {
            sent = true;
            kill(getpid(), SIGTERM);
        }
        host.ClearKeys();
    }
    uint32_t TakePressedKey() override { return host.TakePressedKey(); }
    platform::MouseButtons GetMouseButtons() override { return host.GetMouseButtons(); }
    void CountDraw() override { host.CountDraw(); }

private:
    CSplashHost& host;
    bool sent = false;
};

std::unique_ptr<CApplication> CreateTheGameSignalledInItsStart() {
    static SignallingSplashHost signalling(*GetSplashHost());
    SetSplashHost(&signalling);
    std::unique_ptr<CApplication> game = CreateGameOnRunningClock();
    std::_Exit(4);  // never reached: the signal ends the start before the entry holds the game
}

// A termination signal while the entry still waits for the game to be built ends the start with 0. Once
// the statistics are read, their exit save is made (this launch counted, the player's record kept);
// before, nothing is written over the player's file.
TEST_F(GameObjectTest, ATerminationSignalDuringTheStartSavesTheStatisticsOnlyOnceRead) {
    constexpr const char* kOldStats =
        "CStats\n{\nPlayers=Array\n{\nItem Count=1\nPlayer=CPlayerStats\n{\nName=Old Hand\n}\n}\n"
        "Program Launches Since Version Check=3\n}\n";
    const std::filesystem::path file = testenv::TestFolder() / "Stats.dat";
    for (const SignalAt at : {SignalAt::BeforeTheStatisticsAreRead, SignalAt::OnceTheyAreRead}) {
        SCOPED_TRACE(at == SignalAt::OnceTheyAreRead ? "once they are read" : "before the statistics are read");
        testenv::WriteFile(file, kOldStats);
        g_signalAt = at;
        EXPECT_EXIT(
            {
                alarm(120);  // the hang guard
                std::signal(SIGTERM, SIG_DFL);
                ShellHooks hooks = GetShellHooks();
                hooks.createGame = &CreateTheGameSignalledInItsStart;
                SetShellHooks(hooks);
                std::exit(WinMain("/ScreenBitDepth 16"));
            },
            ::testing::ExitedWithCode(0), "");
        if (at == SignalAt::BeforeTheStatisticsAreRead) {
            EXPECT_EQ(testenv::ReadFile(file), kOldStats);
            continue;
        }
        CStats stored;
        stored.LoadStats();
        ASSERT_EQ(stored.GetPlayerCount(), 1u);
        EXPECT_STREQ(stored.GetPlayer(0)->name.GetText(), "Old Hand");
        EXPECT_EQ(stored.programLaunchesSinceVersionCheck, 2u) << "the exit save was not made";
        EXPECT_FALSE(std::filesystem::exists(testenv::TestFolder() / "Stats.dat.bad"));
    }
}

TEST_F(GameObjectTest, AWholeGameIsPlayedShownOnTheScoreBoardAndFiled) {
    CGame* game = StartPlaying();
    CPlayfield* field = game->GetPlayfield();
    EXPECT_TRUE(game->IsPlaying());
    EXPECT_EQ(RootChildCount(game), 0);
    // The round title: twice the one-copy text, entering from the right.
    CString one;
    one.Format("Round 1-1: %s   ", field->GetBrickLayout()->GetDisplayName());
    EXPECT_EQ(std::string(game->GetRoundTitle().GetText()), std::string(one.GetText()) + one.GetText());
    EXPECT_EQ(game->GetRoundTitleWidth(), FindFontOrFail("Yellow Header")->GetTextWidth(one.GetText()));

    TapKey(game, kSpaceKey);  // launches the ball
    RunFrames(game, 120);
    EXPECT_GT(field->GetRoundTime(), 1.5f);
    const Picture before = Presented();
    const int32_t scored = field->GetScore();
    field->AddScore(1234567 - scored);
    RunFrames(game, 2);
    const Picture after = Presented();
    CFont* numbers = FindFontOrFail("Numbers Blue");
    const int height = numbers->GetGlyphBoxHeight();
    const int left = LeftmostDifference(before, after, 218, 218 + height, 505, 640);
    EXPECT_NEAR(left, 624 - numbers->GetTextWidth("1,234,567"), 2);

    // The crazy display shows 57 times the points; the points themselves stay.
    TypeText("Hackqwopz");
    RunFrames(game, 2);
    const Picture crazy = Presented();
    EXPECT_EQ(DisplayMultiplier, 57);
    EXPECT_EQ(field->GetScore(), 1234567);
    EXPECT_NEAR(LeftmostDifference(before, crazy, 218, 218 + height, 505, 640),
                624 - numbers->GetTextWidth("70,370,319"), 2);
    // The points messages read the same multiplier as the score board.
    GetMessageDisplay()->Clear();
    field->AddScore(500);
    ASSERT_GE(GetMessageDisplay()->GetLineCount(), 1);
    EXPECT_STREQ(GetMessageDisplay()->GetLine(0).GetText(), "28,500 Points");
    TypeText("Hackqwopz");
    EXPECT_EQ(DisplayMultiplier, 1);

    // Game over: filed, the statistics shown over an idle game; closing them goes to the menu.
    field->EndGame(0);
    for (int i = 0; i < 10 && !game->IsIdle(); ++i) {
        RunFrames(game, 1);
    }
    EXPECT_TRUE(game->IsIdle());
    EXPECT_EQ(GetStats()->GetCurrentPlayer()->GetGameCount(), 1u);
    ASSERT_EQ(RootChildCount(game), 1);
    EXPECT_TRUE(game->GetRootWindow()->GetFrontChild()->Close());
    EXPECT_TRUE(game->IsInMainMenu());
}

TEST_F(GameObjectTest, TheRoundTitleScrollsAndWrapsByOneWidth) {
    CGame* game = StartPlaying();
    EXPECT_EQ(game->GetRoundTitleOffset(), -99);
    const int width = game->GetRoundTitleWidth();
    ASSERT_GT(width, 0);
    int last = game->GetRoundTitleOffset();
    bool wrapped = false;
    for (int i = 0; i < width + 120; ++i) {
        game->Update(kStep);
        const int now = game->GetRoundTitleOffset();
        if (now != last + 1) {
            EXPECT_EQ(now, last + 1 - width);
            wrapped = true;
        }
        last = now;
    }
    EXPECT_TRUE(wrapped);
}

TEST_F(GameObjectTest, PlayerOneTimeoutOpensOnePauseDialog) {
    CGame* game = StartPlaying();
    TapKey(game, kPauseKey);
    EXPECT_EQ(RootChildCount(game), 1);
    TapKey(game, kPauseKey);
    EXPECT_EQ(RootChildCount(game), 1);
}

TEST_F(GameObjectTest, KeysOutsideWindows) {
    CGame* game = Start();
    // F5 in the main menu: 2, 1, 0, 2, stored, and the menu picture repainted whole.
    RunFrames(game, 2);
    for (int want : {1, 0, 2, 1}) {
        EXPECT_FALSE(game->OnKey(TypedKey::F5));
        EXPECT_EQ(StoredBackgroundDetail(game->GetBackgroundDetailLevel()), want);
        EXPECT_EQ(ReadIniInt(SettingsLocation.fileName, SettingsLocation.section, "Background Detail Level", -1), want);
        EXPECT_EQ(game->GetRedrawRegion().right, 640);
        EXPECT_EQ(game->GetRedrawRegion().bottom, 480);
        RunFrames(game, 1);
        EXPECT_EQ(game->GetRedrawRegion().right, 0);
    }
    // Escape in the main menu opens nothing; F1 opens one controls dialog however often it comes.
    EXPECT_FALSE(game->OnKey(TypedKey::Escape));
    EXPECT_EQ(RootChildCount(game), 1);
    EXPECT_FALSE(game->OnKey(TypedKey::F1));
    EXPECT_FALSE(game->OnKey(TypedKey::F1));
    EXPECT_EQ(RootChildCount(game), 2);
    const auto* controls = dynamic_cast<const CControlsDialog*>(game->GetRootWindow()->GetFrontChild());
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(controls->GetControls(), game->GetPlayerControls(PlayerIndex::First));
    EXPECT_FALSE(game->OnKey(TypedKey::Tilde));

    // F10: shots 00, 01 and 02 of the back buffer as last composed.
    RunFrames(game, 1);
    for (const char* name :
         {"Caromble Screen Shot 00.TGA", "Caromble Screen Shot 01.TGA", "Caromble Screen Shot 02.TGA"}) {
        EXPECT_FALSE(game->OnKey(TypedKey::F10));
        EXPECT_TRUE(std::filesystem::exists(name)) << name;
    }
    CFrame shot;
    ASSERT_TRUE(shot.LoadTGA("Caromble Screen Shot 02.TGA", nullptr, nullptr, 0));
    EXPECT_EQ(shot.GetWidth(), 640);
    EXPECT_EQ(shot.GetHeight(), 480);
    for (auto [x, y] : {std::pair{600, 470}, std::pair{100, 300}, std::pair{320, 240}}) {
        CColor a;
        CColor b;
        ASSERT_TRUE(shot.GetPixelColor(x, y, &a));
        ASSERT_TRUE(game->GetBackBuffer()->GetPixelColor(x, y, &b));
        // The file keeps five bits a channel.
        EXPECT_NEAR(a.GetRed(), b.GetRed(), 8);
        EXPECT_NEAR(a.GetGreen(), b.GetGreen(), 8);
        EXPECT_NEAR(a.GetBlue(), b.GetBlue(), 8);
    }
}

TEST_F(GameObjectTest, EscapeDuringPlayOpensThePauseDialog) {
    CGame* game = StartPlaying();
    EXPECT_FALSE(game->OnKey(TypedKey::Escape));
    EXPECT_EQ(RootChildCount(game), 1);
}

TEST_F(GameObjectTest, MusicIntensityDuringPlay) {
    CGame* game = StartPlaying();
    CPlayfield* field = game->GetPlayfield();
    CMusicMixer* mixer = game->GetMusicMixer();
    ASSERT_NE(mixer, nullptr);
    // Speeds in pixels per second whose shown value is exactly the given one.
    const auto speedFor = [](int shown) { return (static_cast<float>(shown) + 0.5f) / 0.24509804f; };
    for (auto [shown, want] : {std::pair{69, MusicIntensity::Ambient}, std::pair{70, MusicIntensity::MediumMix},
                               std::pair{120, MusicIntensity::MediumMix}, std::pair{121, MusicIntensity::FullMix}}) {
        field->ReportBallSpeed(speedFor(shown));
        ASSERT_EQ(ShownBallSpeed(field->GetLastBallSpeed()), shown);
        game->UpdateMusicIntensity();
        EXPECT_EQ(mixer->GetQueuedIntensity(), want) << shown;
    }
    field->ReportBallSpeed(speedFor(20));
    CBallAI::Split(field->balls.GetHead(), 2);
    ASSERT_GT(field->balls.GetCount(), 1);
    game->UpdateMusicIntensity();
    EXPECT_EQ(mixer->GetQueuedIntensity(), MusicIntensity::FullMix);
}

TEST_F(GameObjectTest, RedrawRegionUnion) {
    CGame* game = Start();
    RunFrames(game, 1);
    ASSERT_EQ(game->GetRedrawRegion().right, 0);
    game->InvalidateRect(CRect{10, 10, 20, 20});
    EXPECT_EQ(game->GetRedrawRegion(), (CRect{10, 10, 20, 20}));
    game->InvalidateRect(CRect{0, 15, 12, 30});
    EXPECT_EQ(game->GetRedrawRegion(), (CRect{0, 10, 20, 30}));
    game->RepaintRedrawRegion();
    EXPECT_EQ(game->GetRedrawRegion(), (CRect{0, 0, 0, 0}));
    // Left equal to right: neither repainted nor emptied.
    game->InvalidateRect(CRect{5, 0, 5, 10});
    game->RepaintRedrawRegion();
    EXPECT_EQ(game->GetRedrawRegion(), (CRect{5, 0, 5, 10}));
}

}  // namespace
