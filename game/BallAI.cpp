// Ball behaviour.
#include "game/BallAI.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/FastMath.h"
#include "engine/core/Random.h"
#include "engine/core/SystemHelpers.h"
#include "engine/graphics/Sequence.h"
#include "engine/input/ForceFeedback.h"
#include "engine/sound/SoundList.h"
#include "game/BrickAI.h"
#include "game/BrickInfo.h"
#include "game/CollisionMove.h"
#include "game/CompositeSprite.h"
#include "game/ParticleGeneratorInfo.h"
#include "game/PlayerShipAI.h"
#include "game/Playfield.h"
#include "game/Poly2D.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kDegree = kPi / 180.0f;
constexpr float kSteepenAngle = 0.13962634f;   // 8 degrees
constexpr float kSeekMinAngle = 0.034906585f;  // 2 degrees
constexpr float kSeekWidening = 0.48869221f;   // 28 degrees
// Length of the path ProbeForBrick follows ahead of the ball.
constexpr float kProbeLength = 640.0f;
// Steepen lets a ball above the low zone travel flat for this long before turning it.
constexpr uint32_t kFlatPatience = 2000;  // milliseconds

// The vertices lie on a circle of the given radius, starting at angle 0 and spaced evenly; 12
// sides put one every 30 degrees.
CPoly2D MakeRegularPolygon(int sides, float radius) {
    std::vector<CVector2D> points;
    for (int k = 0; k < sides; ++k) {
        const float angle = static_cast<float>(k) * kTwoPi / static_cast<float>(sides);
        points.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
    }
    CPoly2D polygon;
    polygon.SetPoints(points.data(), static_cast<uint32_t>(points.size()));
    polygon.Close();
    return polygon;
}

// Built once on first use and shared by every normal ball: 12 vertices on a 9-pixel radius.
const CPoly2D& NormalBallPolygon() {
    static const CPoly2D polygon = MakeRegularPolygon(12, 9.0f);
    return polygon;
}

// Built once and shared by every small ball: 8 vertices on a 3-pixel radius.
const CPoly2D& SmallBallPolygon() {
    static const CPoly2D polygon = MakeRegularPolygon(8, 3.0f);
    return polygon;
}

// A plain rotation by angle radians; because the screen's y axis points down, a positive angle
// turns clockwise on screen.
CVector2D Rotated(const CVector2D& v, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

CVector2D FromPolar(float angle, float length) { return {std::cos(angle) * length, std::sin(angle) * length}; }

// Keeps only the fractional part, so spin stays in [0, 1): 1.2 gives 0.2 and -0.1 gives 0.9.
float Wrap01(float value) { return value - std::floor(value); }

CRandom& Random() { return GameplayRandom(); }

CPlayfield* Field() { return GetPlayfield(); }

void Sparks(CSprite* ball, float distance, bool withSound, float direction, const char* generator) {
    SparksAtSprite(ball, distance, withSound, direction, FindParticleGenerator(generator));
}

// The ship is the head of the playfield's ship list; without a playfield there is none.
CSprite* ShipSprite() {
    CPlayfield* field = Field();
    return field != nullptr ? field->ship.GetHead() : nullptr;
}

CPlayerControls* ShipControls(CSprite* ship) {
    CPlayerShipAI* ai = ship != nullptr ? CPlayerShipAI::Of(ship) : nullptr;
    return ai != nullptr ? ai->controls : nullptr;
}

}  // namespace

int CBallAI::DifficultyIndex() {
    const CPlayfield* field = Field();
    const uint32_t difficulty = field != nullptr ? field->GetDifficulty() : 1;
    // A damaged statistics file can hold any number; it plays as Normal.
    return difficulty <= 3 ? static_cast<int>(difficulty) : 1;
}

