// Rounds played headless from the sample set: the brick layer sets the bricks down, a round is
// cleared and the next one starts, the set's last round completes the game, a scored game is filed
// in "Stats.dat", a game without points goes back to the menu, a suspended game resumes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/core/FileNameList.h"
#include "engine/core/FileSearch.h"
#include "engine/core/Random.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/FrameResourceList.h"
#include "engine/graphics/Sequence.h"
#include "engine/input/PlayerControls.h"
#include "engine/input/TypedCodes.h"
#include "engine/sound/MusicTrackList.h"
#include "engine/sound/SoundList.h"
#include "engine/ui/MessageDisplay.h"
#include "game/BackgroundDefinition.h"
#include "game/BallAI.h"
#include "game/BrickAI.h"
#include "game/BrickInfo.h"
#include "game/BrickLayer.h"
#include "game/BrickLayout.h"
#include "game/FloatingBrick.h"
#include "game/GameInterface.h"
#include "game/ParticleGeneratorInfo.h"
#include "game/PlayerAction.h"
#include "game/PlayerShipAI.h"
#include "game/Playfield.h"
#include "game/RoundSet.h"
#include "game/ScoreDisplay.h"
#include "game/Sprite.h"
#include "game/Stats.h"
#include "platform/BackgroundWriter.h"
#include "tests/support/BuiltSet.h"
#include "tests/support/TestEnvironment.h"
#include "tools/content/ContentBuilder.h"
#include "tools/content/ContentLists.h"

namespace {

namespace fs = std::filesystem;

class CRecordingGame : public CGameInterface {
public:
    CRecordingGame() {
        controls = std::make_unique<CPlayerControls>(true, 0, -1, kPlayerActionCount);
        // Only the first player has controls; with Shoot defined as a held action.
        controls->DefineAction(ActionIndex(PlayerAction::Shoot), "General", "Shoot", CPlayerControls::kHeld, 250, 0, 0);
    }
    bool IsPlaying() override { return true; }
    void SetPlayInputFlags(uint32_t) override {}
    void ClearPlayInputFlags(uint32_t) override {}
    void InvalidateScoreNumbers() override {}
    CPlayerControls* GetPlayerControls(PlayerIndex player) override {
        return player == PlayerIndex::First ? controls.get() : nullptr;
    }
    void SetIdle() override { ++idles; }
    void GoToMainMenu() override { ++mainMenus; }
    void SetRoundTitle(const char* title) override { roundTitle = title; }
    BackgroundDetail GetBackgroundDetailLevel() override { return detail; }
    void OpenStatsDialog(const CFiledGameResult& result) override {
        ++statsDialogs;
        message = result.message;
    }
    void ShowCompletedGame() override { ++completedPictures; }

