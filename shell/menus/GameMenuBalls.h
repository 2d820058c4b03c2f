// The main menu's toy: balls in the left part of the menu picture that bounce between its walls,
// pushed about by the pointer resting on a wall, until they all rest in the target zone.
#pragma once

#include <array>
#include <cstdint>

#include "game/Poly2D.h"
#include "game/Vector2D.h"

class CFrameInterface;
class CSequence;

struct MenuBall {
    CVector2D position;
    CVector2D velocity;  // pixels per second
    float phase = 0.0f;  // the animation position, 0 up to but excluding 1
};

struct MenuBallToy {
    static constexpr uint32_t kMaxBalls = 300;
    static constexpr uint32_t kFirstCount = 8;
    static constexpr float kCompletionSeconds = 5.0f;
    static constexpr float kPointerReach = 20.0f;
    static constexpr float kPush = 5.0f;

    uint32_t count = kFirstCount;
    std::array<MenuBall, kMaxBalls> balls{};
    // Runs for five seconds after each completion, pushing the balls out of the zone.
    float completionTimer = 0.0f;
    bool highlight = false;
    CVector2D highlightStart;
    CVector2D highlightEnd;
    // What the last update did: the push added to every ball's velocity, and the bounces.
    CVector2D push;
    uint32_t bounces = 0;
    CPoly2D outline;
    CPoly2D innerBlock;
    CPoly2D ballShape;
    CVector2D outlinePosition;
    CSequence* sequence = nullptr;  // "Menu Ball"

    // Where the balls must come to rest, tested on the position truncated to whole pixels.
    static bool IsInTargetZone(const CVector2D& position);

    // The walls, and the balls' shape from the "Menu Ball" sequence.
    void BuildOutlines();
    // The first eight balls, scattered in the left part with random speeds and directions.
    void Reset();
    // One step of the balls: the pointer resting on a wall pushes them, and all of them at rest in
    // the target zone complete the toy, which then pushes them out and grows their count.
    void Update(float seconds);
    void Draw(CFrameInterface* surface) const;
};

MenuBallToy& GetMenuBallToy();

// The animation's advance per update: the sequence's rate times the step over its frame count;
// 0 for a sequence without frames or a step that gives no finite advance.
float MenuBallPhaseStep(float framesPerSecond, float seconds, int frameCount);
// The position plus the step, wrapped into 0 up to but excluding 1; 0 when it is not finite.
float AdvanceMenuBallPhase(float phase, float step);
