// The playfield's game: new games, rounds, balls, the per-frame round logic, round end, cash-in,
// game over and filing, suspend and resume.
#include <cmath>
#include <memory>

#include "engine/core/FileUtilities.h"
#include "engine/core/LocalizedString.h"
#include "engine/core/String.h"
#include "engine/graphics/Sequence.h"
#include "engine/input/KeyboardState.h"
#include "engine/input/PlayerControls.h"
#include "engine/input/TypedCodes.h"
#include "engine/object/ObjectFile.h"
#include "engine/sound/SoundList.h"
#include "engine/ui/MessageBanner.h"
#include "engine/ui/MessageDisplay.h"
#include "game/BallAI.h"
#include "game/BrickAI.h"
#include "game/BrickLayer.h"
#include "game/BrickLayout.h"
#include "game/CompositeSprite.h"
#include "game/DemoRecorder.h"
#include "game/GameInterface.h"
#include "game/PlayerAction.h"
#include "game/PlayerShipAI.h"
#include "game/Playfield.h"
#include "game/RoundSet.h"
#include "game/Stats.h"

namespace {

const CLocalizedString kBegin("Begin", "");
const CLocalizedString kRound("Round", "Means level or stage as in Round 5");
const CLocalizedString kRoundComplete("Round Complete", "");
const CLocalizedString kNoShipBonus("No Ship Bonus", "");
const CLocalizedString kBonusPoints("Bonus Points", "");
const CLocalizedString kGameOver("Game Over", "");
const CLocalizedString kOutOfBounds("Out of bounds penalty", "");
const CLocalizedString kCheating("You are cheating", "");

// Per-frame logic assumes 60 updates a second. Countdowns are in frames, and play time advances by
// kFrameSeconds per update whatever dt is. So 45 frames is 0.75 s of round-end pause, 120 is 2 s
// before cash-in, 19 is the gap between cashed balls, and 60 is 1 s after the last one. Only the
// game-over delay is counted in seconds, from dt.
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int32_t kRoundEndFrames = 45;
constexpr int32_t kCashInFrames = 120;
constexpr int32_t kNextBallFrames = 19;
constexpr int32_t kLastBallFrames = 60;
constexpr float kGameOverDelay = 2.0f;

// Null when no stats object is registered. Every caller checks for that before writing.
CGameStats* CurrentGameRecord() {
    CStats* stats = GetStats();
    return stats != nullptr ? stats->GetCurrentGame() : nullptr;
}

void ShowMessage(const char* text, int font, float seconds, bool blink) {
    if (CMessageDisplay* display = GetMessageDisplay()) {
        display->Show(text, font, seconds, blink);
    }
}

void AddMessage(const char* text, int font) {
    if (CMessageDisplay* display = GetMessageDisplay()) {
        display->AddText(text, font);
    }
}

// Both the down and pressed states are cleared, so the key or button that skipped the placement is
// not read again by a later key check.
void ClearKeyboard() {
    CKeyboardState::Get().ClearDown(true);
    CKeyboardState::Get().ClearPressed(true);
}

bool IsDemoPlaying() { return GetDemoRecorder().IsPlaying(); }

}  // namespace

bool CPlayfield::IsPlacingBricks() const { return brickLayer != nullptr && brickLayer->IsBusy(); }

// Resets the layout once. After that, and after StartRound has loaded a round (which also marks it
// ready), the layout is returned as it stands.
CBrickLayout* CPlayfield::GetBrickLayout() {
    if (layoutReady == 0) {
        layout->ResetProperties();
        layoutReady = 1;
    }
    return layout.get();
}

