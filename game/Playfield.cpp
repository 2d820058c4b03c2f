// The playfield's lists, scoring and the services the play objects call.
#include "game/Playfield.h"

#include "engine/core/LocalizedString.h"
#include "engine/core/Random.h"
#include "engine/core/String.h"
#include "engine/ui/MessageDisplay.h"
#include "game/BallAI.h"
#include "game/BrickAI.h"
#include "game/BrickLayer.h"
#include "game/BrickLayout.h"
#include "game/CompositeSprite.h"
#include "game/GameInterface.h"
#include "game/PlayerShipAI.h"
#include "game/PowerUpAI.h"
#include "game/PowerUpKinds.h"
#include "game/ScoreDisplay.h"
#include "game/SpriteAI.h"
#include "game/Stats.h"

namespace {
// The playfield that GetPlayfield returns. SetPlayfield sets it, and the destructor clears it only
// when it still points at that playfield.
CPlayfield* g_playfield = nullptr;

const CLocalizedString kPoints("Points", "means score");

CGameStats* CurrentGame() {
    CStats* stats = GetStats();
    return stats != nullptr ? stats->GetCurrentGame() : nullptr;
}
}  // namespace

CPlayfield* GetPlayfield() { return g_playfield; }

void SetPlayfield(CPlayfield* playfield) { g_playfield = playfield; }

CPlayfield::CPlayfield() : layout(std::make_unique<CBrickLayout>()) {}

// The layer's layout is cleared before the sprites are deleted.
CPlayfield::~CPlayfield() {
    if (brickLayer != nullptr) {
        brickLayer->ClearLayout();
    }
    DeleteAllSprites();
    if (g_playfield == this) {
        g_playfield = nullptr;
    }
}

void CPlayfield::DeleteAllSprites() {
    // The brick the layer is setting down goes with the lists.
    if (brickLayer != nullptr) {
        brickLayer->Abandon();
    }
    for (CSpriteList* list : {&balls, &releasedBalls, &shots, &ship, &powerUps, &bricks, &backgroundSprites,
                              &thrusterParticles, &foregroundEffects}) {
        list->DeleteAll();
    }
}

void CPlayfield::AddScore(int32_t points) {
    if (CGameStats* game = CurrentGame()) {
        // A negative amount is added as unsigned, which wraps and so lowers the total.
        game->pointsScored += static_cast<uint32_t>(points);
    }
    // Only sums above 99 or below 0 are shown, scaled by DisplayMultiplier with thousands
    // separators. The message display's time is extended by 4.
    if (points > 99 || points < 0) {
        CString shown;
        shown.FormatThousands(points * DisplayMultiplier);
        CString text;
        text.Format("%s %s", shown.GetText(), kPoints.GetText().GetText());
        if (CMessageDisplay* display = GetMessageDisplay()) {
            display->AddText(text.GetText(), 0);
            display->ExtendTime(4.0f);
        }
    }
    if (CGameInterface* game = GetGameInterface()) {
        game->InvalidateScoreNumbers();
    }
}

int32_t CPlayfield::GetScore() const {
    const CGameStats* game = CurrentGame();
    // 0 when there is no current game.
    return game != nullptr ? static_cast<int32_t>(game->pointsScored) : 0;
}

uint32_t CPlayfield::GetDifficulty() const {
    const CGameStats* game = CurrentGame();
    // Difficulty 1 when there is no current game.
    return game != nullptr ? game->levelOfDifficulty : 1;
}

void CPlayfield::SetBallsLeft(int32_t n) {
    ballsLeft = n;
    if (CGameInterface* game = GetGameInterface()) {
        game->InvalidateScoreNumbers();
    }
}

void CPlayfield::ReportBallSpeed(float speed) {
    // Speeds not above 1 (NaN included, through the negated test) and reports after the round is
    // complete are ignored. The sum and count are kept for an average.
    if (!(speed > 1.0f) || roundComplete != 0) {
        return;
    }
    lastBallSpeed = speed;
    ballSpeedCount += 1.0f;
    ballSpeedSum += speed;
}

CSprite* CPlayfield::SpawnPowerUp(CSprite* brick, PowerUpKind kind) {
    // None draws a kind at random. The layout's weights are used once layoutReady is set, and the
    // built-in weights before that. Index 0's weight is left out of the sum, and the draw is 0
    // when the sum is 0.
    if (kind == PowerUpKind::None) {
        // Before any round the built-in weights deal.
        uint32_t weights[kPowerUpKindCount];
        uint32_t sum = 0;
        for (int32_t i = 0; i < kPowerUpKindCount; ++i) {
            const auto each = static_cast<PowerUpKind>(i);
            weights[i] = layoutReady != 0 ? layout->GetWeight(each) : CBrickLayout::GetBuiltInWeight(each);
            sum += i > 0 ? weights[i] : 0;
        }
        kind = PickPowerUpKind(weights, sum > 0 ? GameplayRandom().Int(sum) : 0);
    }
    // The capsule starts at the brick's exact and drawn position and is appended to powerUps.
    auto capsule = std::make_unique<CCompositeSprite>();
    capsule->SetPosition(brick->position);
    capsule->drawnX = brick->drawnX;
    capsule->drawnY = brick->drawnY;
    (void)capsule->AddAI(std::make_unique<CPowerUpAI>(capsule.get(), kind));
    return powerUps.Append(std::move(capsule));
}

int CPlayfield::BallHitsBrick(CSprite* ball, CSprite* brick, int touch) {
    CBallAI::HitBrick(ball, brick, touch);
    return 0;
}

void CPlayfield::BallMeetsShip(CSprite* ball, CSprite* shipSprite, intptr_t) {
    CPlayerShipAI* ai = CPlayerShipAI::Of(shipSprite);
    // A ball already held, or one that CatchBall takes, skips the bounce.
    if (ai != nullptr && (ai->heldBall == ball || ai->CatchBall(shipSprite, ball))) {
        return;
    }
    CBallAI::BounceOffShip(ball, shipSprite);
}

void CPlayfield::PowerUpPickUp(CSprite* powerUp, CSprite* shipSprite, intptr_t) {
    if (CPowerUpAI* ai = CPowerUpAI::Of(powerUp)) {
        ai->PickUp(powerUp, shipSprite);
    }
}

void CPlayfield::PowerUpBomb(CSprite* powerUp, CSprite* ball, intptr_t) {
    if (CPowerUpAI* ai = CPowerUpAI::Of(powerUp)) {
        ai->HitByBall(powerUp, ball);
    }
}

void CPlayfield::ShotHitsBrick(CSprite* shot, CSprite* brick, intptr_t) {
    const auto* shotAI = dynamic_cast<CRemoveWhenOffTopAI*>(shot->GetAI());
    if (CBrickAI* brickAI = CBrickAI::Of(brick)) {
        // A big shot destroys the brick outright, while a normal shot hits it once from below. The
        // shot is marked dead either way, even when the brick has no brick AI.
        if (shotAI != nullptr && shotAI->IsBigShot()) {
            brickAI->Destroy(brick, true, 35.0f);
        } else {
            (void)brickAI->Hit(brick, BrickFace::Bottom, false);
        }
    }
    shot->flags |= CSprite::kDead;
}
