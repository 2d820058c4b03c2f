// The brick layer's travel, placement and drawing.
#include "game/BrickLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/blit/BlitType.h"
#include "engine/blit/TransparentMaskBlit.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/Sequence.h"
#include "engine/sound/SoundList.h"
#include "game/BrickAI.h"
#include "game/BrickInfo.h"
#include "game/BrickLayout.h"
#include "game/Playfield.h"
#include "game/Sprite.h"

namespace {

// Where the search for the first brick starts. Later searches start from the carriage.
constexpr float kFirstSearchX = 256.0f;
constexpr float kFirstSearchY = 400.0f;
// The horizontal step limit grows with speed: at speed 1 it is 3.33 units per update, and at speed
// 11 it is about 36.7. The vertical step stays at 2.5.
constexpr float kStepXPerSpeed = 3.3333333f;
constexpr float kMaxStepY = 2.5f;
// Compared with the squared distance, so arrival means the carriage is within about 0.1 units.
constexpr float kArrived = 0.010000001f;
constexpr float kGearsX = 320.0f;

CSequence* LayerSequence(const char* name) {
    CSequenceResourceList& sequences = GetSequenceList();
    return sequences.GetSequence(sequences.FindOrFail(name, -1));
}

CSpriteList* Bricks() {
    CPlayfield* field = GetPlayfield();
    return field != nullptr ? &field->bricks : nullptr;
}

// Placed one by one: every brick but the obstacles and the trapped balls, which come with the rest.
bool IsPlacedAlone(CSprite* brick) {
    const CBrickAI* ai = CBrickAI::Of(brick);
    const int32_t type = ai != nullptr ? ai->GetBrickType() : kBrickObstacle;
    return type != kBrickObstacle && type != kBrickTrappedBall;
}

}  // namespace

CBrickLayer::CBrickLayer()
    : leftGears(LayerSequence("Brick Layer/Left Gears")),
      rightGears(LayerSequence("Brick Layer/Right Gears")),
      bar(LayerSequence("Brick Layer/Bar")),
      carriage(LayerSequence("Brick Layer/Carriage")) {
    // The carriage animation advances by speed * placementRate per update. For example, 10 frames
    // at 30 fps gives 30 / (10 * 60) = 0.05, so 20 updates at speed 1 take it from 0 to 1.
    const int frames = carriage != nullptr ? carriage->GetFrameCount() : 0;
    // A carriage without frames sets its bricks down at once.
    placementRate = frames > 0 ? carriage->GetFramesPerSecond() / (static_cast<float>(frames) * 60.0f) : 1.0f;
    // A rate of zero, a negative rate or NaN from the sequence falls back to 1, which places a
    // brick in one update.
    if (!std::isfinite(placementRate) || placementRate <= 0.0f) {
        placementRate = 1.0f;
    }
}

void CBrickLayer::Start(CBrickLayout* newLayout) {
    layout = newLayout;
    if (layout != nullptr) {
        // Builds every brick inactive except floating obstacles. The layer then turns the bricks
        // on one by one as it places them.
        layout->BuildRound(true);
    }
    carriageX = kHomeX;
    carriageY = kHomeY;
    stepX = 0.0f;
    stepY = 0.0f;
    speed = 1.0f;
    placed = 0;
    targetBrick = nullptr;
    PickNextBrick();
}

void CBrickLayer::PickNextBrick() {
    const float searchX = placed == 0 ? kFirstSearchX : carriageX;
    const float searchY = placed == 0 ? kFirstSearchY : carriageY;
    CSprite* best = nullptr;
    float bestDistance = 0.0f;
    if (CSpriteList* bricks = Bricks()) {
        for (CSprite* brick = bricks->GetHead(); brick != nullptr; brick = brick->GetNext()) {
            // Bricks that are already active are skipped, so each brick is placed only once.
            if ((brick->flags & CSprite::kActive) != 0 || !IsPlacedAlone(brick)) {
                continue;
            }
            const float dx = brick->position.x - searchX;
            // The vertical gap is scaled by 1.7777778, so height counts more. A brick 10 units
            // above the search point scores 316, and one 10 units to the side scores 100.
            const float dy = CBrickAI::kEllipseFactor * (brick->position.y - searchY);
            const float distance = dx * dx + dy * dy;
            if (best == nullptr || distance < bestDistance) {
                best = brick;
                bestDistance = distance;
            }
        }
    }
    state = kTravelling;
    if (best != nullptr) {
        targetBrick = best;
        targetX = best->position.x;
        targetY = best->position.y;
        return;
    }
    // No unplaced brick is left, so the carriage heads home at speed 2. A null target tells
    // UpdateTravel to start play when it arrives.
    speed = 2.0f;
    layout = nullptr;
    targetBrick = nullptr;
    targetX = kHomeX;
    targetY = kHomeY;
}

