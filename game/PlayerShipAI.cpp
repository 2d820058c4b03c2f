// The player's ship: construction, steering, guns, holding and catching balls.
#include "game/PlayerShipAI.h"

#include <algorithm>
#include <cmath>

#include "engine/app/ScreenSize.h"
#include "engine/graphics/Sequence.h"
#include "engine/input/ForceFeedback.h"
#include "engine/input/PlayerControls.h"
#include "engine/sound/SoundList.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundVoice.h"
#include "game/BallAI.h"
#include "game/CompositeSprite.h"
#include "game/GameInterface.h"
#include "game/PlayerAction.h"
#include "game/Playfield.h"

// Indexed by shieldSize, from 0 to kShieldSizes - 1. UpdateEffects sets the shield part's sequence
// from this table on every update, so entry 2 matches the "TX Normal Shield" that the constructor
// adds and the size that Reset restores.
const char* const CPlayerShipAI::kShieldSequences[kShieldSizes] = {
    "TX Small Shield", "TX Small Shield 2", "TX Normal Shield", "TX Long Shield", "TX Biggest Shield"};

namespace {

// The vertical velocity of every shot that Fire launches. It is negative, so shots travel toward
// smaller y.
constexpr float kShotSpeed = -8.333333f;
constexpr uint32_t kShotLifetime = 120;
// The horizontal distance from the ship's position to each gun's muzzle. Fire subtracts it for the
// left gun and adds it for the right.
constexpr float kGunOffset = 33.0f;
// Caps the one-unit lifts in Hold. A ball that overlaps the ship at every height stops after 480
// steps instead of looping forever.
constexpr int kMaxHoldLift = 480;

CSequence* Sequence(const char* name) { return GetSequenceList().GetSequenceByName(name); }

// Every ship is assumed to be the CCompositeSprite that the constructor fills, and i follows the
// Part enum order in which its parts were added.
CSpritePart* PartOf(CSprite* ship, int i) { return static_cast<CCompositeSprite*>(ship)->GetPart(i); }

void SetPartVisible(CSprite* ship, int i, bool on) {
    CSpritePart* part = PartOf(ship, i);
    // Only the kVisible bit changes; the part's other flags are kept.
    part->flags = on ? (part->flags | CSpritePart::kVisible) : (part->flags & ~CSpritePart::kVisible);
}

bool IsPartVisible(CSprite* ship, int i) { return (PartOf(ship, i)->flags & CSpritePart::kVisible) != 0; }

// Keeps the float offset and its truncated integer copy in step, so 3.5 stores 3 in offset.y.
void SetPartOffsetY(CSpritePart* part, float y) {
    part->exactOffsetY = y;
    part->offset.y = static_cast<int32_t>(y);
}

void StartEffect(const char* name, const CPlayerControls* controls) {
    (void)GetForceFeedback().StartEffect(name, controls, CForceFeedback::kPlayerDevice);
}

// Null when there is no game interface; StartEffect then receives null controls.
CPlayerControls* FirstPlayerControls() {
    CGameInterface* game = GetGameInterface();
    return game != nullptr ? game->GetPlayerControls(PlayerIndex::First) : nullptr;
}

// A voice that failed to be created is null and is skipped. Otherwise it is stopped before the
// sound manager destroys it.
void ReleaseVoice(std::unique_ptr<CSoundVoice>& voice) {
    if (voice != nullptr) {
        (void)voice->Stop();
        (void)GetSoundManager().DestroyVoice(std::move(voice));
    }
}

}  // namespace