// The looks are applied in the order fire, small, rail, so a small ball always shows "Small Ball":
// the fire look is overwritten and the rail look is skipped once small is 1. When both fire and
// rail are asked for, rail wins and fire is cleared.
CBallAI::CBallAI(CCompositeSprite* sprite, bool makeFire, bool makeRail, bool makeSmall)
    : speed(kSpeeds[DifficultyIndex()]) {
    sprite->damping = 1.0f;
    sprite->AddPart(GetSequenceList().GetSequenceByName("Ball"));
    if (makeFire) {
        fire = 1;
        rail = 0;
        if (small == 0) {
            ShowSequence(sprite, "Ball Fire");
        }
    }
    if (makeSmall) {
        small = 1;
        ShowSequence(sprite, "Small Ball");
    }
    if (makeRail) {
        fire = 0;
        rail = 1;
        if (small == 0) {
            ShowSequence(sprite, "Ball Rail");
        }
    }
}

// Only sets position, motion and the behaviour; the caller must append the returned sprite to a
// list such as the playfield's balls.
std::unique_ptr<CCompositeSprite> CBallAI::CreateBall(const CVector2D& position, int32_t drawnX, int32_t drawnY,
                                                      const CVector2D& velocity, bool makeFire, bool makeRail,
                                                      bool makeSmall) {
    auto ball = std::make_unique<CCompositeSprite>();
    ball->position = position;
    ball->drawnX = drawnX;
    ball->drawnY = drawnY;
    ball->velocity = velocity;
    (void)ball->AddAI(std::make_unique<CBallAI>(ball.get(), makeFire, makeRail, makeSmall));
    return ball;
}

CBallAI* CBallAI::Of(CSprite* sprite) { return sprite != nullptr ? dynamic_cast<CBallAI*>(sprite->GetAI()) : nullptr; }

// Replaces the sequence of part 0 and restarts it from its beginning; a sprite without parts is
// left unchanged.
void CBallAI::ShowSequence(CSprite* ball, const char* name) {
    auto* composite = static_cast<CCompositeSprite*>(ball);
    if (composite->GetPartCount() == 0) {
        return;
    }
    CSpritePart* part = composite->GetPart(0);
    part->sequencePosition.SetSequence(GetSequenceList().GetSequenceByName(name));
    part->sequencePosition.SetPosition(0.0f);
}

void CBallAI::Update(CSprite* sprite, int) {
    CPlayfield* field = Field();
    if (released == 0) {
        // Only for balls in play: the speed is stored in pixels per frame and reported per second,
        // taking 60 updates a second. A near-stopped ball (under 1/60 pixel per frame) keeps its
        // previous speed, so a pause doesn't zero it.
        const float s = sprite->velocity.Length();
        if (60.0f * s > 1.0f) {
            speed = s;
            if (field != nullptr) {
                field->ReportBallSpeed(60.0f * s);
            }
        }
    }
    // After the round the ball loses 20% of its velocity each update, e.g. 5.4 then 4.32 then 3.46
    // pixels per frame, and spin slows by 1.5%.
    if (field != nullptr && field->IsRoundComplete()) {
        sprite->velocity = sprite->velocity * 0.8f;
        spinUSpeed *= 0.985f;
        spinVSpeed *= 0.985f;
    }
    // Time accrues in 1/60 second steps only while the ball moves faster than 1 pixel per frame;
    // after 10 seconds AfterBounce starts seeking bricks.
    if (released == 0 && sprite->velocity.LengthSquared() > 1.0f) {
        timeWithoutBrick += 1.0f / 60.0f;
    }
    UpdatePicture(sprite);
    BounceOffWalls(sprite);
    CSprite::SetBoxHalfSize(small != 0 ? 3.0f : 8.0f);
    // A frozen ball still turns its picture and bounces off walls but leaves no trail sparks.
    if (frozen != 0) {
        return;
    }
    if (fire != 0) {
        Sparks(sprite, small != 0 ? 3.0f : 8.0f, false, 0.0f, small != 0 ? "Fire Ball Small" : "Fire Ball");
    } else if (rail != 0) {
        Sparks(sprite, small != 0 ? 3.0f : 8.0f, false, 0.0f, small != 0 ? "Rail Ball Small" : "Rail Ball");
    }
}