// Easy (0) starts with 4 spare balls and every other difficulty with 2. The game record is reset
// only without keepStatistics, so a resumed game keeps its restored record. The ship is rebuilt at
// (320, 440), taking ship style 1 when no player is current. The brick layer is created once and
// reused for later games.
void CPlayfield::StartNewGame(uint32_t firstRound, uint32_t difficulty, bool keepStatistics) {
    SetBallsLeft(difficulty == 0 ? 4 : 2);
    gameOver = 0;
    CStats* stats = GetStats();
    if (!keepStatistics && stats != nullptr) {
        stats->ResetCurrentGame();
        CGameStats* game = stats->GetCurrentGame();
        game->pointsScored = 0;
        game->levelOfDifficulty = difficulty;
        game->startingRoundNumber = firstRound;
        game->startTime = static_cast<int64_t>(GetSystemFileTime());
        game->secondsPlayed = 0.0f;
        game->usedCheat = 0;
    }
    ship.DeleteAll();
    if (brickLayer == nullptr) {
        brickLayer = std::make_unique<CBrickLayer>();
    }
    auto shipSprite = std::make_unique<CCompositeSprite>();
    shipSprite->SetPosition(CVector2D(320.0f, 440.0f));
    CGameInterface* game = GetGameInterface();
    const CPlayerStats* player = stats != nullptr ? stats->GetCurrentPlayer() : nullptr;
    (void)shipSprite->AddAI(std::make_unique<CPlayerShipAI>(
        shipSprite.get(), game != nullptr ? game->GetPlayerControls(PlayerIndex::First) : nullptr,
        player != nullptr ? player->shipStyle : 1));
    (void)ship.Append(std::move(shipSprite));
    StartRound(firstRound);
}

// Per-round state is reset, then the round index is split into set and round-in-set, both left at
// 0 if the split fails. Every list except the ship is emptied. A layout that loads is written back
// to the same path; a round with an empty name keeps the default layout. Play begins only when the
// brick layer calls BeginRoundPlay.
void CPlayfield::StartRound(uint32_t newRound) {
    lastBallSpeed = 0.0f;
    ballSpeedCount = 0.0f;
    ballSpeedSum = 0.0f;
    roundCompleteCountdown = 0;
    cashInCountdown = 0;
    roundComplete = 0;
    roundTime = 0.0f;
    round = newRound;
    roundSet = 0;
    roundInSet = 0;
    (void)SplitRoundIndex(round, &roundSet, &roundInSet);
    for (CSpriteList* list : {&balls, &releasedBalls, &shots, &powerUps, &bricks, &backgroundSprites,
                              &thrusterParticles, &foregroundEffects}) {
        list->DeleteAll();
    }
    layout->ResetProperties();
    layoutReady = 1;
    CString name;
    GetRoundLayoutName(round, &name);
    // A round that does not exist, or a layout that does not read, is neither loaded nor re-saved.
    if (!name.IsEmpty()) {
        CString path;
        path.Format("%s/%s.%s", GetBrickLayoutList().GetFolderName(), name.GetText(),
                    GetBrickLayoutList().GetExtension());
        if (layout->LoadFromTextFile(path.GetText(), 0)) {
            (void)SaveObjectToFile(layout.get(), path.GetText(), 0);
        } else {
            layout->ResetProperties();
        }
    }
    if (brickLayer != nullptr) {
        brickLayer->Start(layout.get());
    }
    (void)PlaySoundByName("Start Round.wav");
    if (CPlayerShipAI* ai = ship.GetHead() != nullptr ? CPlayerShipAI::Of(ship.GetHead()) : nullptr) {
        ai->Reset(ship.GetHead());
    }
    ShowRoundTitle(0.0f);
    if (CGameInterface* game = GetGameInterface()) {
        CString title;
        // Both numbers are shown one-based, so set 0 and round-in-set 2 read "Round 1-3".
        title.Format("%s %d-%d", kRound.GetText().GetText(), static_cast<int>(roundSet + 1),
                     static_cast<int>(roundInSet + 1));
        game->SetRoundTitle(title.GetText());
    }
}

void CPlayfield::ShowRoundTitle(float seconds) {
    CString title;
    title.Format("%s %d-%d", kRound.GetText().GetText(), static_cast<int>(roundSet + 1),
                 static_cast<int>(roundInSet + 1));
    ShowMessage(title.GetText(), 1, seconds, false);
    AddMessage(layout->GetDisplayName(), 0);
}

// The first ball is served without costing a life. Balls trapped in bricks are released only after
// the served ball exists. The title is repeated for 4 s, followed by "Begin" and the layout name
// on the banner.
void CPlayfield::BeginRoundPlay() {
    NewBall(false);
    (void)PlaySoundByName("Ball In Play.wav");
    for (CSprite* brick = bricks.GetHead(); brick != nullptr; brick = brick->GetNext()) {
        if (CBrickAI* ai = CBrickAI::Of(brick)) {
            ai->ReleaseTrappedBall(brick);
        }
    }
    ShowRoundTitle(4.0f);
    AddMessage(kBegin, 1);
    if (CGameInterface* game = GetGameInterface()) {
        if (CMessageBanner* banner = game->GetMessageBanner()) {
            banner->Show(layout->GetDisplayName(), -1.0f, -1);
        }
    }
}