// Parts are added in Part enum order (hull, shield, two thrusters, two recoils, guns), because
// every later PartOf call reaches them by those indices.
CPlayerShipAI::CPlayerShipAI(CCompositeSprite* sprite, CPlayerControls* playerControls, uint32_t shipStyle)
    : controls(playerControls) {
    // Ship styles are taken as consecutive sequences starting at "TX Ship": style n uses the entry
    // n places after it.
    CSequenceResourceList& sequences = GetSequenceList();
    // A style past the list's end reads the list's first entry.
    sprite->AddPart(sequences.GetSequence(sequences.FindOrFail("TX Ship", -1) + static_cast<int>(shipStyle)));
    sprite->AddPart(Sequence("TX Normal Shield"));
    sprite->AddPart(Sequence("Player Parts/Thrust Left"));
    sprite->AddPart(Sequence("Player Parts/Thrust Right"));
    sprite->AddPart(Sequence("TX Small Guns Recoil Left"));
    sprite->AddPart(Sequence("TX Small Guns Recoil Left"));
    sprite->AddPart(Sequence("TX Small Guns"));
    // Every part from the thrusters on starts with all flags cleared, so it is hidden until shown.
    // The hull and shield keep their flags.
    for (int i = kLeftThruster; i < kPartCount; ++i) {
        sprite->GetPart(i)->flags = 0;
    }
    // The left thruster sits at x +3 and the right at x -3, both at y 12. The float and integer
    // offsets are set together.
    for (int i : {kLeftThruster, kRightThruster}) {
        CSpritePart* thruster = sprite->GetPart(i);
        thruster->exactOffsetX = i == kLeftThruster ? 3.0f : -3.0f;
        thruster->exactOffsetY = 12.0f;
        thruster->offset = CSpritePoint{i == kLeftThruster ? 3 : -3, 12};
    }
    sprite->flags &= ~CSprite::kNoMotion;
    catchVoice = CSoundList::CreateVoice("Electric/Can Catch.wav");
    holdVoice = CSoundList::CreateVoice("Electric/Hold.wav");
    // Both hums loop, so OnDraw only has to start or stop them. A voice that could not be created
    // stays null, and every use checks for that.
    for (CSoundVoice* voice : {catchVoice.get(), holdVoice.get()}) {
        if (voice != nullptr) {
            voice->SetLooping(true);
        }
    }
}

CPlayerShipAI::~CPlayerShipAI() {
    ReleaseVoice(catchVoice);
    ReleaseVoice(holdVoice);
}

// dynamic_cast gives null for a sprite whose AI is of another kind, so callers can test any
// sprite.
CPlayerShipAI* CPlayerShipAI::Of(CSprite* sprite) {
    return sprite != nullptr ? dynamic_cast<CPlayerShipAI*>(sprite->GetAI()) : nullptr;
}

// Adds the shield part's float offset to the ship's position, so the result follows the sideways
// lag from Steer and the dip from KnockShield. Held balls and the electrodes are placed from this
// point.
CVector2D CPlayerShipAI::GetShieldCentre(CSprite* ship) const {
    const CSpritePart* shield = PartOf(ship, kShield);
    return ship->position + CVector2D(shield->exactOffsetX, shield->exactOffsetY);
}

// Without controls the value rests at 0.5. With reverseControls set it is mirrored, so 0.2 becomes
// 0.8.
float CPlayerShipAI::GetSteering() const {
    float d = controls != nullptr ? controls->GetSteering(kScreenWidth) : 0.5f;
    if (reverseControls != 0) {
        d = 1.0f - d;
    }
    // Wider screens put the mouse past the game's width and a joystick axis can pass +-1.
    return std::clamp(d, 0.0f, 1.0f);
}

bool CPlayerShipAI::IsShootDown() const { return controls != nullptr && controls->IsActive(PlayerAction::Shoot); }

void CPlayerShipAI::Update(CSprite* ship, int) {
    // The recoil and gun parts copy the hull's bank frame, and each recoil eases back by 1/6 per
    // update. A kick of 3.5 from Fire settles in 21 updates.
    if (gun != kNoGun) {
        const float bankPosition = PartOf(ship, kHull)->sequencePosition.GetPosition();
        for (int i : {kLeftRecoil, kRightRecoil, kGuns}) {
            PartOf(ship, i)->sequencePosition.SetPosition(bankPosition);
        }
        for (int i : {kLeftRecoil, kRightRecoil}) {
            CSpritePart* recoil = PartOf(ship, i);
            SetPartOffsetY(recoil, std::max(recoil->exactOffsetY - 1.0f / 6.0f, 0.0f));
        }
    }
    UpdateAmbientFlags(ship);
    // The previous update's shoot state is saved before it is refreshed, so CatchBall can see
    // whether shoot was held in either of the last two updates.
    shootWasDown = shootSeen;
    shootSeen = IsShootDown();
    // Velocity is zeroed because Steer places the ship by setting its position directly.
    ship->velocity = CVector2D();
    if (controls != nullptr) {
        Steer(ship);
    }
    UpdateEffects(ship);
    UpdateNext(ship);
}

