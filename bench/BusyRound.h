// The busy round of the playfield benchmarks, put into a playfield that is already the current one:
// 285 bricks under a floor of 15 obstacles, 8 moving balls and 500 effect sprites that stay. One
// brick that must go sits out of the balls' reach above the playfield, so the round never ends and
// the balls keep their speed; the load is the same frame after frame.
#pragma once

#include <cmath>
#include <memory>

#include "engine/graphics/Sequence.h"
#include "game/BallAI.h"
#include "game/BrickAI.h"
#include "game/BrickInfo.h"
#include "game/CompositeSprite.h"
#include "game/Playfield.h"

namespace bench {

constexpr int kBusyColumns = 15;
constexpr int kBusyRows = 20;
constexpr int kBusyBalls = 8;
constexpr int kBusyEffects = 500;

inline void FillBusyRound(CPlayfield* field) {
    // Bricks that never go, so the round stays the same: obstacles and steel above, obstacles below.
    for (int row = 0; row < kBusyRows; ++row) {
        for (int column = 0; column < kBusyColumns; ++column) {
            const bool floor = row == kBusyRows - 1;
            const char* type = !floor && (row + column) % 3 == 0 ? "Bricks/Indestructible" : "Bricks/Obstacle";
            auto* brick = field->bricks.Append(std::make_unique<CCompositeSprite>());
            brick->SetPosition(
                CVector2D(30.0f + 32.0f * static_cast<float>(column), floor ? 470.0f : 20.0f + 18.0f * row));
            (void)brick->AddAI(
                std::make_unique<CBrickAI>(brick, GetBrickInfoList().GetItemByName(type), nullptr, column, row));
        }
    }
    for (int i = 0; i < kBusyBalls; ++i) {
        const float angle = 0.4f + 0.7f * static_cast<float>(i);
        (void)field->balls.Append(CBallAI::CreateBall(CVector2D(60.0f + 50.0f * static_cast<float>(i), 420.0f), 0, 0,
                                                      CVector2D(std::cos(angle) * 5.4f, std::sin(angle) * 5.4f), false,
                                                      false, false));
    }
    // The round lasts while a brick that must go is left: one the balls never reach.
    auto* keeper = field->bricks.Append(std::make_unique<CCompositeSprite>());
    keeper->SetPosition(CVector2D(250.0f, -200.0f));
    (void)keeper->AddAI(std::make_unique<CBrickAI>(keeper, GetBrickInfoList().GetItemByName("Bricks/Normal"), nullptr,
                                                   kBusyColumns, kBusyRows));
    // Without a rate the effects do not animate away, so the count is the same frame after frame.
    CSequence* spark = GetSequenceList().GetSequenceByName("Sparks/Spark");
    for (int i = 0; i < kBusyEffects; ++i) {
        (void)SpawnAnimatedEffectSprite(
            spark, CVector2D(20.0f + static_cast<float>(i % 48) * 10.0f, 440.0f + static_cast<float>(i / 48)), nullptr,
            nullptr, 0.0f);
    }
}

// The balls' mean speed in pixels a frame: the busy round's balls move.
inline float MeanBallSpeed(CPlayfield* field) {
    float sum = 0.0f;
    int count = 0;
    for (CSprite* ball = field->balls.GetHead(); ball != nullptr; ball = ball->GetNext()) {
        sum += ball->velocity.Length();
        ++count;
    }
    return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

}  // namespace bench