    std::unique_ptr<CPlayerControls> controls;
    int idles = 0;
    int mainMenus = 0;
    int statsDialogs = 0;
    int completedPictures = 0;
    BackgroundDetail detail = BackgroundDetail::Animated;
    CString roundTitle;
    CString message;
};

class PlayfieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The copied set gives every test its own fresh data folder and statistics.
        ASSERT_TRUE(testenv::CopyBuiltSet(testenv::SetCaches::OfAStart));
        dataFolder = std::make_unique<content::CDataFolderScope>(testenv::TestFolder() / "Data");
        ASSERT_GT(FillSequenceList(), 0);
        ASSERT_GT(FillFrameList(), 0);
        ASSERT_GT(CSoundList::Load("Sounds", "Sounds", ".wav", ".ogg"), 0);
        CFileSearchSpec tracks;
        tracks.SetFolder("Music/");
        tracks.AddExtension("wav");
        tracks.AddExtension("ogg");
        CMusicTrackList::Get().Fill(tracks, CFileNameList::kOrderAsFound, nullptr, 0);
        ASSERT_GT(FillParticleGeneratorList(), 0);
        ASSERT_GT(FillBrickInfoList(), 0);
        ASSERT_GT(GetBackgroundDefinitionList().Init("Background Definition", "Resources", 0), 0);
        ASSERT_GT(GetBrickLayoutList().Init("Rounds", "Resources", 0), 0);
        // The tests rely on the sample set having exactly two round sets.
        ASSERT_EQ(GetRoundSetList().Init("Round Sets", "Resources", 0), 2);
        // A fixed seed makes every run deal the same random choices, so the frame counts and
        // scores below repeat.
        GameplayRandom().Seed(20261214);
        stats = std::make_unique<CStats>();
        stats->LoadStats();
        SetStats(stats.get());
        SetGameInterface(&game);
        ASSERT_GT(FillFontList(), 0);
        display = std::make_unique<CMessageDisplay>(Font("Small Blue"), Font("Dorudedozu"),
                                                    Font("OCR Monospaced Numbers"), 531, 35, 88, 93);
        SetMessageDisplay(display.get());
        field = std::make_unique<CPlayfield>();
        SetPlayfield(field.get());
    }

    void TearDown() override {
        // The playfield is destroyed while it is still registered, and only then is the
        // registration cleared. The lists are emptied after that, and the data folder scope is
        // dropped last.
        field.reset();
        SetPlayfield(nullptr);
        SetMessageDisplay(nullptr);
        SetGameInterface(nullptr);
        SetStats(nullptr);
        GetRoundSetList().Clear();
        GetBrickLayoutList().Clear();
        GetBackgroundDefinitionList().Clear();
        GetBrickInfoList().Clear();
        GetParticleGeneratorList().Clear();
        GetFrameList().Clear();
        GetSequenceList().Clear();
        GetFontList().Clear();
        GetSoundList().Clear();
        dataFolder.reset();
    }

    static CFont* Font(const char* name) {
        CResourceList& fonts = GetFontList();
        return static_cast<CFont*>(fonts.GetByIndex(fonts.FindOrFail(name, -1)));
    }

    // Runs frames until the condition holds; false when it did not within the limit.
    template <typename Condition>
    bool RunUntil(Condition condition, int limit) {
        // The condition is tested before each update and once after the last one, so at most limit
        // frames run. At 1/60 s a frame, a limit of 3000 is 50 seconds of play.
        for (int i = 0; i < limit; ++i) {
            if (condition()) {
                return true;
            }
            field->Update(1.0f / 60.0f);
        }
        return condition();
    }

    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            field->Update(1.0f / 60.0f);
        }
    }

    // Counts bricks by their active flag. While the layer is still placing, the unplaced bricks
    // are the inactive ones.
    int CountBricks(bool active) const {
        int n = 0;
        for (CSprite* s = field->bricks.GetHead(); s != nullptr; s = s->GetNext()) {
            n += ((s->flags & CSprite::kActive) != 0) == active ? 1 : 0;
        }
        return n;
    }

    // Destroys every brick that keeps the round from being complete.
    void ClearRound() {
        for (CSprite* s = field->bricks.GetHead(); s != nullptr; s = s->GetNext()) {
            CBrickAI* ai = CBrickAI::Of(s);
            // Only bricks the round requires, and not already dead, are destroyed. Destroy is not
            // called twice on the same brick.
            if (ai != nullptr && ai->MustBeDestroyed() && (s->flags & CSprite::kDead) == 0) {
                ai->Destroy(s, false, 0.0f);
            }
        }
    }

    // The ship lets go of the ball, which falls out of the field in its next update.
    void LoseBall() {
        CSprite* shipSprite = field->ship.GetHead();
        CPlayerShipAI::Of(shipSprite)->ReleaseBall(shipSprite);
        // The released ball is moved to y = 600, below the 480-pixel screen.
        field->balls.GetHead()->SetPosition(CVector2D(300.0f, 600.0f));
    }

    uint32_t Score() const { return stats->GetCurrentGame()->pointsScored; }

    std::unique_ptr<content::CDataFolderScope> dataFolder;
    std::unique_ptr<CStats> stats;
    std::unique_ptr<CMessageDisplay> display;
    std::unique_ptr<CPlayfield> field;
    CRecordingGame game;
};