// A 400-frame sequence is a 20 by 20 grid of rotations, any other a 12 by 12 grid, and the frame
// comes from spin rather than time. With n 12, spin u 0.5 and spin v 0.25: row floor(0.75 * 12) =
// 9, column 6, frame 12 * 9 + 6 = 114.
void CBallAI::UpdatePicture(CSprite* sprite) {
    spinU = Wrap01(spinU + spinUSpeed);
    spinV = Wrap01(spinV + spinVSpeed);
    auto* composite = static_cast<CCompositeSprite*>(sprite);
    if (composite->GetPartCount() == 0) {
        return;
    }
    CSequencePosition& position = composite->GetPart(0)->sequencePosition;
    CSequence* sequence = position.GetSequence();
    const int frames = sequence != nullptr ? sequence->GetFrameCount() : 0;
    const int n = frames == 400 ? 20 : 12;
    // A sequence shorter than a whole grid of rotations loops like any short sequence.
    if (frames < 100 || frames < n * n) {
        position.AdvanceLooped();
        return;
    }
    // At spin v = 0 the row would be n, one past the grid.
    const int row = std::min(static_cast<int>(std::floor((1.0f - spinV) * static_cast<float>(n))), n - 1);
    const int column = std::min(static_cast<int>(std::floor(static_cast<float>(n) * spinU)), n - 1);
    position.SetFrameIndex(n * row + column);
}

// Steps back to the position before this frame's move so the ball doesn't stay past the wall line.
// A released ball bounces silently but still sparks. Direction is where the sparks fly, away from
// the wall. Passing true to AfterBounce applies the random turn and steepening.
void CBallAI::WallBounce(CSprite* sprite, float direction) {
    spinUSpeed = Random().Float(-0.1f, 0.1f);
    sprite->SetPosition(*sprite->GetPreviousPosition());
    if (released == 0) {
        (void)PlaySoundByName("Bounce.wav");
    }
    Sparks(sprite, small != 0 ? 3.0f : 11.0f, true, direction, small != 0 ? "Ball Hit Wall Small" : "Ball Hit Wall");
    AfterBounce(sprite, true);
}

// Each wall acts only while the ball moves toward it, so a ball still past the line after
// reversing isn't turned back again. Small balls get smaller margins. The spin v speed follows the
// velocity along the wall.
void CBallAI::BounceOffWalls(CSprite* sprite) {
    const bool isSmall = small != 0;
    if (sprite->position.y < (isSmall ? 13.0f : 21.0f) && sprite->velocity.y < 0.0f) {
        sprite->velocity.y = std::fabs(sprite->velocity.y);
        spinVSpeed = sprite->velocity.x * 0.005f;
        WallBounce(sprite, kPi / 2.0f);
    }
    // There is no bottom wall: below y 500 the ball is marked dead.
    if (sprite->position.y > 500.0f) {
        sprite->flags |= CSprite::kDead;
    }
    if (sprite->position.x < (isSmall ? 14.0f : 22.0f) && sprite->velocity.x < 0.0f) {
        sprite->velocity.x = std::fabs(sprite->velocity.x);
        spinVSpeed = sprite->velocity.y * -0.005f;
        WallBounce(sprite, 0.0f);
    }
    if (sprite->position.x > (isSmall ? 498.0f : 490.0f) && sprite->velocity.x > 0.0f) {
        sprite->velocity.x = -std::fabs(sprite->velocity.x);
        spinVSpeed = sprite->velocity.y * 0.005f;
        WallBounce(sprite, kPi);
    }
}

// A rail ball returns true for any brick that isn't an "Obstacle", skipping the base handling;
// every other case, including sprites without a brick behaviour, goes to CSpriteAI::OnCollision.
bool CBallAI::OnCollision(CSprite* sprite, CSprite* other, CCollisionMove& move) {
    if (rail != 0) {
        const CBrickAI* brick = CBrickAI::Of(other);
        if (brick != nullptr && brick->GetBrickType() != kBrickObstacle) {
            return true;
        }
    }
    return CSpriteAI::OnCollision(sprite, other, move);
}

const CPoly2D* CBallAI::GetCollisionPolygon(CSprite*) {
    return small != 0 ? &SmallBallPolygon() : &NormalBallPolygon();
}

