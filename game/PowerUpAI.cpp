// Power-up capsules.
#include "game/PowerUpAI.h"

#include "engine/core/LocalizedString.h"
#include "engine/graphics/Sequence.h"
#include "engine/input/ForceFeedback.h"
#include "engine/input/PlayerControls.h"
#include "engine/sound/SoundList.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundVoice.h"
#include "engine/ui/MessageDisplay.h"
#include "game/BallAI.h"
#include "game/CompositeSprite.h"
#include "game/GameInterface.h"
#include "game/ParticleGeneratorInfo.h"
#include "game/PlayerShipAI.h"
#include "game/Playfield.h"
#include "game/PowerUpKinds.h"

namespace {

// Shown by ShowMessage as a second line under the kind's own text whenever withPowerUpLine is set,
// which Announce always sets and the bomb messages never set.
const CLocalizedString kPowerUpText("Power Up", nullptr);
const CLocalizedString kShieldExpander("Shield Expander", nullptr);
const CLocalizedString kBallCatcher("Ball Catcher", nullptr);
const CLocalizedString kLaserGun("Laser Blaster Gun", nullptr);
const CLocalizedString kBigGun("Meg-O-Blaster Gun", nullptr);
const CLocalizedString kShieldShrinker("Shield Shrinker", nullptr);
const CLocalizedString kSlowDown("Ball Slow Down", nullptr);
const CLocalizedString kSpeedUp("Ball Speed Up", nullptr);
const CLocalizedString kBomb("Bomb", nullptr);
const CLocalizedString kSplit3("3 Way Ball Split", nullptr);
const CLocalizedString kSplit8("8 Way Ball Split", nullptr);
const CLocalizedString kExtraBall("Extra Ion Sphere", nullptr);
const CLocalizedString kFireBall("Fire Ball", nullptr);
const CLocalizedString kRailBall("Rail Ball", nullptr);
const CLocalizedString kSmallBall("Small Ball", nullptr);
const CLocalizedString kNormalBall("Normal Ball", nullptr);
const CLocalizedString kBombDestroyed("Bomb Destroyed", nullptr);

constexpr float kMessageSeconds = 4.0f;

// Shows the text for kMessageSeconds and optionally adds the "Power Up" line; with no message
// display nothing is shown, and Announce still adds its score.
void ShowMessage(const char* text, bool withPowerUpLine) {
    CMessageDisplay* display = GetMessageDisplay();
    if (display == nullptr) {
        return;
    }
    display->Show(text, 1, kMessageSeconds, false);
    if (withPowerUpLine) {
        display->AddText(kPowerUpText, 0);
    }
}

// The kind's text with the "Power Up" line, and 100 points.
void Announce(CPlayfield* field, const char* text) {
    ShowMessage(text, true);
    if (field != nullptr) {
        field->AddScore(100);
    }
}

// Walks the playfield's ball list from head to tail through GetNext and calls change on each ball;
// a null field does nothing.
void ForAllBalls(CPlayfield* field, void (*change)(CSprite*)) {
    if (field == nullptr) {
        return;
    }
    for (CSprite* ball = field->balls.GetHead(); ball != nullptr; ball = ball->GetNext()) {
        change(ball);
    }
}

// Slow passes 0.74 and Fast 1.35 as the factor given to CBallAI::ScaleSpeed for each ball; the two
// factors multiply to 0.999.
void ScaleAllBalls(CPlayfield* field, float factor) {
    if (field == nullptr) {
        return;
    }
    for (CSprite* ball = field->balls.GetHead(); ball != nullptr; ball = ball->GetNext()) {
        CBallAI::ScaleSpeed(ball, factor);
    }
}

// Unless the round is already complete, every ball changes kind.
void ChangeAllBalls(CPlayfield* field, void (*change)(CSprite*)) {
    if (field != nullptr && !field->IsRoundComplete()) {
        ForAllBalls(field, change);
    }
}

// Only the head of the ball list is split, with count 3 or 8; with no ball the capsule plays
// "Score.wav" instead of the kind's sound and nothing splits.
void SplitFirstBall(CPlayfield* field, const char* sound, int count) {
    CSprite* first = field != nullptr ? field->balls.GetHead() : nullptr;
    if (first == nullptr) {
        (void)PlaySoundByName("Score.wav");
        return;
    }
    (void)PlaySoundByName(sound);
    CBallAI::Split(first, count);
}

// Unlike Announce, the bomb adds no score and shows no "Power Up" line; the burst and the
// destroyed animation need the playfield, but the ship is deactivated even without one.
void ExplodeShip(CPlayfield* field, CSprite* ship) {
    ShowMessage(kBomb, false);
    if (field != nullptr) {
        (void)field->SpawnSparkBurst(ship->position, CPlayfield::kDiscMode, 50.0f, 0.0f, 0.0f,
                                     FindParticleGenerator("Ship Explode"), nullptr, &field->foregroundEffects);
        field->SpawnDestroyedAnimation(ship, GetSequenceList().GetSequenceByName("ShipExplode"));
    }
    // Clearing kActive makes CSprite::Update, Draw and DrawShadow return early for the ship and
    // makes IsLive false, so it stops moving, drawing and colliding.
    ship->SetActive(false);
    if (CPlayerShipAI* ai = CPlayerShipAI::Of(ship)) {
        ai->ReleaseBall(ship);
    }
    (void)PlaySoundByName("Ship Explode.wav");
}

// Null when there is no game interface; PickUp passes the result straight to the force-feedback
// call.
CPlayerControls* FirstPlayerControls() {
    CGameInterface* game = GetGameInterface();
    return game != nullptr ? game->GetPlayerControls(PlayerIndex::First) : nullptr;
}

}  // namespace