// With no game interface the flags are left untouched. When the ship is not running, all three
// flags are cleared. While it is running, at most one catch flag is set: none without the catcher,
// HoldingBallWithCatch while a ball is held, and AmbientCatch otherwise.
void CPlayerShipAI::UpdateAmbientFlags(CSprite* ship) {
    CGameInterface* game = GetGameInterface();
    if (game == nullptr) {
        return;
    }
    const CPlayfield* field = GetPlayfield();
    const bool running = (ship->flags & CSprite::kActive) != 0 && game->IsPlaying() && field != nullptr &&
                         !field->IsPlacingBricks() && !field->IsRoundComplete();
    if (!running) {
        game->ClearPlayInputFlags(CGameInterface::kShipRunning | CGameInterface::kAmbientCatch |
                                  CGameInterface::kHoldingBallWithCatch);
        return;
    }
    game->SetPlayInputFlags(CGameInterface::kShipRunning);
    if (catcher == 0) {
        game->ClearPlayInputFlags(CGameInterface::kAmbientCatch | CGameInterface::kHoldingBallWithCatch);
    } else if (heldBall != nullptr) {
        game->SetPlayInputFlags(CGameInterface::kHoldingBallWithCatch);
        game->ClearPlayInputFlags(CGameInterface::kAmbientCatch);
    } else {
        game->SetPlayInputFlags(CGameInterface::kAmbientCatch);
        game->ClearPlayInputFlags(CGameInterface::kHoldingBallWithCatch);
    }
}

void CPlayerShipAI::Steer(CSprite* ship) {
    // Maps steering 0..1 to whole x values from 30 to 482. For example, 0.5 gives lrint(226) + 30
    // = 256.
    const float x = static_cast<float>(std::lrint(GetSteering() * 452.0f)) + 30.0f;
    ship->position.x = x;
    ship->drawnX = static_cast<int32_t>(x);
    // -1 marks that no previous position exists (set by the constructor and Reset), so the first
    // update gets dx 0 and no thrust.
    if (lastX == -1.0f) {
        lastX = x;
    }
    const float dx = x - lastX;
    CSpritePart* shield = PartOf(ship, kShield);
    // The shield shifts opposite to the move. A move of +10 puts its offset at -10, and
    // UpdateEffects then multiplies it by 0.6 each update so it springs back.
    shield->exactOffsetX -= dx;
    shield->offset.x = static_cast<int32_t>(shield->exactOffsetX);
    if (dx != 0.0f) {
        // Moving left lights the right thruster and moving right lights the left. The animation
        // and sound start only when that thruster was hidden, so holding a direction does not
        // restart them.
        const int thruster = dx < 0.0f ? kRightThruster : kLeftThruster;
        if (!IsPartVisible(ship, thruster)) {
            SetPartVisible(ship, thruster, true);
            PartOf(ship, thruster)->sequencePosition.SetPosition(0.0f);
            (void)PlaySoundByName("Thrust.wav");
        }
        // Each moving update shifts bank by 0.058333334 toward 0 (left) or 1 (right).
        // UpdateEffects eases it back to 0.5.
        bank = std::clamp(bank + (dx < 0.0f ? -0.058333334f : 0.058333334f), 0.0f, 1.0f);
    }
    lastX = x;
    if (heldBall != nullptr) {
        heldBall->SetPosition(GetShieldCentre(ship) + CVector2D(heldOffsetX, heldOffsetY));
    }
    // Shoot is read as held, not as a fresh press, so it acts on every update while down. A held
    // ball is launched in preference to firing, and its bounce count is zeroed so CatchBall will
    // not take it again before it bounces. With two or more stacked guns, Fire runs twice, once
    // for each side.
    const bool shoot = IsShootDown();
    if (shoot) {
        if (heldBall != nullptr) {
            CBallAI* ball = CBallAI::Of(heldBall);
            if (ball != nullptr) {
                ball->bouncedSinceLaunch = 0;
            }
            CBallAI::Launch(heldBall, ship);
            heldBall = nullptr;
            StartEffect("Launch Ball", controls);
        } else {
            (void)Fire(ship);
            if (gunCount > 1) {
                (void)Fire(ship);
            }
        }
    }
}