// Only touch 0 bounces the ball and works out which face was hit; other touch values still damage
// the brick, with face Top and spark direction 0.
void CBallAI::HitBrick(CSprite* ball, CSprite* brick, int touch) {
    CBallAI* ai = Of(ball);
    if (ai == nullptr || brick == nullptr) {
        return;
    }
    BrickFace face = BrickFace::Top;
    float sparkDirection = 0.0f;
    if (touch == 0) {
        // The ball goes back to its previous y for a box test. If it still overlaps, the vertical
        // move didn't cause the contact, so the brick was met from the side. The y is restored
        // afterwards.
        const float y = ball->position.y;
        ball->position.y = ball->GetPreviousPosition()->y;
        const bool side = ball->OverlapsBox(brick);
        ball->position.y = y;
        if (side) {
            face = ball->drawnX > brick->drawnX ? BrickFace::Right : BrickFace::Left;
            sparkDirection = face == BrickFace::Right ? 0.0f : kPi;
        } else {
            face = ball->drawnY > brick->drawnY ? BrickFace::Bottom : BrickFace::Top;
            sparkDirection = face == BrickFace::Bottom ? kPi / 2.0f : -kPi / 2.0f;
        }
        ai->spinVSpeed = ball->velocity.x * 0.005f;
        ai->spinUSpeed = Random().Float(-0.1f, 0.1f);
        AfterBounce(ball, true);
    }
    // Released balls bounce but never damage bricks or count as hits.
    if (ai->released != 0) {
        return;
    }
    CBrickAI* brickAI = CBrickAI::Of(brick);
    const bool obstacle = brickAI != nullptr && brickAI->GetBrickType() == kBrickObstacle;
    // A rail ball destroys the brick with the default radius; Destroy itself refuses an
    // "Obstacle".
    if (ai->rail != 0 && brickAI != nullptr) {
        brickAI->Destroy(brick, false, 49.0f);
    }
    // A fire ball meeting a non-obstacle brick always counts; otherwise Hit decides. Only a
    // counted hit resets the brick-less timer and can start the held-ball force feedback.
    bool counted = false;
    if (ai->fire != 0 && !obstacle) {
        CBrickAI::DestroyBrick(brick, true, ai->small != 0 ? 25.0f : 35.0f);
        counted = true;
    } else if (brickAI != nullptr) {
        // The small-ball flag is set only for a plain small ball, which three-hit bricks treat as
        // weaker.
        counted = brickAI->Hit(brick, face, ai->small != 0 && ai->fire == 0 && ai->rail == 0);
    }
    // Sparks appear only when the brick survived; Destroy spawns a destroyed brick's own break
    // effects.
    if ((brick->flags & CSprite::kDead) == 0) {
        Sparks(ball, ai->small != 0 ? 3.0f : 11.0f, true, sparkDirection,
               ai->small != 0 ? "Ball Hit Brick Small" : "Ball Hit Brick");
    }
    if (counted) {
        CSprite* ship = ShipSprite();
        CPlayerShipAI* shipAI = ship != nullptr ? CPlayerShipAI::Of(ship) : nullptr;
        if (shipAI != nullptr && shipAI->heldBall == ball) {
            (void)GetForceFeedback().StartEffect("Brick hit by Ball on Paddel", shipAI->controls,
                                                 CForceFeedback::kPlayerDevice);
        }
        ai->timeWithoutBrick = 0.0f;
    }
}