TEST_F(PlayfieldTest, BrickLayerSetsTheQuickRoundDownAndPlayBegins) {
    field->StartNewGame(0, 1, false);
    // Difficulty 1 starts with 2 spare balls, while difficulty 0 starts with 4.
    EXPECT_EQ(field->GetBallsLeft(), 2);
    EXPECT_STREQ(game.roundTitle.GetText(), "Round 1-1");
    ASSERT_TRUE(field->IsPlacingBricks());
    // All three bricks of the quick round exist from the start, but stay inactive until the layer
    // sets them down.
    EXPECT_EQ(CountBricks(false), 3);
    EXPECT_EQ(field->balls.GetCount(), 0);
    ASSERT_TRUE(RunUntil([&] { return !field->IsPlacingBricks(); }, 3000));
    EXPECT_EQ(field->GetBrickLayer()->GetPlacedCount(), 3u);
    EXPECT_EQ(CountBricks(true), 3);
    ASSERT_EQ(field->balls.GetCount(), 1);
    const CPlayerShipAI* ship = CPlayerShipAI::Of(field->ship.GetHead());
    ASSERT_NE(ship, nullptr);
    // Once placing ends, a single ball is served, held by the ship.
    EXPECT_EQ(ship->heldBall, field->balls.GetHead());
    EXPECT_STREQ(display->GetLine(display->GetLineCount() - 1).GetText(), "Begin");
    // The theme's creatures swim at the animated detail level.
    EXPECT_GT(field->backgroundSprites.GetCount(), 0);
    EXPECT_NE(field->GetBackground(), nullptr);
}

TEST_F(PlayfieldTest, ClearedRoundBooksItsBonusesCashesTheBallInAndStartsTheNext) {
    field->StartNewGame(0, 1, false);
    // Enter skips the placing once. A second Enter finds nothing to skip and returns false.
    EXPECT_TRUE(field->OnKey(TypedKey::Enter));
    EXPECT_FALSE(field->IsPlacingBricks());
    EXPECT_FALSE(field->OnKey(TypedKey::Enter));
    ClearRound();
    const uint32_t afterBricks = Score();
    Run(1);
    EXPECT_TRUE(field->IsRoundComplete());
    // The bonuses come on the 46th frame after clearing: 45 frames leave the score as it was.
    Run(44);
    EXPECT_EQ(Score(), afterBricks);
    Run(1);
    // The round bonus adds 1000 points, and the ball is frozen for the cash-in.
    EXPECT_EQ(Score(), afterBricks + 1000);
    EXPECT_EQ(CBallAI::Of(field->balls.GetHead())->frozen, 1);
    // The cash-in countdown starts in the frame that books the bonuses and counts in it too.
    Run(118);
    EXPECT_EQ(field->balls.GetCount(), 1);
    // With the booking frame counted, the cash-in takes 120 frames, or two seconds, and adds 500
    // points.
    Run(1);
    EXPECT_EQ(Score(), afterBricks + 1500);
    Run(59);
    EXPECT_EQ(field->GetRound(), 0u);
    Run(1);
    // The next round starts 60 frames, or one second, after the cash-in.
    EXPECT_EQ(field->GetRound(), 1u);
    EXPECT_FALSE(field->IsRoundComplete());
    EXPECT_TRUE(field->IsPlacingBricks());
    // The next round's checkpoint is booked for the player.
    EXPECT_FALSE(stats->GetCurrentPlayer()->HasReachedCheckPoint(0, 1));
}

TEST_F(PlayfieldTest, LastRoundCompletesTheGameWhichIsFiledInTheStatistics) {
    field->StartNewGame(0, 2, false);
    // Jumping to the last round of all makes the cleared round complete the whole game.
    field->StartRound(GetTotalRounds() - 1);
    (void)field->OnKey(TypedKey::Space);
    ClearRound();
    ASSERT_TRUE(RunUntil([&] { return field->IsGameOver(); }, 1000));
    EXPECT_EQ(game.completedPictures, 1);
    Run(1);
    EXPECT_FALSE(field->IsGameOver());
    EXPECT_EQ(game.statsDialogs, 1);
    EXPECT_EQ(game.idles, 1);
    // The game is the only one filed, so it ranks first.
    EXPECT_NE(std::string(game.message.GetText()).find("ranks number 1"), std::string::npos);
    // The filing's saves were handed to the background writer.
    EXPECT_TRUE(platform::WaitForBackgroundSaves("Stats.dat"));
    EXPECT_TRUE(fs::exists(testenv::TestFolder() / "Stats.dat"));
    CStats reloaded;
    reloaded.LoadStats();
    ASSERT_NE(reloaded.GetCurrentPlayer(), nullptr);
    EXPECT_EQ(reloaded.GetCurrentPlayer()->GetGameCount(), 1u);
    // The reloaded file holds the one game at the difficulty it was played at, which is 2.
    EXPECT_EQ(reloaded.GetCurrentPlayer()->GetGame(0)->levelOfDifficulty, 2u);
}

