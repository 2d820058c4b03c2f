// The ship's effects: shield spring, banking, thrusters, electric arcs and the ambient
// force-feedback effects.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/graphics/Color.h"
#include "engine/graphics/Sequence.h"
#include "engine/input/ForceFeedback.h"
#include "engine/input/PlayerControls.h"
#include "engine/sound/SoundVoice.h"
#include "game/CompositeSprite.h"
#include "game/GameInterface.h"
#include "game/ParticleGeneratorInfo.h"
#include "game/PlayerShipAI.h"
#include "game/Playfield.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

CSpritePart* PartOf(CSprite* ship, int i) { return static_cast<CCompositeSprite*>(ship)->GetPart(i); }

// A single colour object, built on the first call and shared by every arc.
const CColor& ElectricColour() {
    static const CColor colour(140, 140, 255, 255);
    return colour;
}

// Plays only when silent, so the looped hum is not restarted on every draw.
void PlayIfSilent(CSoundVoice* voice) {
    if (voice != nullptr && !voice->IsPlaying()) {
        (void)voice->Play(0);
    }
}

void Stop(CSoundVoice* voice) {
    if (voice != nullptr) {
        (void)voice->Stop();
    }
}

}  // namespace

// With controls absent, only the hull's bank frame moves. idlePhase grows by 1/240 per update, and
// the sine maps it to 0..1, one full swing every 240 updates.
void CPlayerShipAI::UpdateEffects(CSprite* ship) {
    CSpritePart* hull = PartOf(ship, kHull);
    if (controls == nullptr) {
        idlePhase += 1.0f / 240.0f;
        hull->sequencePosition.SetPosition((std::sin(idlePhase * 2.0f * kPi) + 1.0f) / 2.0f);
        return;
    }
    CSpritePart* shield = PartOf(ship, kShield);
    // The sideways lag shrinks by 0.6 each update, for example -10, -6, -3.6.
    shield->exactOffsetX *= 0.6f;
    shield->offset.x = static_cast<int32_t>(shield->exactOffsetX);
    if (shield->exactOffsetY > 0.0f) {
        shield->exactOffsetY = std::max(shield->exactOffsetY - 1.0f / 6.0f, 0.0f);
    }
    shield->offset.y = static_cast<int32_t>(shield->exactOffsetY);
    // Eases bank toward 0.5 without passing it, so a full bank of 1 returns in 60 updates.
    bank = bank > 0.5f ? std::max(bank - 0.008333334f, 0.5f) : std::min(bank + 0.008333334f, 0.5f);
    // On the first update tx is 0, so no thrust sparks spread.
    if (!effectsLastXSet) {
        effectsLastX = ship->position.x;
        effectsLastXSet = true;
    }
    const float tx = ship->position.x - effectsLastX;
    effectsLastX = ship->position.x;
    UpdateThrusters(ship, tx);
    hull->sequencePosition.SetPosition(1.0f - bank);
    // The sequence is set from shieldSize on every update, so a size change from GrowShield or
    // ShrinkShield shows on the next update.
    shield->sequencePosition.SetSequence(GetSequenceList().GetSequenceByName(kShieldSequences[shieldSize]));
    shield->sequencePosition.AdvanceLooped();
}