void CBallAI::BounceOffShip(CSprite* ball, CSprite* ship) {
    CBallAI* ai = Of(ball);
    CPlayfield* field = Field();
    if (ai == nullptr) {
        return;
    }
    // A released ball touching the ship becomes a fresh normal ball at the same place and heading.
    // Its speed is the head ball's speed when that is above 0.1 and the heading is nonzero:
    // heading (3, 4) at speed 6 gives (3.6, 4.8). The released sprite is marked dead.
    if (ai->released != 0) {
        ai->released = 0;
        CVector2D velocity = ball->velocity;
        CBallAI* first = field != nullptr ? Of(field->balls.GetHead()) : nullptr;
        if (first != nullptr && first->speed > 0.1f && !velocity.IsZero()) {
            velocity.Normalize();
            velocity = velocity * first->speed;
        }
        std::unique_ptr<CCompositeSprite> player =
            CreateBall(ball->position, ball->drawnX, ball->drawnY, velocity, false, false, false);
        if (field != nullptr) {
            (void)field->balls.Append(std::move(player));
        }
        ball->flags |= CSprite::kDead;
        return;
    }
    // Only a ball moving down bounces, so a ball already sent up isn't bounced again while it
    // still overlaps the ship.
    if (!(ball->velocity.y > 0.0f)) {
        return;
    }
    CPlayerShipAI* shipAI = CPlayerShipAI::Of(ship);
    const float centreX = shipAI != nullptr ? shipAI->GetShieldCentre(ship).x : ship->position.x;
    const float d = ball->position.x - centreX;
    if (ball->position.y > 434.0f) {
        // Below the shield top: a glance off its side.
        const float s = ball->velocity.Length();
        // With y pointing down, 45 degrees leaves down-right and 135 leaves down-left, keeping the
        // current speed, with no spin change, sparks or speed-up.
        ball->velocity = FromPolar(d > 0.0f ? 45.0f * kDegree : 135.0f * kDegree, s);
    } else {
        // The angle from vertical grows with distance from the shield centre. 20 pixels right
        // gives t 0.314 radians (18 degrees) and velocity (0.309, -0.951) times speed, up and
        // right; the centre sends the ball straight up. The stored speed is used, not the current
        // length.
        const float t = d * kShipAnglePerPixel;
        ball->velocity = CVector2D(std::sin(t), -std::cos(t)) * ai->speed;
        ai->spinVSpeed = ball->velocity.x * -0.005f;
        ai->spinUSpeed = Random().Float(-0.1f, 0.1f);
        ball->SetPosition(*ball->GetPreviousPosition());
        // t - π/2 is the angle of the new velocity, so the sparks fly along it.
        Sparks(ball, ai->small != 0 ? 3.0f : 11.0f, true, t - kPi / 2.0f,
               ai->small != 0 ? "Ball Hit Ship Small" : "Ball Hit Ship");
        // false skips the random turn and steepening but keeps the speed-up and seeking.
        AfterBounce(ball, false);
        if (shipAI != nullptr) {
            shipAI->KnockShield(ship, ball);
        }
    }
    (void)PlaySoundByName("Bounce.wav");
    // The effect name depends on small first, then on rail before fire.
    const char* effect = nullptr;
    if (ai->small != 0) {
        effect = ai->rail != 0   ? "Small Rail Ball Bounce"
                 : ai->fire != 0 ? "Small Fire Ball Bounce"
                                 : "Small Ball Bounce";
    } else {
        effect = ai->rail != 0 ? "Rail Ball Bounce" : ai->fire != 0 ? "Fire Ball Bounce" : "Bounce";
    }
    (void)GetForceFeedback().StartEffect(effect, ShipControls(ship), CForceFeedback::kPlayerDevice);
}

// Gives the same heading and speed as a ship bounce from where the ball sits on the shield, but
// without stepping back, sound, sparks or speed-up.
void CBallAI::Launch(CSprite* ball, CSprite* ship) {
    CBallAI* ai = Of(ball);
    if (ai == nullptr) {
        return;
    }
    CPlayerShipAI* shipAI = CPlayerShipAI::Of(ship);
    const float centreX = shipAI != nullptr ? shipAI->GetShieldCentre(ship).x : ship->position.x;
    const float t = (ball->position.x - centreX) * kShipAnglePerPixel;
    ball->velocity = CVector2D(std::sin(t), -std::cos(t)) * ai->speed;
    ai->spinVSpeed = ball->velocity.x * -0.005f;
    ai->spinUSpeed = Random().Float(-0.1f, 0.1f);
}

// Puts the picture at the grid centre (row and column n / 2) and sets fixed spin rates.
void CBallAI::HoldSpin() {
    spinU = 0.5f;
    spinV = 0.5f;
    spinUSpeed = 0.011666667f;
    spinVSpeed = 0.006666667f;
}