void CBrickLayer::Update() {
    if (state == kIdle) {
        return;
    }
    // After 2 placements the speed grows by 0.05 per update until it reaches 7. From 20 placements
    // it also grows by 0.01 per update until it reaches 11.
    if (placed >= 2 && speed < 7.0f) {
        speed += 0.05f;
    }
    if (placed >= 20 && speed < 11.0f) {
        speed += 0.01f;
    }
    if (state == kTravelling) {
        UpdateTravel();
    } else {
        UpdatePlacing();
    }
}

void CBrickLayer::UpdateTravel() {
    // While travelling, the carriage animation runs back toward 0.
    if (carriagePosition > 0.0f) {
        carriagePosition = std::max(0.0f, carriagePosition - speed * placementRate);
    }
    const float dx = targetX - carriageX;
    const float dy = targetY - carriageY;
    const float limit = kStepXPerSpeed * speed;
    // dx and dy are measured before the step, so when a long move closes the gap, arrival is
    // noticed on the next update, when the gap is 0.
    stepX = std::clamp(dx, -limit, limit);
    stepY = std::clamp(dy, -kMaxStepY, kMaxStepY);
    carriageX += stepX;
    carriageY += stepY;
    if (dx * dx + dy * dy >= kArrived) {
        return;
    }
    // A null target means the carriage has reached home after the last brick.
    if (targetBrick == nullptr) {
        ActivateAllBricks();
        state = kIdle;
        if (CPlayfield* field = GetPlayfield()) {
            field->BeginRoundPlay();
        }
        return;
    }
    state = kPlacing;
    carriagePosition = 0.0f;
}

void CBrickLayer::UpdatePlacing() {
    // Placing is done when the position reaches 1. With a rate of 0.05 this takes 20 updates at
    // speed 1 and 10 at speed 2.
    carriagePosition += speed * placementRate;
    if (carriagePosition < 1.0f) {
        return;
    }
    carriagePosition = 1.0f;
    (void)CSoundList::PlaySound("Brick Placed.WAV");
    if (targetBrick != nullptr) {
        targetBrick->SetActive(true);
        targetBrick = nullptr;
    }
    // The placed count feeds the speed ramp in Update and moves later searches to start from the
    // carriage.
    ++placed;
    PickNextBrick();
}

void CBrickLayer::ActivateAllBricks() {
    if (CSpriteList* bricks = Bricks()) {
        for (CSprite* brick = bricks->GetHead(); brick != nullptr; brick = brick->GetNext()) {
            if ((brick->flags & CSprite::kActive) == 0) {
                brick->SetActive(true);
            }
        }
    }
}

// Unlike Abandon, this turns on every brick and starts play.
void CBrickLayer::Skip() {
    if (state == kIdle) {
        return;
    }
    layout = nullptr;
    targetBrick = nullptr;
    ActivateAllBricks();
    state = kIdle;
    if (CPlayfield* field = GetPlayfield()) {
        field->BeginRoundPlay();
    }
}

// Leaves the bricks as they are and does not start play.
void CBrickLayer::Abandon() {
    layout = nullptr;
    targetBrick = nullptr;
    state = kIdle;
}

void CBrickLayer::Draw(CFrameInterface* frame) {
    if (state == kIdle || frame == nullptr) {
        return;
    }
    CBlitType* mask = GetBlitTypes().transparentMask;
    const float fps = leftGears != nullptr ? leftGears->GetFramesPerSecond() : 0.0f;
    // Gears whose sequence has no rate stand still.
    const float p = fps > 0.0f ? 1.0f - std::fmod(carriageY, fps) / fps : 0.0f;
    const int y = static_cast<int>(std::lrint(carriageY));
    const auto draw = [&](CSequence* sequence, float position, int x) {
        CFrame* picture = sequence != nullptr ? sequence->GetFrameAtPosition(position) : nullptr;
        if (picture != nullptr) {
            (void)frame->BlitAt(picture, x, y, mask);
        }
    };
    // Every part is drawn at the rounded carriage y. The gears and bar stay at x 320, and only the
    // carriage uses its own x.
    draw(leftGears, p, static_cast<int>(kGearsX));
    draw(rightGears, p, static_cast<int>(kGearsX));
    draw(bar, barPosition, static_cast<int>(kGearsX));
    draw(carriage, carriagePosition, static_cast<int>(std::lrint(carriageX)));
}
