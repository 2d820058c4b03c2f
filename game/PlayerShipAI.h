// CPlayerShipAI: the behaviour of the player's ship: steering by mouse or joystick, the shield and
// its five sizes, guns and shots, holding, catching and launching balls, thrusters, electric arcs,
// and the ambient force-feedback effects.
#pragma once

#include <cstdint>
#include <memory>

#include "game/SpriteAI.h"
#include "game/Vector2D.h"

class CCompositeSprite;
class CPlayerControls;
class CSoundVoice;
class CSprite;

class CPlayerShipAI : public CSpriteAI {
public:
    enum Part : int { kHull = 0, kShield, kLeftThruster, kRightThruster, kLeftRecoil, kRightRecoil, kGuns, kPartCount };
    enum Gun : int32_t { kNoGun = 0, kLaserGun = 1, kBigGun = 2 };

    static constexpr int kShieldSizes = 5;
    static constexpr float kElectrodeHalfWidths[kShieldSizes] = {13.0f, 20.0f, 16.0f, 21.0f, 33.0f};
    static const char* const kShieldSequences[kShieldSizes];

    // Without controls the ship only banks to and fro (a ship shown in a dialog).
    CPlayerShipAI(CCompositeSprite* sprite, CPlayerControls* controls, uint32_t shipStyle);
    ~CPlayerShipAI() override;

    // The ship behaviour of a sprite, or null.
    static CPlayerShipAI* Of(CSprite* sprite);

    void Update(CSprite* sprite, int ignored) override;
    void OnDraw(CSprite* sprite, CFrameInterface* frame) override;

    void Reset(CSprite* ship);
    void Hold(CSprite* ship, CSprite* ball, bool atLaunchOffset);
    bool CatchBall(CSprite* ship, CSprite* ball);
    void ReleaseBall(CSprite* ship);
    bool Fire(CSprite* ship);
    void SetGun(CSprite* ship, int32_t kind, bool withSound);
    bool HasGun() const { return gun != kNoGun; }
    // Answers whether it was already on.
    bool EnableCatcher();
    void GrowShield(CSprite* ship);
    void ShrinkShield(CSprite* ship);
    void KnockShield(CSprite* ship, CSprite* ball);
    CVector2D GetShieldCentre(CSprite* ship) const;
    // The mouse or joystick position as a steering value in [0, 1].
    float GetSteering() const;

    CPlayerControls* controls;
    float lastX = -1.0f;
    int32_t shieldSize = 2;
    float bank = 0.5f;
    uint8_t reverseControls = 0;
    uint8_t catcher = 0;
    CSprite* heldBall = nullptr;
    float heldOffsetX = 0.0f;
    float heldOffsetY = 0.0f;
    int32_t gun = kNoGun;
    int32_t gunCount = 0;
    uint8_t nextShotLeft = 0;
    std::unique_ptr<CSoundVoice> catchVoice;
    std::unique_ptr<CSoundVoice> holdVoice;

private:
    void RemoveGun(CSprite* ship);
    void Steer(CSprite* ship);
    void UpdateEffects(CSprite* ship);
    void UpdateThrusters(CSprite* ship, float tx);
    void UpdateAmbientFlags(CSprite* ship);
    bool IsShootDown() const;

    float idlePhase = 0.0f;
    float effectsLastX = 0.0f;
    bool effectsLastXSet = false;
    bool shootWasDown = false;  // in the update before the last
    bool shootSeen = false;     // in the last update
};

// Starts and stops the four ambient effects on player 1's device as their bits change.
void SetAmbientForceEffects(uint32_t mask);