void CBallAI::AfterBounce(CSprite* ball, bool bounced) {
    CBallAI* ai = Of(ball);
    ai->bouncedSinceLaunch = 1;
    if (bounced) {
        // When Int(10) draws 3, the heading turns by a random angle within 10 degrees either way,
        // which breaks repeating paths.
        if (Random().Int(10) == 3) {
            ball->velocity = Rotated(ball->velocity, Random().Float(-10.0f, 10.0f) * kDegree);
        }
        Steepen(ball);
    }
    if (ai->released != 0) {
        return;
    }
    // The speed-up adds the difficulty's gain to the length. On Normal, 5.4166665 becomes
    // 5.4291665 pixels per frame, and the next Update stores that as speed.
    const float length = ball->velocity.Length();
    if (length > 0.0f) {
        ball->velocity = ball->velocity * ((length + kSpeedUps[DifficultyIndex()]) / length);
    }
    if (ai->timeWithoutBrick > 10.0f) {
        SeekBrick(ball);
    }
}

void CBallAI::Steepen(CSprite* ball) {
    CBallAI* ai = Of(ball);
    float a = FastAtan2(ball->velocity.y, ball->velocity.x);
    if (a < 0.0f) {
        a += kTwoPi;
    }
    // Flat means within 10 degrees of horizontal either way; a steeper heading clears the flat
    // timer.
    const bool right = a < 10.0f * kDegree || a > 350.0f * kDegree;
    const bool left = std::fabs(a - kPi) < 10.0f * kDegree;
    if (!right && !left) {
        ai->flatSince = 0;
        return;
    }
    const uint32_t now = GetTickCount24();
    // flatSince holds the tick when the ball first went flat.
    if (ai->flatSince == 0) {
        ai->flatSince = now;
    }
    // The game's tick count wraps at 24 bits.
    const uint32_t flatFor = (now - ai->flatSince) & 0xFFFFFFu;
    // Below y 354 a flat ball turns at once; above that it turns only after more than 2000 ms
    // flat.
    const bool low = ball->position.y > 354.0f;
    if (!low && flatFor <= kFlatPatience) {
        return;
    }
    // For example, a low ball moving right at 5 degrees (slightly down) counts as upward, so it
    // turns by -8 degrees to -3 degrees and now rises slightly.
    const bool movingUp = ball->velocity.y < 0.0f;
    const bool upward = movingUp || low;
    // Upward is toward negative y: a smaller angle moving right, a larger one moving left.
    const float turn = right == upward ? -kSteepenAngle : kSteepenAngle;
    ball->velocity = Rotated(ball->velocity, turn);
}

void CBallAI::SeekBrick(CSprite* ball) {
    CBallAI* ai = Of(ball);
    // h grows from 0 at 10 seconds without a brick to 1 at 25 seconds. The search tries straight
    // ahead, then six angle pairs from 2 degrees to the widest, plus before minus. At 17.5 s, h is
    // 0.5, the widest 16 degrees, and the angles are 2, 4.8, 7.6, 10.4, 13.2 and 16. At h 0 all
    // six are 2 degrees.
    const float h = std::clamp((ai->timeWithoutBrick - 10.0f) / 15.0f, 0.0f, 1.0f);
    if (ProbeForBrick(ball, 0.0f)) {
        ai->timeWithoutBrick = 0.0f;
        return;
    }
    const float widest = kSeekMinAngle + h * kSeekWidening;
    const float step = (widest - kSeekMinAngle) / 5.0f;
    for (int i = 0; i <= 5; ++i) {
        const float angle = kSeekMinAngle + static_cast<float>(i) * step;
        if (ProbeForBrick(ball, angle) || ProbeForBrick(ball, -angle)) {
            ai->timeWithoutBrick = 0.0f;
            return;
        }
    }
}