void CPlayerShipAI::UpdateThrusters(CSprite* ship, float tx) {
    CPlayfield* field = GetPlayfield();
    for (int i : {kLeftThruster, kRightThruster}) {
        CSpritePart* thruster = PartOf(ship, i);
        if ((thruster->flags & CSpritePart::kVisible) == 0) {
            continue;
        }
        // A thruster hides when its animation reaches the end, but it still spawns sparks on that
        // update.
        if (thruster->sequencePosition.AdvanceClamped()) {
            thruster->flags &= ~CSpritePart::kVisible;
        }
        if (field == nullptr) {
            continue;
        }
        CParticleGeneratorInfo* generator = FindParticleGenerator("Ship Thruster");
        const CVector2D& at = ship->position;
        if (i == kLeftThruster) {
            // The left thruster only takes rightward motion. Its sparks shift by half the move and
            // use angle kPi.
            const float f = std::max(tx, 0.0f);
            field->SpawnSparks(CVector2D(at.x - 17.0f + f / 2.0f, at.y + 23.0f), f, 3.0f, kPi, generator,
                               &field->thrusterParticles);
            continue;
        }
        const float g = std::min(tx, 0.0f);
        // The right thruster's burst grows with the speed, for this burst only.
        const uint32_t count = generator != nullptr ? generator->particles : 0;
        if (generator != nullptr) {
            generator->particles =
                static_cast<uint32_t>(std::lrint((0.18f * std::fabs(g) + 1.0f) * static_cast<float>(count)));
        }
        field->SpawnSparks(CVector2D(at.x + 17.0f + g / 2.0f, at.y + 23.0f), std::fabs(g), 3.0f, 0.0f, generator,
                           &field->thrusterParticles);
        if (generator != nullptr) {
            generator->particles = count;
        }
    }
}

void CPlayerShipAI::OnDraw(CSprite* ship, CFrameInterface* frame) {
    const CVector2D centre = GetShieldCentre(ship);
    const float halfWidth = kElectrodeHalfWidths[shieldSize];
    // The electrodes sit 16 above the shield centre, at the half-width for the current size.
    const CVector2D electrodes[2] = {centre + CVector2D(-halfWidth, -16.0f), centre + CVector2D(halfWidth, -16.0f)};
    if (catcher == 0) {
        Stop(catchVoice.get());
        Stop(holdVoice.get());
    } else {
        bool near = false;
        CPlayfield* field = GetPlayfield();
        for (CSprite* ball = field != nullptr ? field->balls.GetHead() : nullptr; ball != nullptr;
             ball = ball->GetNext()) {
            // 8100 is 90 squared, so every ball within 90 of the ship gets arcs from both
            // electrodes, and the hold hum plays instead of the catch hum.
            if (ball->DistanceSquared(*ship) < 8100.0f) {
                near = true;
                DrawElectricity(frame, electrodes[0], ball->position, ElectricColour(), 2);
                DrawElectricity(frame, electrodes[1], ball->position, ElectricColour(), 2);
            }
        }
        if (near) {
            Stop(catchVoice.get());
            PlayIfSilent(holdVoice.get());
        } else {
            PlayIfSilent(catchVoice.get());
            Stop(holdVoice.get());
            // With no ball near, a single thick arc joins the two electrodes.
            DrawElectricity(frame, electrodes[0], electrodes[1], ElectricColour(), 4);
        }
    }
    // The thin arcs from the hull to each electrode are drawn whether or not the catcher is on.
    for (int k : {-1, 1}) {
        const CVector2D hullPoint(ship->position.x + 12.0f * static_cast<float>(k), ship->position.y - 10.0f);
        DrawElectricity(frame, hullPoint, electrodes[k < 0 ? 0 : 1], ElectricColour(), 1);
    }
}

void SetAmbientForceEffects(uint32_t mask) {
    static constexpr const char* kNames[4] = {"Playfield", "Ship Running", "Ambiant Catch", "Holding Ball With Catch"};
    // Remembers the last mask, so only changed bits start or stop an effect, and repeating a mask
    // does nothing. Bit i drives kNames[i]; bits above 3 are ignored.
    static uint32_t previous = 0;
    CGameInterface* game = GetGameInterface();
    const CPlayerControls* controls = game != nullptr ? game->GetPlayerControls(PlayerIndex::First) : nullptr;
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t bit = 1u << i;
        if ((mask & bit) != 0 && (previous & bit) == 0) {
            (void)GetForceFeedback().StartEffect(kNames[i], controls, CForceFeedback::kPlayerDevice);
        } else if ((mask & bit) == 0 && (previous & bit) != 0) {
            (void)GetForceFeedback().StopEffect(kNames[i], controls, CForceFeedback::kPlayerDevice);
        }
    }
    previous = mask;
}