// Damping 1 keeps the fall speed constant, because CSprite::Update multiplies velocity by damping
// on every update and the default 0.95 would slow the capsule down. A picture part is added only
// when the kind's table row names a sequence.
CPowerUpAI::CPowerUpAI(CCompositeSprite* sprite, PowerUpKind powerUpKind) : kind(powerUpKind) {
    sprite->velocity = CVector2D(0.0f, kFallSpeed);
    sprite->damping = 1.0f;
    const PowerUpKindInfo& info = GetPowerUpKindInfo(kind);
    if (kind != PowerUpKind::None && info.sequence != nullptr) {
        sprite->AddPart(GetSequenceList().GetSequenceByName(info.sequence));
    }
    // The bomb overrides the fall speed set above with one twice as fast and starts the "Bomb
    // Dropped.wav" voice, which the destructor stops.
    if (kind == PowerUpKind::TheBomb) {
        sprite->velocity = CVector2D(0.0f, kBombFallSpeed);
        bombVoice = CSoundList::CreateVoice("Bomb Dropped.wav");
        if (bombVoice != nullptr) {
            (void)bombVoice->Play(0);
        }
    }
}

// Runs when the sprite that owns this behaviour is deleted, so the bomb's sound stops whether the
// bomb was picked up, shot or fell off the bottom.
CPowerUpAI::~CPowerUpAI() {
    if (bombVoice != nullptr) {
        (void)bombVoice->Stop();
        (void)GetSoundManager().DestroyVoice(std::move(bombVoice));
    }
}

// GetAI returns the head of the behaviour chain, so this finds a CPowerUpAI only when it is the
// sprite's first behaviour.
CPowerUpAI* CPowerUpAI::Of(CSprite* sprite) {
    return sprite != nullptr ? dynamic_cast<CPowerUpAI*>(sprite->GetAI()) : nullptr;
}

// age counts this behaviour's updates; HitByBall compares it with kBombArmingAge.
void CPowerUpAI::Update(CSprite* sprite, int) {
    age += 1;
    // Assumes the sprite is the CCompositeSprite the constructor was given.
    auto* composite = static_cast<CCompositeSprite*>(sprite);
    if (composite->GetPartCount() > 0) {
        composite->GetPart(0)->sequencePosition.AdvanceLooped();
    }
    // At kFallSpeed per update, a capsule starting at y = 0 needs 301 updates to pass 500 (300 ×
    // 1.6666666 is just under 500); a bomb needs 151.
    if (sprite->position.y > 500.0f) {
        sprite->flags |= CSprite::kDead;
    }
    UpdateNext(sprite);
}