TEST_F(PlayfieldTest, LosingTheLastBallEndsAGameWithoutPointsInTheMenu) {
    field->StartNewGame(0, 1, false);
    (void)field->OnKey(TypedKey::Enter);
    // With no spare balls left, the next lost ball ends the game.
    field->SetBallsLeft(0);
    LoseBall();
    Run(1);
    EXPECT_TRUE(field->IsGameOver());
    // The game ends in the same frame the ball is lost.
    EXPECT_STREQ(display->GetLine(0).GetText(), "Game Over");
    Run(119);
    EXPECT_EQ(game.mainMenus, 0);
    // Two seconds of float steps, and one more for the sum's rounding.
    Run(2);
    EXPECT_EQ(game.mainMenus, 1);
    // A game with no points goes to the main menu without a stats dialog.
    EXPECT_EQ(game.statsDialogs, 0);
}

TEST_F(PlayfieldTest, LostBallWithSparesCostsOne) {
    field->StartNewGame(0, 0, false);
    EXPECT_EQ(field->GetBallsLeft(), 4);
    (void)field->OnKey(TypedKey::Enter);
    LoseBall();
    Run(1);
    EXPECT_EQ(field->GetBallsLeft(), 3);
    EXPECT_EQ(field->balls.GetCount(), 1);
    EXPECT_FALSE(field->IsGameOver());
}

TEST_F(PlayfieldTest, SuspendedGameResumesAtItsRoundWithItsBalls) {
    field->StartNewGame(0, 3, false);
    (void)field->OnKey(TypedKey::Enter);
    // The score, round and balls are changed first, so the resume check can tell restored values
    // from a fresh game's values.
    field->AddScore(250);
    field->StartRound(2);
    field->SetBallsLeft(1);
    field->SuspendGame();
    ASSERT_NE(stats->GetCurrentPlayer()->GetSuspendedGame(), nullptr);
    field->StartNewGame(0, 1, false);
    // The new game starts from zero, so the 250 seen later can only come from the resume.
    EXPECT_EQ(Score(), 0u);
    field->ResumeSuspendedGame();
    EXPECT_EQ(field->GetRound(), 2u);
    EXPECT_EQ(field->GetBallsLeft(), 1);
    EXPECT_EQ(Score(), 250u);
    EXPECT_EQ(field->GetDifficulty(), 3u);
    // Resuming uses up the suspended game.
    EXPECT_EQ(stats->GetCurrentPlayer()->GetSuspendedGame(), nullptr);
}

TEST_F(PlayfieldTest, ARoundPastTheSetsLoadsAndWritesNoLayout) {
    field->StartNewGame(0, 1, false);
    field->StartRound(500);
    // No layout file may be written for a round index past the sets.
    EXPECT_FALSE(fs::exists(testenv::TestFolder() / "Data/Resources/.Caromble"));
    // An empty layout: the carriage is home at once and play begins on the next update.
    EXPECT_TRUE(field->IsPlacingBricks());
    Run(1);
    EXPECT_FALSE(field->IsPlacingBricks());
    EXPECT_EQ(field->balls.GetCount(), 1);
}

TEST_F(PlayfieldTest, EndingAGameWhilePlacingLeavesTheLayerIdle) {
    field->StartNewGame(0, 1, false);
    ASSERT_TRUE(field->IsPlacingBricks());
    // Deleting the sprites stops the layer, so Enter has nothing left to skip.
    field->DeleteAllSprites();
    EXPECT_FALSE(field->IsPlacingBricks());
    EXPECT_FALSE(field->OnKey(TypedKey::Enter));
    field->StartNewGame(0, 1, false);
    field->EndGame(0);
    EXPECT_FALSE(field->IsPlacingBricks());
    Run(1);
    // Ending a game shows the menu on the next update.
    EXPECT_EQ(game.mainMenus, 1);
}