bool CBallAI::ProbeForBrick(CSprite* ball, float angle) {
    CPlayfield* field = Field();
    // A zero velocity has no heading to follow, so the probe fails.
    if (field == nullptr || ball->velocity.IsZero()) {
        return false;
    }
    CVector2D direction = Rotated(ball->velocity, angle);
    direction.Normalize();
    // The 640 pixels are swept an eighth at a time: the first piece that meets a brick holds
    // the first brick met, and a short sweep's box holds far fewer bricks than the whole path's.
    constexpr int kPieces = 8;
    const CVector2D piece = direction * (kProbeLength / kPieces);
    CSprite* other = nullptr;
    CVector2D start = ball->position;
    for (int i = 0; i < kPieces && other == nullptr; ++i) {
        const CCollisionMove move(start, start + piece, 0, 1);
        CCollisionHit hit;
        if (!field->bricks.SweepAgainst(nullptr, start, move, &hit, &other, ball)) {
            other = nullptr;
        }
        start += piece;
    }
    const CBrickAI* brick = CBrickAI::Of(other);
    // Only the first brick met matters: if it need not be destroyed, such as an "Indestructible",
    // the probe fails even when a destroyable brick lies behind it.
    if (brick == nullptr || !brick->MustBeDestroyed()) {
        return false;
    }
    // Rotation keeps the velocity's length, so only the heading changes.
    if (angle != 0.0f) {
        ball->velocity = Rotated(ball->velocity, angle);
    }
    return true;
}

// Fire and rail exclude each other, and a small ball keeps its small look; calling this on a fire
// ball does nothing.
void CBallAI::MakeFire(CSprite* ball) {
    CBallAI* ai = Of(ball);
    if (ai == nullptr || ai->fire != 0) {
        return;
    }
    ai->fire = 1;
    ai->rail = 0;
    if (ai->small == 0) {
        ShowSequence(ball, "Ball Fire");
    }
}

void CBallAI::MakeRail(CSprite* ball) {
    CBallAI* ai = Of(ball);
    if (ai == nullptr || ai->rail != 0) {
        return;
    }
    ai->rail = 1;
    ai->fire = 0;
    if (ai->small == 0) {
        ShowSequence(ball, "Ball Rail");
    }
}

void CBallAI::MakeSmall(CSprite* ball) {
    CBallAI* ai = Of(ball);
    if (ai == nullptr || ai->small != 0) {
        return;
    }
    ai->small = 1;
    ShowSequence(ball, "Small Ball");
}

// Clears all three kinds and restores the "Ball" look, even on a plain ball.
void CBallAI::MakeNormal(CSprite* ball) {
    CBallAI* ai = Of(ball);
    if (ai == nullptr) {
        return;
    }
    ai->fire = 0;
    ai->rail = 0;
    ai->small = 0;
    ShowSequence(ball, "Ball");
}

// The new balls are turned by i / count of a full turn: count 3 adds balls at 120 and 240 degrees,
// and count 0 or 1 adds none. They copy the kind flags, and each constructor takes its speed from
// the difficulty. Nothing is added once the round is complete.
void CBallAI::Split(CSprite* ball, int count) {
    CBallAI* ai = Of(ball);
    CPlayfield* field = Field();
    if (ai == nullptr || field == nullptr || field->IsRoundComplete()) {
        return;
    }
    CVector2D v = ball->velocity;
    // A near-stopped ball splits around straight up, at the length of kSpeeds[1].
    if (v.Length() < 0.1f) {
        v = CVector2D(0.0f, -5.4166665f);
    }
    for (int i = 1; i < count; ++i) {
        const float turn = static_cast<float>(i) * 360.0f / static_cast<float>(count) * kDegree;
        (void)field->balls.Append(CreateBall(ball->position, ball->drawnX, ball->drawnY, Rotated(v, turn),
                                             ai->fire != 0, ai->rail != 0, ai->small != 0));
    }
}

// The stored speed scales too, so later ship bounces and launches keep the change. Factor 1.5 on
// 5.4166665 gives 8.125 pixels per frame, reported as 487.5 per second.
void CBallAI::ScaleSpeed(CSprite* ball, float factor) {
    CBallAI* ai = Of(ball);
    if (ai == nullptr) {
        return;
    }
    ball->velocity = ball->velocity * factor;
    ai->speed *= factor;
    if (CPlayfield* field = Field()) {
        field->ReportBallSpeed(ai->speed * 60.0f);
    }
}
