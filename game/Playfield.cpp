// The playfield's lists, scoring and the services the play objects call.
#include "game/Playfield.h"

#include "engine/core/Random.h"
#include "game/BallAI.h"
#include "game/BrickAI.h"
#include "game/CompositeSprite.h"
#include "game/GameInterface.h"
#include "game/PlayerShipAI.h"
#include "game/PowerUpAI.h"
#include "game/PowerUpKinds.h"
#include "game/SpriteAI.h"
#include "game/Stats.h"

namespace {
CPlayfield* g_playfield = nullptr;

CGameStats* CurrentGame() {
    CStats* stats = GetStats();
    return stats != nullptr ? stats->GetCurrentGame() : nullptr;
}
}  // namespace

CPlayfield* GetPlayfield() { return g_playfield; }

void SetPlayfield(CPlayfield* playfield) { g_playfield = playfield; }

CPlayfield::CPlayfield() = default;

CPlayfield::~CPlayfield() {
    if (g_playfield == this) {
        g_playfield = nullptr;
    }
    DeleteAllSprites();
}

void CPlayfield::DeleteAllSprites() {
    for (CSpriteList* list : {&balls, &releasedBalls, &shots, &ship, &powerUps, &bricks, &backgroundSprites,
                              &thrusterParticles, &foregroundEffects}) {
        list->DeleteAll();
    }
}

void CPlayfield::AddScore(int32_t points) {
    if (CGameStats* game = CurrentGame()) {
        game->pointsScored += static_cast<uint32_t>(points);
    }
    if (CGameInterface* game = GetGameInterface()) {
        game->InvalidateScoreNumbers();
    }
}

int32_t CPlayfield::GetScore() const {
    const CGameStats* game = CurrentGame();
    return game != nullptr ? static_cast<int32_t>(game->pointsScored) : 0;
}

uint32_t CPlayfield::GetDifficulty() const {
    const CGameStats* game = CurrentGame();
    return game != nullptr ? game->levelOfDifficulty : 1;
}

void CPlayfield::SetBallsLeft(int32_t n) {
    ballsLeft = n;
    if (CGameInterface* game = GetGameInterface()) {
        game->InvalidateScoreNumbers();
    }
}

void CPlayfield::ReportBallSpeed(float speed) {
    lastBallSpeed = speed;
    ballSpeedCount += 1.0f;
    ballSpeedSum += speed;
}

CSprite* CPlayfield::SpawnPowerUp(CSprite* brick, int32_t kind) {
    if (kind == kPowerUpNone) {
        uint32_t weights[kPowerUpKindCount];
        uint32_t sum = 0;
        for (int32_t i = 0; i < kPowerUpKindCount; ++i) {
            weights[i] = GetPowerUpKindInfo(i).defaultWeight;
            sum += i > 0 ? weights[i] : 0;
        }
        kind = PickPowerUpKind(weights, GameplayRandom().Int(sum));
    }
    auto* capsule = new CCompositeSprite();
    capsule->SetPosition(brick->position);
    capsule->drawnX = brick->drawnX;
    capsule->drawnY = brick->drawnY;
    (void)capsule->AddAI(std::make_unique<CPowerUpAI>(capsule, kind));
    powerUps.Append(capsule);
    return capsule;
}

int CPlayfield::BallHitsBrick(CSprite* ball, CSprite* brick, int touch) {
    CBallAI::HitBrick(ball, brick, touch);
    return 0;
}

void CPlayfield::BallMeetsShip(CSprite* ball, CSprite* shipSprite, intptr_t) {
    CPlayerShipAI* ai = CPlayerShipAI::Of(shipSprite);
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
    if (shotAI != nullptr && shotAI->IsBigShot()) {
        CBrickAI::Destroy(brick, true, 35.0f);
    } else {
        (void)CBrickAI::Hit(brick, 1, false);
    }
    shot->flags |= CSprite::kDead;
}

void CPlayfield::SpawnDestroyedAnimation(CSprite*, CSequence*) {}

void CPlayfield::SpawnBrickSparks(CSprite*, CParticleGeneratorInfo*, CBrickInfo*) {}

void CPlayfield::SpawnSparks(const CVector2D&, float, float, float, CParticleGeneratorInfo*, CSpriteList*) {}

int CPlayfield::SpawnSparkBurst(const CVector2D&, int, float, float, float, CParticleGeneratorInfo*, CBrickInfo*,
                                CSpriteList*) {
    return 0;
}

CSprite* SpawnAnimatedEffectSprite(CSequence*, const CVector2D&, CSpriteList*, const CVector2D*, float) {
    return nullptr;
}

void SparksAtSprite(CSprite*, float, bool, float, CParticleGeneratorInfo*) {}

void DrawElectricity(CFrameInterface*, const CVector2D&, const CVector2D&, const CColor&, int) {}