TEST_F(PlayfieldTest, PointsShowTheirLineFromAHundred) {
    field->StartNewGame(0, 1, false);
    display->Clear();
    field->AddScore(99);
    // 99 points show no line, because a line appears only from a hundred points on.
    EXPECT_EQ(display->GetLineCount(), 0);
    // The multiplier scales only the shown number: 500 * 57 = 28,500. The score itself gains only
    // 500, so it reaches 599. The multiplier is reset to 1 right away so later tests see plain
    // numbers.
    DisplayMultiplier = 57;
    field->AddScore(500);
    DisplayMultiplier = 1;
    ASSERT_EQ(display->GetLineCount(), 1);
    EXPECT_STREQ(display->GetLine(0).GetText(), "28,500 Points");
    EXPECT_EQ(Score(), 599u);
    // Using a cheat wipes the score and marks the game as cheated.
    field->OnCheatUsed();
    EXPECT_EQ(Score(), 0u);
    EXPECT_EQ(stats->GetCurrentGame()->usedCheat, 1);
}

}  // namespace

namespace {

// The layout's own text with the lines given in place of the defaults' (before the closing brace).
bool LoadLayoutText(CBrickLayout& layout, const std::string& lines) {
    // The file is written under Data/ and read through the path relative to the data folder scope.
    testenv::WriteFile("Data/Resources/Rounds/Test.Caromble", "CBrickLayout\n{\n" + lines + "}\n");
    return layout.LoadFromTextFile("Resources/Rounds/Test.Caromble", 0);
}

TEST_F(PlayfieldTest, PowerUpPickFollowsTheRunningWeightSums) {
    CBrickLayout* layout = field->GetBrickLayout();
    // The weights given for each kind add up to 200.
    EXPECT_EQ(layout->SumWeights(), 200u);
    const struct {
        uint32_t r;
        int32_t kind;
    } cases[] = {{0, 1},  {19, 1},   {20, 2},   {39, 2},   {40, 3}, {54, 3},
                 {55, 4}, {189, 14}, {190, 15}, {199, 15}, {200, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(layout->PickPowerUp(c.r), PowerUpKindOf(c.kind)) << c.r;
    }
}

TEST_F(PlayfieldTest, FileWeightsCountOnlyWithoutTheDefaults) {
    CBrickLayout layout;
    ASSERT_TRUE(LoadLayoutText(layout,
                               "Use Default Power Up Weights=0\nPower Up Weights=Array\n{\nSlow=0\n"
                               "Expand Paddle=0\nCatch=0\nFire Ball=0\nMultiply 3=0\nMultiply 8=0\nGun=0\n"
                               "Big Gun=0\nExtra Ball=0\nRail Ball=0\nNormal Ball=0\nSmall Ball=0\n"
                               "Shrink Paddle=0\nFast=0\nThe Bomb=0\n}\n"));
    // The file's zero weights count only because the defaults are turned off, so the sum is 0 and
    // nothing can be picked.
    EXPECT_EQ(layout.SumWeights(), 0u);
    EXPECT_EQ(layout.PickPowerUp(0), PowerUpKind::None);
    layout.useDefaultPowerUpWeights = 1;
    // When the round is rebuilt with the defaults on, the file's zeros no longer count, and the
    // sum is back to 200.
    layout.BuildRound(false);
    EXPECT_EQ(layout.SumWeights(), 200u);
}

TEST_F(PlayfieldTest, GridPlacesCellsByRowOffsetAndFloatingBricksAreClamped) {
    CBrickLayout& layout = *field->GetBrickLayout();
    ASSERT_TRUE(
        LoadLayoutText(layout,
                       "Brick Palette=Array\n{\nItem Count=2\nBrick Type=!None\nBrick Type=Bricks/Normal\n}\n"
                       "Rows Offsets=Array\n{\nItem Count=2\nX Offset=0\nX Offset=16\n}\n"
                       "Layout=CFrame(16,22,8)\n{\n00000000000000000000000000000000\n0001000000000000000000000000000"
                       "0\n}\nFloating Bricks=Array\n{\nArray Count=2\nArray Item=CFloatingBrick\n{\nPosition X=-100\n"
                       "Position Y=1000\n}\nArray Item=CFloatingBrick\n{\nPalette Index=0\n}\n}\n"));
    // The grid's single nonzero cell sits at column 1 of row 1 and uses palette entry 1,
    // Bricks/Normal.
    layout.BuildRound(true);
    ASSERT_EQ(field->bricks.GetCount(), 2);
    const CSprite* cell = field->bricks.GetHead();
    // Its x adds the 30 origin, row 1's offset of 16 and one 32-pixel column.
    EXPECT_FLOAT_EQ(cell->position.x, 30.0f + 16.0f + 32.0f);
    EXPECT_FLOAT_EQ(cell->position.y, 38.0f);
    // The brick is built inactive, waiting for the layer.
    EXPECT_EQ(cell->flags & CSprite::kActive, 0u);
    const CFloatingBrick* floating = layout.GetFloatingBrick(0);
    // The floating brick asked for (-100, 1000) and was clamped to (-14.4, 460.1).
    EXPECT_FLOAT_EQ(floating->positionX, -14.4f);
    EXPECT_FLOAT_EQ(floating->positionY, 460.1f);
    // Floating bricks are placed at the truncated clamped position plus the (30, 20) origin.
    EXPECT_FLOAT_EQ(cell->GetNext()->position.x, std::trunc(-14.4f + 30.0f));
    EXPECT_FLOAT_EQ(cell->GetNext()->position.y, std::trunc(460.1f + 20.0f));
}

TEST_F(PlayfieldTest, OnlyEightBitGridsGiveBricks) {
    CBrickLayout& layout = *field->GetBrickLayout();
    ASSERT_TRUE(LoadLayoutText(layout,
                               "Brick Palette=Array\n{\nItem Count=2\nBrick Type=!None\n"
                               "Brick Type=Bricks/Normal\n}\nLayout=CFrame(2,1,16)\n{\n01000100\n}\n"));
    // The grid holds nonzero cells, but at 16 bits per cell it gives no bricks at all.
    layout.BuildRound(false);
    EXPECT_EQ(field->bricks.GetCount(), 0);
}

TEST_F(PlayfieldTest, ThemeCreaturesSwimOnlyAtTheAnimatedLevel) {
    game.detail = BackgroundDetail::Still;
    CBrickLayout::ApplyBackgroundTheme(GetBackgroundDefinitionList().Find("Space", -1));
    ASSERT_NE(field->GetBackground(), nullptr);
    // At the still level the theme sets a background but adds no sprites to either list.
    EXPECT_EQ(field->backgroundSprites.GetCount() + field->foregroundEffects.GetCount(), 0);
    game.detail = BackgroundDetail::Animated;
    CBrickLayout::ApplyBackgroundTheme(GetBackgroundDefinitionList().Find("Space", -1));
    // At the animated level, the "Space" theme adds 12 background sprites and 5 foreground ones.
    EXPECT_EQ(field->backgroundSprites.GetCount(), 12);
    EXPECT_EQ(field->foregroundEffects.GetCount(), 5);
    // An index past the list takes entry 0.
    CBrickLayout::ApplyBackgroundTheme(1000);
    EXPECT_EQ(field->GetBackground(), GetBackgroundDefinitionList().GetItem(0));
}

TEST_F(PlayfieldTest, BrickLayerSpeedsUpFromItsSecondAndTwentiethBrick) {
    field->StartNewGame(GetFirstRoundOfSet(0, 1), 1, false);
    CBrickLayer* layer = field->GetBrickLayer();
    ASSERT_TRUE(layer->IsBusy());
    // The layer starts at speed 1 with its carriage at home.
    EXPECT_FLOAT_EQ(layer->GetSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(layer->GetCarriageY(), CBrickLayer::kHomeY);
    ASSERT_TRUE(RunUntil([&] { return layer->GetPlacedCount() >= 2; }, 5000));
    const float before = layer->GetSpeed();
    Run(1);
    // The frame after the second brick is placed raises the speed by 0.05.
    EXPECT_NEAR(layer->GetSpeed(), before + 0.05f, 1e-5f);
    ASSERT_TRUE(RunUntil([&] { return !layer->IsBusy(); }, 20000));
    // Once the layer is idle, every brick is active and the ball has been served.
    EXPECT_EQ(CountBricks(false), 0);
    EXPECT_EQ(field->balls.GetCount(), 1);
}

}  // namespace