// The capsule is marked dead first, so it is removed after this update pass whatever the kind
// does. Every kind except TheBomb goes through Announce for its message and 100 points, and every
// kind, including None through the default case, ends by starting a force-feedback effect for the
// first player's controls.
void CPowerUpAI::PickUp(CSprite* capsule, CSprite* ship) {
    capsule->flags |= CSprite::kDead;
    CPlayfield* field = GetPlayfield();
    CPlayerShipAI* shipAI = CPlayerShipAI::Of(ship);
    const char* effect = "PowerUp";
    switch (kind) {
        case PowerUpKind::Slow:
            Announce(field, kSlowDown);
            ScaleAllBalls(field, 0.74f);
            (void)PlaySoundByName("Slow.wav");
            break;
        case PowerUpKind::ExpandPaddle:
            Announce(field, kShieldExpander);
            if (shipAI != nullptr) {
                shipAI->GrowShield(ship);
            }
            // Both paddle-size kinds use this effect name in place of the default "PowerUp".
            effect = "Paddel Size Change PowerUp";
            break;
        case PowerUpKind::Catch:
            Announce(field, kBallCatcher);
            if (shipAI != nullptr) {
                (void)shipAI->EnableCatcher();
            }
            (void)PlaySoundByName("Power Ups/Catcher.wav");
            break;
        case PowerUpKind::FireBall:
            Announce(field, kFireBall);
            ChangeAllBalls(field, &CBallAI::MakeFire);
            (void)PlaySoundByName("Fire Ball.wav");
            break;
        case PowerUpKind::Multiply3:
            Announce(field, kSplit3);
            SplitFirstBall(field, "Multiply 3.wav", 3);
            break;
        case PowerUpKind::Multiply8:
            Announce(field, kSplit8);
            SplitFirstBall(field, "Multiply 8.wav", 8);
            break;
        case PowerUpKind::Gun:
        case PowerUpKind::BigGun:
            // Gun and BigGun share one case; kind selects both the announced name and the gun type
            // handed to the ship.
            Announce(field, kind == PowerUpKind::Gun ? kLaserGun : kBigGun);
            if (shipAI != nullptr) {
                shipAI->SetGun(ship, kind == PowerUpKind::Gun ? CPlayerShipAI::kLaserGun : CPlayerShipAI::kBigGun,
                               true);
            }
            break;
        case PowerUpKind::ExtraBall:
            Announce(field, kExtraBall);
            if (field != nullptr) {
                // The extra ball is added as one more ball left, and no ball is spawned.
                field->SetBallsLeft(field->GetBallsLeft() + 1);
            }
            (void)PlaySoundByName("Extra Ball.wav");
            break;
        case PowerUpKind::RailBall:
            Announce(field, kRailBall);
            ChangeAllBalls(field, &CBallAI::MakeRail);
            (void)PlaySoundByName("Rail Ball.wav");
            break;
        case PowerUpKind::NormalBall:
            Announce(field, kNormalBall);
            ChangeAllBalls(field, &CBallAI::MakeNormal);
            (void)PlaySoundByName("Normal Ball.wav");
            break;
        case PowerUpKind::SmallBall:
            Announce(field, kSmallBall);
            ChangeAllBalls(field, &CBallAI::MakeSmall);
            (void)PlaySoundByName("Small Ball.wav");
            break;
        case PowerUpKind::ShrinkPaddle:
            Announce(field, kShieldShrinker);
            if (shipAI != nullptr) {
                shipAI->ShrinkShield(ship);
            }
            effect = "Paddel Size Change PowerUp";
            break;
        case PowerUpKind::Fast:
            Announce(field, kSpeedUp);
            ScaleAllBalls(field, 1.35f);
            (void)PlaySoundByName("Fast.wav");
            break;
        case PowerUpKind::TheBomb:
            // No Announce call here, so picking up the bomb scores nothing.
            ExplodeShip(field, ship);
            effect = "Bomb Explodes";
            break;
        // Reached by PowerUpKind::None, which changes nothing but still starts the default
        // "PowerUp" effect below.
        default: break;
    }
    (void)GetForceFeedback().StartEffect(effect, FirstPlayerControls(), CForceFeedback::kPlayerDevice);
}

// Only an armed bomb reacts to a ball. Age 12, after twelve updates, is still ignored; from age 13
// the ball destroys it for 1000 points, and the ball itself is not used.
void CPowerUpAI::HitByBall(CSprite* capsule, CSprite*) {
    if (kind != PowerUpKind::TheBomb || age <= kBombArmingAge) {
        return;
    }
    // Once dead, the sprite is deleted with its behaviour, and the destructor stops the falling
    // bomb's voice.
    capsule->flags |= CSprite::kDead;
    ShowMessage(kBombDestroyed, false);
    CPlayfield* field = GetPlayfield();
    if (field != nullptr) {
        field->AddScore(1000);
    }
    (void)PlaySoundByName("Bomb Explode.wav");
    if (field != nullptr) {
        (void)field->SpawnSparkBurst(capsule->position, CPlayfield::kDiscMode, 10.0f, 0.0f, 0.0f,
                                     FindParticleGenerator("Bomb Explode"), nullptr, &field->foregroundEffects);
    }
}
