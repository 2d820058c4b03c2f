// The main menu's toy: the walls, the reset, the moves and the drawing of the balls.
#include "shell/menus/GameMenuBalls.h"

#include <algorithm>
#include <cmath>

#include "engine/blit/BlitType.h"
#include "engine/blit/TransparentMaskBlit.h"
#include "engine/core/Random.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/Sequence.h"
#include "engine/input/Mouse.h"
#include "engine/sound/SoundList.h"
#include "game/CollisionMove.h"

namespace {

// Listed so that the edge normals face the balls.
constexpr CVector2D kOutline[] = {{49, 414},  {130, 414}, {130, 260}, {197, 260}, {197, 414}, {275, 414},
                                  {275, 275}, {213, 232}, {275, 190}, {275, 100}, {214, 51},  {49, 51}};
// A rectangle inside the outline, a second wall the balls bounce off.
constexpr CVector2D kInnerBlock[] = {{130, 197}, {130, 107}, {196, 107}, {196, 197}};
// Twelve points spaced by the step, set on a circle in BuildOutlines.
constexpr int kBallShapePoints = 12;
constexpr float kBallShapeStep = 0.5235988f;
// The push while the completion timer runs: up and to the left, out of the zone.
constexpr float kCompletionPushAngle = -3.9269909f;
constexpr float kMaxTurn = 0.2617994f;
constexpr float kTwoPi = 6.2831855f;
// Beyond this a position is not drawn (nor truncated to an integer it would not fit).
constexpr float kFarAway = 1e6f;

// How a bounce answers: a plain reflection normally, damped while the pointer pushes.
struct BounceResponse {
    // restitution scales the returned normal speed, and friction cuts the speed along the wall.
    // stopSpeed zeroes a slower remaining speed, and bounceMinimum drops a reflection no larger
    // than it.
    float restitution;
    float friction;
    float stopSpeed;
    float bounceMinimum;
};
// Plain is a mirror reflection; damped keeps 0.9 of each part and can stop a ball outright.
constexpr BounceResponse kPlainBounce{1.0f, 0.0f, 0.0f, 0.0f};
constexpr BounceResponse kDampedBounce{0.9f, 0.1f, 1.0f, 1.0f};

MenuBallToy g_toy;

void Build(CPoly2D& polygon, const CVector2D* points, size_t count) {
    polygon.Empty();
    for (size_t i = 0; i < count; ++i) {
        polygon.InsertPoint(points[i].x, points[i].y, -1);
    }
    polygon.Close();
}

CVector2D Turned(const CVector2D& v, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Only a velocity heading into the wall (a negative dot product with the normal) changes. The
// normal part is removed, the rest loses friction and may be stopped, then the normal part comes
// back reversed and scaled. With normal (0,1) and velocity (3,-4), plain gives (3,4) and damped
// gives (2.7,3.6).
void Bounce(CVector2D& velocity, const CVector2D& normal, const BounceResponse& response) {
    const float d = normal.Dot(velocity);
    if (d >= 0.0f) {
        return;
    }
    velocity = velocity - normal * d;
    velocity = velocity * (1.0f - response.friction);
    if (velocity.Length() < response.stopSpeed) {
        velocity = CVector2D();
    }
    if (std::fabs(response.restitution * d) > response.bounceMinimum) {
        velocity = velocity - normal * (response.restitution * d);
    }
}

// One ball's sweep from its position to where its velocity takes it, against both walls.
void MoveBall(MenuBallToy& toy, MenuBall& ball, float seconds, const BounceResponse& response) {
    const CVector2D target = ball.position + ball.velocity * seconds;
    CCollisionMove move(ball.position, target, 0, 0);
    CCollisionHit hit;
    CVector2D end = target;
    // Both walls are tested from the same start. A hit on the inner block overrides the outline's
    // end point, and each hit plays the sound and bounces the velocity.
    for (const CPoly2D* wall : {&toy.outline, &toy.innerBlock}) {
        if (!toy.ballShape.CollideMoving(ball.position, *wall, toy.outlinePosition, move, hit)) {
            continue;
        }
        (void)CSoundList::PlaySound("UI/Menu Ball Bounce.wav");
        ++toy.bounces;
        end = ball.position + hit.displacement;
        Bounce(ball.velocity, hit.normal, response);
        CRandom& random = ShellRandom();
        // On a draw of 2, the velocity is also turned by a random angle within kMaxTurn either
        // way.
        if (random.Int(7) == 2) {
            ball.velocity = Turned(ball.velocity, random.Float(-kMaxTurn, kMaxTurn));
        }
    }
    ball.position = end;
}

}  // namespace

bool MenuBallToy::IsInTargetZone(const CVector2D& position) {
    // On the whole pixels: for these positive bounds the same as truncating first, and false for a
    // position no integer holds.
    return position.x >= 198.0f && position.x < 274.0f && position.y >= 266.0f && position.y < 411.0f;
}

MenuBallToy& GetMenuBallToy() { return g_toy; }

// For example, 20 frames a second, a 0.05-second step and 10 frames give 0.1 of the animation per
// update.
float MenuBallPhaseStep(float framesPerSecond, float seconds, int frameCount) {
    if (frameCount <= 0) {
        return 0.0f;
    }
    const float step = framesPerSecond * seconds / static_cast<float>(frameCount);
    return std::isfinite(step) ? step : 0.0f;
}

float AdvanceMenuBallPhase(float phase, float step) {
    float next = std::fmod(phase + step, 1.0f);
    if (!std::isfinite(next)) {
        return 0.0f;
    }
    // fmod keeps the sign of its first argument: 0.1 plus a step of -0.3 gives -0.2, which is
    // raised to 0.8.
    if (next < 0.0f) {
        next += 1.0f;
    }
    // A tiny negative value can round up to exactly 1 when raised, and is then wrapped to 0.
    return next < 1.0f ? next : 0.0f;
}

void MenuBallToy::BuildOutlines() {
    CSequenceResourceList& sequences = GetSequenceList();
    CSequence* ball = sequences.GetSequence(sequences.FindOrFail("Menu Ball", -1));
    sequence = ball;
    Build(outline, kOutline, std::size(kOutline));
    Build(innerBlock, kInnerBlock, std::size(kInnerBlock));
    // The collision shape is a twelve-point ring around the origin with a radius of half the first
    // frame's width; a sequence without frames gives a radius of 0.
    CFrame* first = ball->GetFrameCount() > 0 ? ball->GetFrame(0) : nullptr;
    const float radius = first != nullptr ? static_cast<float>(first->GetWidth()) / 2.0f : 0.0f;
    ballShape.Empty();
    for (int i = 0; i < kBallShapePoints; ++i) {
        const float angle = static_cast<float>(i) * kBallShapeStep;
        ballShape.InsertPoint(radius * std::cos(angle), radius * std::sin(angle), -1);
    }
    ballShape.Close();
    outlinePosition = CVector2D();
}

void MenuBallToy::Reset() {
    completionTimer = 0.0f;
    // All 300 balls are scattered, not only the first eight, so balls added by later growth start
    // from these places.
    count = kFirstCount;
    CRandom& random = ShellRandom();
    for (MenuBall& ball : balls) {
        ball.position.y = random.Float(60.0f, 406.0f);
        ball.position.x = random.Float(58.0f, 122.0f);
        const float speed = random.Float(150.0f, 190.0f);
        ball.velocity = Turned(CVector2D(speed, 0.0f), random.Float(0.0f, kTwoPi));
        ball.phase = random.Float(0.0f, 1.0f);
    }
}

void MenuBallToy::Update(float seconds) {
    const float phaseStep = sequence != nullptr
                                ? MenuBallPhaseStep(sequence->GetFramesPerSecond(), seconds, sequence->GetFrameCount())
                                : 0.0f;
    highlight = false;
    // highlight and bounces describe only this update, so they are cleared first.
    bounces = 0;
    bool allInZone = true;
    CVector2D force;
    const CPointF pointer = CMouse::Get().GetPointF();
    // A pointer within kPointerReach of an outline edge pushes each ball against that edge's
    // normal and marks the edge for drawing. Only the outline is searched, not the inner block.
    const int edge = outline.FindFirstEdgeHit(CVector2D(pointer.x, pointer.y), kPointerReach, nullptr);
    if (edge >= 0) {
        highlight = true;
        force = outline.GetEdge(static_cast<uint32_t>(edge)).normal * -kPush;
        highlightStart = outline.GetPoint(static_cast<uint32_t>(edge));
        highlightEnd = outline.GetPoint(static_cast<uint32_t>(edge) + 1);
    }
    // While the completion timer runs, its fixed push replaces the pointer's.
    if (completionTimer > 0.0f) {
        highlight = true;
        force = CVector2D(kPush * std::cos(kCompletionPushAngle), -kPush * std::sin(kCompletionPushAngle));
    }
    push = force;
    const BounceResponse& response = highlight ? kDampedBounce : kPlainBounce;
    for (uint32_t i = 0; i < count; ++i) {
        MenuBall& ball = balls[i];
        ball.phase = AdvanceMenuBallPhase(ball.phase, phaseStep);
        // The push is added once per update, whatever the update's length in seconds.
        ball.velocity += force;
        MoveBall(*this, ball, seconds, response);
        // A single ball outside the zone keeps the toy from completing.
        allInZone = allInZone && IsInTargetZone(ball.position);
    }
    // The timer counts down before the completion test, so the update that brings it to 0 can
    // complete the toy again if every ball is still in the zone.
    if (completionTimer > 0.0f) {
        completionTimer = std::max(0.0f, completionTimer - seconds);
    }
    if (allInZone && completionTimer == 0.0f) {
        completionTimer = kCompletionSeconds;
        (void)CSoundList::PlaySound("Completed Game.wav");
        // The count grows by half, rounded down, until that would pass 300: 8, 12, 18, 27, 40, 60,
        // 90, 135, 202, and then it stays at 202.
        const uint32_t grown = count * 3 / 2;
        if (grown <= kMaxBalls) {
            count = grown;
        }
    }
}

void MenuBallToy::Draw(CFrameInterface* surface) const {
    if (surface == nullptr || sequence == nullptr) {
        return;
    }
    // The sequence's own blit type is used when it has one, else the transparent mask.
    CBlitType* type = sequence->GetBlitType();
    if (type == nullptr) {
        type = GetBlitTypes().transparentMask;
    }
    if (sequence->GetFrameCount() > 0) {
        for (uint32_t i = 0; i < count; ++i) {
            const MenuBall& ball = balls[i];
            if (!(std::fabs(ball.position.x) < kFarAway && std::fabs(ball.position.y) < kFarAway)) {
                continue;
            }
            (void)surface->BlitAt(sequence->GetFrameAtPosition(ball.phase), static_cast<int>(ball.position.x),
                                  static_cast<int>(ball.position.y), type);
        }
    }
    if (highlight) {
        surface->DrawLineF(CPointF{highlightStart.x, highlightStart.y}, CPointF{highlightEnd.x, highlightEnd.y},
                           CColor(128, 128, 128, 255));
    }
}