// The held ball is dropped without being launched. The size-change effect plays only when the
// shield was not already at size 2. gunCount is set back to 1 after RemoveGun.
void CPlayerShipAI::Reset(CSprite* ship) {
    heldBall = nullptr;
    lastX = -1.0f;
    SetPartOffsetY(PartOf(ship, kShield), 0.0f);
    catcher = 0;
    if (shieldSize != 2) {
        StartEffect("Paddel Size Change", FirstPlayerControls());
        shieldSize = 2;
    }
    RemoveGun(ship);
    gunCount = 1;
    bank = 0.5f;
}

// The offset is either the fixed launch position (20, -23) from the shield centre or where the
// ball touched. Steer keeps the ball at that offset on later updates.
void CPlayerShipAI::Hold(CSprite* ship, CSprite* ball, bool atLaunchOffset) {
    heldBall = ball;
    ball->velocity = CVector2D();
    if (CBallAI* ai = CBallAI::Of(ball)) {
        ai->HoldSpin();
    }
    const CVector2D centre = GetShieldCentre(ship);
    const CVector2D offset = atLaunchOffset ? CVector2D(20.0f, -23.0f) : ball->position - centre;
    heldOffsetX = offset.x;
    heldOffsetY = offset.y;
    ball->SetPosition(centre + offset);
    // Lifted until it clears the ship; the bound keeps a ball that always overlaps from looping.
    for (int lift = 0; lift < kMaxHoldLift && ball->Overlaps(ship); ++lift) {
        // The offset and the position move together, so Steer keeps the lifted height.
        heldOffsetY -= 1.0f;
        ball->SetPosition(ball->position + CVector2D(0.0f, -1.0f));
    }
}

bool CPlayerShipAI::CatchBall(CSprite* ship, CSprite* ball) {
    // Refuses while shoot is held now or was held in the previous update. Otherwise Steer would
    // launch the ball as soon as it is caught.
    if (catcher == 0 || heldBall != nullptr || IsShootDown() || shootWasDown) {
        return false;
    }
    const CBallAI* ai = CBallAI::Of(ball);
    // The ball must have bounced since its last launch and must not be released.
    if (ai == nullptr || ai->bouncedSinceLaunch == 0 || ai->released != 0) {
        return false;
    }
    Hold(ship, ball, false);
    if (catchVoice != nullptr) {
        (void)catchVoice->Stop();
    }
    (void)PlaySoundByName("Electric/Catch.wav");
    StartEffect("Catch Ball", controls);
    return true;
}

// Launches like Steer does, but without the force-feedback effect.
void CPlayerShipAI::ReleaseBall(CSprite* ship) {
    if (heldBall == nullptr) {
        return;
    }
    if (CBallAI* ai = CBallAI::Of(heldBall)) {
        ai->bouncedSinceLaunch = 0;
    }
    CBallAI::Launch(heldBall, ship);
    heldBall = nullptr;
}