// Deleting all balls first means exactly one ball is in play, whatever was left over. On Insane
// (3) the new ball starts small.
void CPlayfield::NewBall(bool loseLife) {
    if (loseLife) {
        SetBallsLeft(ballsLeft - 1);
    }
    balls.DeleteAll();
    CCompositeSprite* ball =
        balls.Append(CBallAI::CreateBall(CVector2D(320.0f, 420.0f), 320, 420, CVector2D(), false, false, false));
    if (GetDifficulty() == 3) {
        CBallAI::MakeSmall(ball);
    }
    CSprite* shipSprite = ship.GetHead();
    CPlayerShipAI* ai = shipSprite != nullptr ? CPlayerShipAI::Of(shipSprite) : nullptr;
    // Without a ship (a game that ended under the ball) there is nothing to hold it.
    if (ai == nullptr) {
        return;
    }
    shipSprite->SetActive(true);
    ai->Reset(shipSprite);
    ai->Hold(shipSprite, ball, true);
}

// Mode 1 waits 2 s; any other mode sets the delay to 0, so Update's next frame drives it to 0 or
// below and calls FinishGame. Abandoning the brick layer stops any placement still running.
void CPlayfield::EndGame(int mode) {
    gameOver = 1;
    endDelay = mode == 1 ? kGameOverDelay : 0.0f;
    if (brickLayer != nullptr) {
        brickLayer->Abandon();
    }
}

// Only Enter and Space count, and only while bricks are being placed. Any other key or moment
// returns false, so the caller can handle the key itself.
bool CPlayfield::OnKey(TypedKey key) {
    if ((key != TypedKey::Enter && key != TypedKey::Space) || !IsPlacingBricks()) {
        return false;
    }
    ClearKeyboard();
    brickLayer->Skip();
    return true;
}

// The score is zeroed and the cheat flagged only in a live game with a record. The flag also stops
// BookNextCheckPoint from granting checkpoints later. The warning is shown in every case.
void CPlayfield::OnCheatUsed() {
    CGameInterface* game = GetGameInterface();
    CGameStats* record = CurrentGameRecord();
    if (game != nullptr && game->IsPlaying() && gameOver == 0 && record != nullptr) {
        record->pointsScored = 0;
        record->usedCheat = 1;
    }
    ShowMessage(kCheating, 1, 4.0f, false);
}

// During demo playback only the sprite lists update: round end, brick placement, collisions and
// ball loss are not run. After game over, the lists stop entirely while endDelay counts down to
// FinishGame.
void CPlayfield::Update(float dt) {
    const bool demo = IsDemoPlaying();
    if (!demo) {
        if (gameOver != 0) {
            endDelay -= dt;
            if (endDelay <= 0.0f) {
                FinishGame();
            }
            return;
        }
        UpdateRoundEnd();
    }
    for (CSpriteList* list : {&balls, &releasedBalls, &ship, &powerUps, &shots, &bricks, &backgroundSprites,
                              &thrusterParticles, &foregroundEffects}) {
        list->UpdateAll();
    }
    if (demo) {
        return;
    }
    if (brickLayer != nullptr) {
        brickLayer->Update();
    }
    // Balls test against bricks before the ship, power-ups and shots are checked. So
    // TestRoundComplete sees every brick this frame's balls and shots broke.
    bricks.CollideMovingList(&BallHitsBrick, &balls);
    bricks.CollideMovingList(&BallHitsBrick, &releasedBalls);
    balls.CollidePairs(&BallMeetsShip, 0, &ship, nullptr, 0);
    releasedBalls.CollidePairs(&BallMeetsShip, 0, &ship, nullptr, 0);
    powerUps.CollidePairs(&PowerUpPickUp, 0, &ship, nullptr, 0);
    powerUps.CollidePairs(&PowerUpBomb, 0, &balls, nullptr, 0);
    powerUps.CollidePairs(&PowerUpBomb, 0, &releasedBalls, nullptr, 0);
    shots.CollidePairs(&ShotHitsBrick, 0, &bricks, nullptr, 0);
    TestRoundComplete();
    // The Shoot action skips the placement the same way Enter and Space do in OnKey.
    if (IsPlacingBricks()) {
        CGameInterface* game = GetGameInterface();
        CPlayerControls* controls = game != nullptr ? game->GetPlayerControls(PlayerIndex::First) : nullptr;
        if (controls != nullptr && controls->IsActive(PlayerAction::Shoot)) {
            ClearKeyboard();
            brickLayer->Skip();
        }
    }
    TestLostBall();
}

