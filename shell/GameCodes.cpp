// The typed codes and what each one does.
#include "shell/GameCodes.h"

#include <cmath>
#include <iterator>

#include "engine/app/Application.h"
#include "engine/core/LocalizedString.h"
#include "engine/input/KeyboardState.h"
#include "game/GameInterface.h"
#include "game/Sprite.h"

namespace {

const CLocalizedString kCatcherEnabled("Ball Catcher enabled", "");
const CLocalizedString kControlsReversed("Controls reversed", "");
const CLocalizedString kCrazyPoints("Crazy points display", "");
const CLocalizedString kNormalPoints("Normal points display", "");
const CLocalizedString kBallSpeedOn("Ball speed display activated", "");

constexpr int32_t kCrazyMultiplier = 57;
constexpr int kLaserGun = 1;
constexpr int kBigGun = 2;
constexpr int kSplitCount = 8;
// A ball sent sideways keeps this much downward speed.
constexpr float kSidewaysDrop = 0.2f;
// Below the playfield, where the playfield loses it.
constexpr float kLostX = 320.0f;
constexpr float kLostY = 600.0f;

// The registered game object, when it is one the codes can act on.
CGameCodeTarget* Target() { return dynamic_cast<CGameCodeTarget*>(GetGameInterface()); }

// Marks the game as cheated through the target. With no code target it does nothing, and each
// caller then goes on to its own checks.
void Cheat() {
    if (CGameCodeTarget* target = Target()) {
        target->OnCheatUsed();
    }
}

// Ship and FirstBall give null both when there is no code target and when the target's list is
// empty. A non-null result therefore also means Target() is non-null for the calls that follow it.
CSprite* Ship() {
    CGameCodeTarget* target = Target();
    return target != nullptr ? target->GetShip() : nullptr;
}
CSprite* FirstBall() {
    CGameCodeTarget* target = Target();
    return target != nullptr ? target->GetFirstBall() : nullptr;
}

void Show(const char* text) {
    if (CGameCodeTarget* target = Target()) {
        target->ShowMessage(text);
    }
}

void GrowShield() {
    // Cheat comes before the ship check, so the cheat is counted even when there is no ship to
    // grow the shield on.
    Cheat();
    if (CSprite* ship = Ship()) {
        Target()->GrowShield(ship);
    }
}

void GrabIt() {
    Cheat();
    if (CSprite* ship = Ship()) {
        Show(kCatcherEnabled);
        Target()->EnableCatcher(ship);
    }
}

void Compact() {
    // Compact and Backward change the ship without calling Cheat, so neither counts as a cheat.
    if (CSprite* ship = Ship()) {
        Target()->ShrinkShield(ship);
    }
}

void Backward() {
    if (CSprite* ship = Ship()) {
        Target()->FlipReversedControls(ship);
        Show(kControlsReversed);
    }
}

void MountGun(int kind) {
    Cheat();
    if (CSprite* ship = Ship()) {
        Target()->SetGun(ship, kind);
    }
}

void Blam() { MountGun(kLaserGun); }
void Whiff() { MountGun(kBigGun); }

void NextAdvertisement() {
    if (CGameCodeTarget* target = Target()) {
        target->ShowNextAdvertisement();
    }
}

// The first ball leaves sideways at its old speed.
void SendSideways(float direction) {
    Cheat();
    if (CSprite* ball = FirstBall()) {
        // Example: a velocity of (3, 4) has speed 5, so ToEast leaves (5, 0.2) and ToWest leaves
        // (-5, 0.2). A ball at rest leaves with an x of 0.
        const float speed = std::sqrt(ball->velocity.x * ball->velocity.x + ball->velocity.y * ball->velocity.y);
        ball->velocity.x = direction * speed;
        ball->velocity.y = kSidewaysDrop;
    }
}

void ToEast() { SendSideways(1.0f); }
void ToWest() { SendSideways(-1.0f); }

void CrazyPoints() {
    // The multiplier becomes 1 only when it is exactly kCrazyMultiplier. Any other value, 1
    // included, switches it to kCrazyMultiplier, and the message shown follows the new value.
    DisplayMultiplier = DisplayMultiplier == kCrazyMultiplier ? 1 : kCrazyMultiplier;
    Show(DisplayMultiplier == kCrazyMultiplier ? kCrazyPoints : kNormalPoints);
}

// Calls the given target method on the first ball. The cheat flag lets Tinyup change the ball
// without counting as a cheat.
void ChangeFirstBall(void (CGameCodeTarget::*change)(CSprite*), bool cheat) {
    if (cheat) {
        Cheat();
    }
    if (CSprite* ball = FirstBall()) {
        (Target()->*change)(ball);
    }
}

void Divide() {
    Cheat();
    if (CSprite* ball = FirstBall()) {
        Target()->SplitBall(ball, kSplitCount);
    }
}

void Blaze() { ChangeFirstBall(&CGameCodeTarget::MakeFireBall, true); }
void Tinyup() { ChangeFirstBall(&CGameCodeTarget::MakeSmallBall, false); }
void Track() { ChangeFirstBall(&CGameCodeTarget::MakeRailBall, true); }

void SceneryBox() {
    if (CGameCodeTarget* target = Target()) {
        target->CycleBackgroundDetailLevel();
    }
}

void FrameRateLine() {
    if (TheApplication != nullptr) {
        TheApplication->SetShowFrameRate(!TheApplication->showFrameRate);
    }
}

void BallSpeed() {
    ShowBallSpeed = !ShowBallSpeed;
    if (ShowBallSpeed) {
        Show(kBallSpeedOn);
    }
}

// Only a round that follows the current one counts as a cheat.
void Ahead() {
    CGameCodeTarget* target = Target();
    // Example: with 10 rounds and the current round 8, 9 < 10, so the game skips ahead. At round 9
    // nothing happens and no cheat is counted.
    if (target != nullptr && target->GetCurrentRound() + 1 < target->GetTotalRounds()) {
        target->OnCheatUsed();
        target->SkipToNextRound();
    }
}

void EndGameUp() {
    CSprite* ball = FirstBall();
    // A missing ball or ship ends this, and so does the ball the catcher holds. A non-null Ship()
    // also makes Target() non-null here. This code never calls Cheat.
    if (ball == nullptr || Ship() == nullptr || ball == Target()->GetHeldBall()) {
        return;
    }
    ball->SetPosition(CVector2D(kLostX, kLostY));
}

// Two words map to GrowShield. Both registration and GetGameCodes use this table order.
constexpr GameCode kCodes[] = {
    {"HackBroaden", &GrowShield},    {"HackGrabIt", &GrabIt},     {"Hackswell", &GrowShield},
    {"HackCompact", &Compact},       {"HackBackward", &Backward}, {"HackBlam", &Blam},
    {"swapzo", &NextAdvertisement},  {"HackWhiff", &Whiff},       {"testtoeast", &ToEast},
    {"probewest", &ToWest},          {"Hackqwopz", &CrazyPoints}, {"HackDivide", &Divide},
    {"HackBlaze", &Blaze},           {"HackTinyup", &Tinyup},     {"HackTrack", &Track},
    {"viewscenerybox", &SceneryBox}, {"viewHZQ", &FrameRateLine}, {"viewKMQ", &BallSpeed},
    {"HackAhead", &Ahead},           {"EndGameUp", &EndGameUp},
};

}  // namespace

// count must point to writable memory, and it receives the table's length. The returned table is
// static and lives for the whole program.
const GameCode* GetGameCodes(int* count) {
    *count = static_cast<int>(std::size(kCodes));
    return kCodes;
}

void RegisterGameCodes() {
    for (const GameCode& code : kCodes) {
        // Each code is added in table order.
        CKeySequenceList::Add(code.text, code.action);
    }
}