// Alternates guns through nextShotLeft. The chosen recoil part is kicked to 3.5, and the shot
// starts 8 above the ship at the muzzle's x. With no playfield, the shot list passed to AddToList
// is null.
bool CPlayerShipAI::Fire(CSprite* ship) {
    if (gun == kNoGun) {
        return false;
    }
    const bool left = nextShotLeft != 0;
    CSpritePart* recoil = PartOf(ship, left ? kLeftRecoil : kRightRecoil);
    recoil->exactOffsetY = 3.5f;
    recoil->offset.y = 3;
    const bool big = gun == kBigGun;
    (void)PlaySoundByName(big ? "Fire Big Gun.wav" : "Fire Gun.wav");
    StartEffect(
        big ? (left ? "Fire Left Missile" : "Fire Right Missile") : (left ? "Fire Left Laser" : "Fire Right Laser"),
        controls);
    auto shot = std::make_unique<CSprite>();
    shot->SetPosition(ship->position + CVector2D(left ? -kGunOffset : kGunOffset, -8.0f));
    (void)shot->SetSequence(Sequence(big ? "Player Parts/Big Gun/Big Shot" : "Player Parts/Gun/Player Shot"));
    shot->velocity = CVector2D(0.0f, kShotSpeed);
    shot->damping = 1.0f;
    (void)shot->AddAI(std::make_unique<CRemoveWhenOffTopAI>(shot.get(), big));
    CPlayfield* field = GetPlayfield();
    (void)CSprite::AddToList(std::move(shot), field != nullptr ? &field->shots : nullptr, kShotLifetime);
    nextShotLeft = left ? 0 : 1;
    return true;
}

// gunCount is not touched here; the callers set it.
void CPlayerShipAI::RemoveGun(CSprite* ship) {
    for (int i : {kLeftRecoil, kRightRecoil, kGuns}) {
        SetPartVisible(ship, i, false);
    }
    gun = kNoGun;
}

// Picking up the gun already fitted stacks it, for example laser then laser gives gunCount 2. It
// returns before any part changes, but the sound has already played. A different kind removes the
// old gun first, so big after two lasers gives gun kBigGun with count 1.
void CPlayerShipAI::SetGun(CSprite* ship, int32_t kind, bool withSound) {
    if (withSound && kind == kLaserGun) {
        (void)PlaySoundByName("Power Ups/Gun Deploy.wav");
    } else if (withSound && kind == kBigGun) {
        (void)PlaySoundByName("Power Ups/Big Gun.wav");
    }
    if (kind == gun) {
        gunCount += 1;
        return;
    }
    if (gun != kNoGun) {
        RemoveGun(ship);
        gunCount = 1;
    }
    if (kind == kNoGun) {
        return;
    }
    gun = kind;
    gunCount = 1;
    nextShotLeft = 0;
    const bool big = kind == kBigGun;
    // The three names line up with kLeftRecoil, kRightRecoil and kGuns, which are consecutive in
    // the Part enum, so kLeftRecoil + i reaches each one.
    const char* names[3] = {big ? "TX Big Guns Recoil Left" : "TX Small Guns Recoil Left",
                            big ? "TX Big Guns Recoil Right" : "TX Small Guns Recoil Right",
                            big ? "TX Big Guns" : "TX Small Guns"};
    for (int i = 0; i < 3; ++i) {
        PartOf(ship, kLeftRecoil + i)->sequencePosition.SetSequence(Sequence(names[i]));
        SetPartVisible(ship, kLeftRecoil + i, true);
    }
}

bool CPlayerShipAI::EnableCatcher() {
    const bool wasOn = catcher != 0;
    catcher = 1;
    return wasOn;
}

// Size stays within 0..4, and the snap sound plays even at the limit.
void CPlayerShipAI::GrowShield(CSprite*) {
    if (shieldSize < kShieldSizes - 1) {
        shieldSize += 1;
    }
    (void)PlaySoundByName("Snap On Larger Shiled.wav");
}

void CPlayerShipAI::ShrinkShield(CSprite*) {
    if (shieldSize > 0) {
        shieldSize -= 1;
    }
    (void)PlaySoundByName("Snap On Smaller Shiled.wav");
}

// Raises the shield's y offset by 1.5 for a small ball and 3.5 otherwise, capped at 10.
// UpdateEffects lowers it by 1/6 per update, so a full 10 settles in 60 updates.
void CPlayerShipAI::KnockShield(CSprite* ship, CSprite* ball) {
    const CBallAI* ai = CBallAI::Of(ball);
    CSpritePart* shield = PartOf(ship, kShield);
    SetPartOffsetY(shield, std::min(shield->exactOffsetY + (ai != nullptr && ai->small != 0 ? 1.5f : 3.5f), 10.0f));
}