// The round-complete countdown armed by TestRoundComplete runs 45 frames. When it ends, balls are
// frozen and 1000 points are awarded, plus 3000 more when the ship is missing or inactive. It then
// arms the 120-frame cash-in countdown. Play time grows only while the round is running and no
// bricks are being placed.
void CPlayfield::UpdateRoundEnd() {
    if (roundCompleteCountdown != 0 && --roundCompleteCountdown == 0) {
        for (CSprite* ball = balls.GetHead(); ball != nullptr; ball = ball->GetNext()) {
            ball->velocity = CVector2D();
            if (CBallAI* ai = CBallAI::Of(ball)) {
                ai->frozen = 1;
            }
        }
        ShowMessage(kRoundComplete, 1, 4.0f, false);
        AddScore(1000);
        (void)PlaySoundByName("Level Ending Tune.WAV");
        CSprite* shipSprite = ship.GetHead();
        if (shipSprite == nullptr || (shipSprite->flags & CSprite::kActive) == 0) {
            AddMessage(kNoShipBonus, 1);
            AddScore(3000);
        }
        cashInCountdown = kCashInFrames;
        bonusHeadingPending = 1;
    }
    if (cashInCountdown != 0 && --cashInCountdown == 0) {
        CashInNextBall();
    }
    if (roundComplete == 0 && !IsPlacingBricks()) {
        if (CGameStats* record = CurrentGameRecord()) {
            record->secondsPlayed += kFrameSeconds;
        }
        roundTime += kFrameSeconds;
    }
}

// The round is complete when no live brick must be destroyed, counting bricks about to change into
// a type that must be destroyed. A layout with no such bricks completes as soon as placement ends.
// The checkpoint is booked once, before the flag stops further tests.
void CPlayfield::TestRoundComplete() {
    if (roundComplete != 0 || IsPlacingBricks()) {
        return;
    }
    for (CSprite* brick = bricks.GetHead(); brick != nullptr; brick = brick->GetNext()) {
        const CBrickAI* ai = CBrickAI::Of(brick);
        if (brick->IsLive() && ai != nullptr &&
            (ai->MustBeDestroyed() || (ai->IsChangingType() && BrickTypeMustBeDestroyed(ai->GetPendingBrickType())))) {
            return;
        }
    }
    BookNextCheckPoint();
    roundComplete = 1;
    roundCompleteCountdown = kRoundEndFrames;
}

// Books the checkpoint for the following round. Nothing is booked for a cheated game, or when
// round + 1 does not split (for example, after the last round). A checkpoint is set only when it
// is 0 or more and not already reached.
void CPlayfield::BookNextCheckPoint() {
    CStats* stats = GetStats();
    const CGameStats* record = CurrentGameRecord();
    CPlayerStats* player = stats != nullptr ? stats->GetCurrentPlayer() : nullptr;
    uint32_t nextSet = 0;
    uint32_t nextRound = 0;
    if (player == nullptr || record == nullptr || record->usedCheat != 0 ||
        !SplitRoundIndex(round + 1, &nextSet, &nextRound)) {
        return;
    }
    const CRoundSet* set = GetRoundSetList().GetItem(static_cast<int>(nextSet));
    const int checkPoint = set != nullptr ? set->GetCheckPointReached(nextRound) : -1;
    if (checkPoint >= 0 && !player->HasReachedCheckPoint(nextSet, static_cast<uint32_t>(checkPoint))) {
        player->SetCheckPointReached(nextSet, static_cast<uint32_t>(checkPoint));
    }
}

// Only the main ball list counts. A loss is declared while released balls remain, as long as the
// main list is empty. A spare ball is used up while ballsLeft is above 0. With 4 spare balls, the
// fifth loss ends the game with a 2 s delay.
void CPlayfield::TestLostBall() {
    if (roundComplete != 0 || IsPlacingBricks() || balls.GetHead() != nullptr || gameOver != 0) {
        return;
    }
    if (ballsLeft > 0) {
        (void)PlaySoundByName("Lost Ball.WAV");
        NewBall(true);
        ShowMessage(kOutOfBounds, 1, 4.0f, false);
        return;
    }
    (void)PlaySoundByName("Game Over.WAV");
    ShowMessage(kGameOver, 1, 0.0f, true);
    gameOver = 1;
    endDelay = kGameOverDelay;
}

// Each call cashes in one ball and re-arms itself: 19 frames if another live ball follows, 60
// after the last one. Fire, rail and small balls score 1000, others 500. A ball held by the ship
// is released first. Cashed balls are only flagged dead, which is why both searches skip them.
void CPlayfield::CashInNextBall() {
    CSprite* ball = balls.GetHead();
    // Balls cashed in earlier are flagged dead but stay listed until the next update pass.
    while (ball != nullptr && (ball->flags & CSprite::kDead) != 0) {
        ball = ball->GetNext();
    }
    if (ball != nullptr) {
        if (bonusHeadingPending != 0) {
            ShowMessage(kBonusPoints, 1, 4.0f, false);
            bonusHeadingPending = 0;
        }
        CSprite* shipSprite = ship.GetHead();
        CPlayerShipAI* shipAI = shipSprite != nullptr ? CPlayerShipAI::Of(shipSprite) : nullptr;
        if (shipAI != nullptr && shipAI->heldBall == ball) {
            shipAI->ReleaseBall(shipSprite);
        }
        const CBallAI* ai = CBallAI::Of(ball);
        AddScore(ai != nullptr && (ai->fire != 0 || ai->rail != 0 || ai->small != 0) ? 1000 : 500);
        CSequenceResourceList& sequences = GetSequenceList();
        SpawnAnimatedEffectSprite(sequences.GetSequence(sequences.FindOrFail("Small Gore", -1)), ball->position,
                                  nullptr, nullptr, 1.0f);
        CSprite* following = ball->GetNext();
        while (following != nullptr && (following->flags & CSprite::kDead) != 0) {
            following = following->GetNext();
        }
        cashInCountdown = following != nullptr ? kNextBallFrames : kLastBallFrames;
        (void)PlaySoundByName("Score.WAV");
        ball->flags |= CSprite::kDead;
        return;
    }
    // With no ball left, the next round starts. After the last round, the game is completed and
    // its zero delay makes the next update file it.
    if (round + 1 < GetTotalRounds()) {
        StartRound(round + 1);
        return;
    }
    CompleteGame();
    gameOver = 1;
    endDelay = 0.0f;
}

void CPlayfield::CompleteGame() {
    (void)PlaySoundByName("Completed Game.wav");
    if (CGameInterface* game = GetGameInterface()) {
        game->ShowCompletedGame();
    }
}

// gameOver is cleared first so Update stops calling back here. When filing fails or no stats
// exist, play returns to the main menu; otherwise the game is set idle and the filed result is
// shown.
void CPlayfield::FinishGame() {
    gameOver = 0;
    if (brickLayer != nullptr) {
        brickLayer->Abandon();
    }
    CGameInterface* game = GetGameInterface();
    CStats* stats = GetStats();
    CFiledGameResult result;
    if (stats == nullptr || !stats->FileFinishedGame(round, &result)) {
        if (game != nullptr) {
            game->GoToMainMenu();
        }
        return;
    }
    if (game != nullptr) {
        game->SetIdle();
        game->OpenStatsDialog(result);
    }
}

void CPlayfield::SuspendGame() {
    if (CStats* stats = GetStats()) {
        // A negative ball count is stored as 0.
        stats->SuspendCurrentGame(round, static_cast<uint32_t>(ballsLeft > 0 ? ballsLeft : 0));
    }
}

// The game restarts at its recorded ending round and difficulty, keeping the restored record. The
// saved ball count then replaces the difficulty's starting count, and the suspended copy is
// discarded last.
void CPlayfield::ResumeSuspendedGame() {
    CStats* stats = GetStats();
    if (stats == nullptr) {
        return;
    }
    const uint32_t spare = stats->RestoreSuspendedGame();
    const CGameStats* record = stats->GetCurrentGame();
    StartNewGame(record->endingRoundNumber, record->levelOfDifficulty, true);
    SetBallsLeft(static_cast<int32_t>(spare));
    stats->DiscardSuspendedGame();
}
