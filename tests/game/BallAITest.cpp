// Balls against their worked numbers: speeds by difficulty, the gain per bounce, bounce angles off
// the ship, the glance below its top, steepening of flat paths, seeking, rail balls, splits,
// released balls and the spin grid.
#include <cmath>
#include <numbers>

#include "platform/Clock.h"
#include "tests/game/PlayTestSupport.h"

namespace {

using playtest::PlayTest;

// Multiplies degrees into radians.
constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;

// Screen y grows downward here, so a ball moving up has a negative angle. Straight up is -90
// degrees.
float AngleOf(const CVector2D& v) { return std::atan2(v.y, v.x); }

class BallAITest : public PlayTest {};

// Difficulties 0 to 3 give speeds of 200, 325, 410 and 520 per second, divided by 60 per update.
// Difficulty 4 and 0xFFFFFFFF both fall back to the difficulty 1 speed.
TEST_F(BallAITest, SpeedFollowsTheDifficultyAndADamagedOneIsNormal) {
    const float expected[] = {3.3333333f, 5.4166665f, 6.8333335f, 8.666667f, 5.4166665f, 5.4166665f};
    const uint32_t difficulties[] = {0, 1, 2, 3, 4, 0xFFFFFFFFu};
    for (int i = 0; i < 6; ++i) {
        stats->GetCurrentGame()->levelOfDifficulty = difficulties[i];
        // A new ball is added after each difficulty change, since the speed is set when the ball
        // is made.
        CSprite* ball = AddBall(100, 100, 0, 0);
        EXPECT_FLOAT_EQ(Ball(ball)->speed, expected[i]) << difficulties[i];
        EXPECT_FLOAT_EQ(ball->damping, 1.0f);
    }
}

// The flags after the velocity are fire, rail and small. When fire and rail are both asked, the
// ball is rail only. `MakeFire` on a small ball keeps the small look and clears rail. `MakeNormal`
// clears all three. Normal balls collide with 12 vertices and small ones with 8.
TEST_F(BallAITest, KindsPickTheirLookAndExcludeEachOther) {
    CSprite* ball = AddBall(100, 100, 0, 0, true, true, false);
    CBallAI* ai = Ball(ball);
    EXPECT_EQ(ai->fire, 0);
    EXPECT_EQ(ai->rail, 1);
    auto* composite = static_cast<CCompositeSprite*>(ball);
    EXPECT_EQ(composite->GetPart(0)->sequencePosition.GetSequence(), GetSequenceList().GetSequenceByName("Ball Rail"));
    CBallAI::MakeSmall(ball);
    CBallAI::MakeFire(ball);
    EXPECT_EQ(ai->fire, 1);
    EXPECT_EQ(ai->rail, 0);
    EXPECT_EQ(composite->GetPart(0)->sequencePosition.GetSequence(), GetSequenceList().GetSequenceByName("Small Ball"));
    CBallAI::MakeNormal(ball);
    EXPECT_EQ(ai->small + ai->fire + ai->rail, 0);
    EXPECT_EQ(composite->GetPart(0)->sequencePosition.GetSequence(), GetSequenceList().GetSequenceByName("Ball"));
    EXPECT_EQ(Ball(ball)->GetCollisionPolygon(ball)->GetVertexCount(), 12u);
    CBallAI::MakeSmall(ball);
    EXPECT_EQ(Ball(ball)->GetCollisionPolygon(ball)->GetVertexCount(), 8u);
}

// At difficulty 2 the speed is 6.8333335. One top-wall bounce adds 0.014166667 (0.85 per second),
// plays the bounce sound and counts one bounce since launch.
TEST_F(BallAITest, HardBallGainsItsSpeedUpOnAWallBounce) {
    stats->GetCurrentGame()->levelOfDifficulty = 2;
    SeedWithoutTurn();
    CSprite* ball = AddBall(200, 25, 0.0f, -6.8333335f);
    ball->Update();  // moves above y 21
    ball->Update();  // bounces off the top
    EXPECT_GT(ball->velocity.y, 0.0f);
    EXPECT_NEAR(ball->velocity.Length(), 6.8333335f + 0.014166667f, 1e-5f);
    EXPECT_TRUE(TakeSound("Bounce.wav"));
    EXPECT_EQ(Ball(ball)->bouncedSinceLaunch, 1);
}

// Two updates at 2 per update carry the ball from y 499 past the bottom.
TEST_F(BallAITest, FallingPastTheBottomKillsTheBall) {
    CSprite* ball = AddBall(200, 499, 0.0f, 2.0f);
    ball->Update();
    ball->Update();
    EXPECT_TRUE(Dead(ball));
}

// The ship sits at 240,440 with two empty parts. Bounce angles below are taken from the ball's x
// relative to the ship's x of 240.
class ShipBounceTest : public BallAITest {
protected:
    CSprite* MakeShip() {
        auto* ship = field->ship.Append(std::make_unique<CCompositeSprite>());
        ship->SetPosition(CVector2D(240, 440));
        ship->AddPart(nullptr);
        ship->AddPart(nullptr);
        return ship;
    }
};

// A ball at the ship's centre leaves straight up at its speed plus 0.0125. One 50 pixels right
// leaves at -45 degrees, up and to the right.
TEST_F(ShipBounceTest, CentreLeavesStraightUpAndFiftyPixelsRightAtFortyFiveDegrees) {
    CSprite* ship = MakeShip();
    CSprite* centre = AddBall(240, 420, 0, 5);
    CBallAI::BounceOffShip(centre, ship);
    EXPECT_NEAR(centre->velocity.x, 0.0f, 1e-5f);
    EXPECT_NEAR(centre->velocity.y, -(Ball(centre)->speed + 0.0125f), 1e-4f);
    CSprite* right = AddBall(290, 420, 0, 5);
    CBallAI::BounceOffShip(right, ship);
    EXPECT_NEAR(AngleOf(right->velocity), -45.0f * kDegree, 1e-4f);
    // Ship bounces gain nothing from the random turn and still speed up.
    EXPECT_NEAR(right->velocity.Length(), Ball(right)->speed + 0.0125f, 1e-4f);
    EXPECT_TRUE(TakeSound("Bounce.wav"));
}

// Balls at y 436 are below the point where they bounce upward. A ball 10 right moving 3,4 turns to
// 45 degrees and one 10 left to 135. Both keep a speed of 5.
TEST_F(ShipBounceTest, BelowTheShieldTopTheBallGlancesDown) {
    CSprite* ship = MakeShip();
    CSprite* ball = AddBall(250, 436, 3, 4);
    CBallAI::BounceOffShip(ball, ship);
    EXPECT_NEAR(AngleOf(ball->velocity), 45.0f * kDegree, 1e-4f);
    EXPECT_NEAR(ball->velocity.Length(), 5.0f, 1e-4f);
    CSprite* left = AddBall(230, 436, 3, 4);
    CBallAI::BounceOffShip(left, ship);
    EXPECT_NEAR(AngleOf(left->velocity), 135.0f * kDegree, 1e-4f);
    // A ball moving up is left alone.
    CSprite* rising = AddBall(240, 420, 0, -5);
    CBallAI::BounceOffShip(rising, ship);
    EXPECT_FLOAT_EQ(rising->velocity.y, -5.0f);
}

// A released ball touching the ship dies, and a new player ball is added to `balls`. The new ball
// keeps the 3,4 direction, takes the player ball's speed of 7, and is not marked released.
TEST_F(ShipBounceTest, ReleasedBallBecomesAPlayersBallAtTheCurrentBallsSpeed) {
    CSprite* ship = MakeShip();
    CSprite* player = AddBall(100, 100, 0, -5);
    Ball(player)->speed = 7.0f;
    CCompositeSprite* freed = field->releasedBalls.Append(
        CBallAI::CreateBall(CVector2D(240, 420), 240, 420, CVector2D(3, 4), false, false, false));
    Ball(freed)->released = 1;
    CBallAI::BounceOffShip(freed, ship);
    EXPECT_TRUE(Dead(freed));
    ASSERT_EQ(field->balls.GetCount(), 2);
    CSprite* made = field->balls.GetTail();
    EXPECT_NEAR(made->velocity.Length(), 7.0f, 1e-4f);
    EXPECT_NEAR(AngleOf(made->velocity), AngleOf(CVector2D(3, 4)), 1e-5f);
    EXPECT_EQ(Ball(made)->released, 0);
}

// The clock is driven by the test. The first bounce on a 5-degree path records `flatSince` and
// keeps the angle. 2001 counter units later the next bounce turns it 8 degrees further up, to -13.
TEST_F(BallAITest, FlatPathSteepensAfterTwoSecondsOrAtOnceWhenLow) {
    platform::DriveClock(1000, 5000);
    SeedWithoutTurn();
    CSprite* ball = AddBall(200, 200, std::cos(5.0f * kDegree) * 5.0f, -std::sin(5.0f * kDegree) * 5.0f);
    CBallAI::AfterBounce(ball, true);
    EXPECT_NE(Ball(ball)->flatSince, 0u);
    EXPECT_NEAR(AngleOf(ball->velocity), -5.0f * kDegree, 1e-4f);
    platform::AdvanceCounter(2001);
    SeedWithoutTurn();
    CBallAI::AfterBounce(ball, true);
    // Moving up, it turns further up by 8 degrees.
    EXPECT_NEAR(AngleOf(ball->velocity), -13.0f * kDegree, 1e-4f);

    SeedWithoutTurn();
    // The ball at y 360 counts as low. Its 175-degree path becomes 183 degrees, which `atan2`
    // reports as -177.
    CSprite* low = AddBall(200, 360, -std::cos(5.0f * kDegree) * 5.0f, std::sin(5.0f * kDegree) * 5.0f);
    CBallAI::AfterBounce(low, true);
    // Low balls turn upward at once: moving left and down at 175 degrees, up is toward 180.
    EXPECT_NEAR(AngleOf(low->velocity), 183.0f * kDegree - 2.0f * std::numbers::pi_v<float>, 1e-4f);
    // Hands the clock back so later tests see the real one.
    platform::ReleaseClock();
}

// A brick stands 200 pixels away, 20 degrees right of straight up. After 10.5 seconds without a
// brick the path and the timer are kept. At 25 seconds the ball turns 2 to 30 degrees toward the
// brick's side, and the timer restarts at 0.
TEST_F(BallAITest, SeekingWidensToThirtyDegreesAfterTwentyFiveSeconds) {
    const float distance = 200.0f;
    AddBrick("Normal", 250 + distance * std::sin(20.0f * kDegree), 300 - distance * std::cos(20.0f * kDegree));
    CSprite* early = AddBall(250, 300, 0, -5);
    Ball(early)->timeWithoutBrick = 10.5f;
    CBallAI::AfterBounce(early, false);
    EXPECT_NEAR(AngleOf(early->velocity), -90.0f * kDegree, 1e-5f);
    EXPECT_FLOAT_EQ(Ball(early)->timeWithoutBrick, 10.5f);

    CSprite* late = AddBall(250, 300, 0, -5);
    Ball(late)->timeWithoutBrick = 25.0f;
    CBallAI::AfterBounce(late, false);
    const float turn = AngleOf(late->velocity) + 90.0f * kDegree;
    EXPECT_GT(turn, 2.0f * kDegree - 1e-4f);
    EXPECT_LT(turn, 30.0f * kDegree + 1e-4f);
    EXPECT_FLOAT_EQ(Ball(late)->timeWithoutBrick, 0.0f);
}

// An indestructible brick in the path is not reported. Once it is marked dead, the normal brick
// behind it at y 150 is found with angle 0 but not with 90 degrees.
TEST_F(BallAITest, ProbeFindsOnlyBricksThatMustGo) {
    CSprite* ball = AddBall(250, 300, 0, -5);
    CSprite* wall = AddBrick("Indestructible", 250, 200);
    EXPECT_FALSE(CBallAI::ProbeForBrick(ball, 0.0f));
    wall->flags |= CSprite::kDead;
    AddBrick("Normal", 250, 150);
    EXPECT_TRUE(CBallAI::ProbeForBrick(ball, 0.0f));
    EXPECT_FALSE(CBallAI::ProbeForBrick(ball, 90.0f * kDegree));
}

// A rail ball moving up at 10 per update destroys a normal brick, keeps going up and scores 3. An
// obstacle instead turns it downward within four updates and survives.
TEST_F(BallAITest, RailBallPassesThroughBricksDestroyingThemAndBouncesOffObstacles) {
    CSprite* normal = AddBrick("Normal", 200, 200);
    CSprite* ball = AddBall(200, 222, 0, -10, false, true);
    ball->Update();
    field->bricks.CollideMovingList(&CPlayfield::BallHitsBrick, &field->balls);
    EXPECT_TRUE(Dead(normal));
    EXPECT_LT(ball->velocity.y, 0.0f);
    EXPECT_EQ(Score(), 3u);

    field->bricks.UpdateAll();
    CSprite* obstacle = AddBrick("Obstacle", 200, 150);
    for (int i = 0; i < 4 && ball->velocity.y < 0.0f; ++i) {
        ball->Update();
        field->bricks.CollideMovingList(&CPlayfield::BallHitsBrick, &field->balls);
    }
    EXPECT_GT(ball->velocity.y, 0.0f);
    EXPECT_FALSE(Dead(obstacle));
}

// A fire ball destroys a 3-hit brick in one hit, along with the normal brick 32 pixels to its
// right. The hit resets `timeWithoutBrick`.
TEST_F(BallAITest, FireBallDestroysWithAChainAndCountsTheHit) {
    CSprite* target = AddBrick("3 Hit", 200, 200);
    CSprite* neighbour = AddBrick("Normal", 232, 200);
    CSprite* ball = AddBall(200, 222, 0, -10, true);
    Ball(ball)->timeWithoutBrick = 5.0f;
    ball->Update();
    field->bricks.CollideMovingList(&CPlayfield::BallHitsBrick, &field->balls);
    EXPECT_TRUE(Dead(target));
    EXPECT_TRUE(Dead(neighbour));
    EXPECT_FLOAT_EQ(Ball(ball)->timeWithoutBrick, 0.0f);
}

// Splitting in three keeps the original going straight up. The new balls are spaced 120 degrees on
// from -90, at 30 and 150.
TEST_F(BallAITest, SplitSpreadsEvenlyAndAStillBallGoesUp) {
    CSprite* ball = AddBall(200, 300, 0, -5);
    CBallAI::Split(ball, 3);
    ASSERT_EQ(field->balls.GetCount(), 3);
    CSprite* second = ball->GetNext();
    CSprite* third = second->GetNext();
    EXPECT_NEAR(AngleOf(second->velocity), 30.0f * kDegree, 1e-4f);
    EXPECT_NEAR(AngleOf(third->velocity), 150.0f * kDegree, 1e-4f);
    EXPECT_FLOAT_EQ(ball->velocity.y, -5.0f);

    // A still small ball's split adds a ball with y velocity 5.4166665, the difficulty 1 speed,
    // and it stays small.
    CSprite* still = AddBall(100, 300, 0, 0, false, false, true);
    CBallAI::Split(still, 2);
    CSprite* made = field->balls.GetTail();
    EXPECT_NEAR(made->velocity.y, 5.4166665f, 1e-4f);
    EXPECT_EQ(Ball(made)->small, 1);

    // Once the round is complete, a split adds no balls.
    field->SetRoundComplete(true);
    const int count = field->balls.GetCount();
    CBallAI::Split(ball, 8);
    EXPECT_EQ(field->balls.GetCount(), count);
}

// Scaling speed 5 by 0.74 gives 3.7 per update. The playfield reports it per second, 3.7 times 60,
// which is 222.
TEST_F(BallAITest, ScaleSpeedReportsTheNewSpeed) {
    CSprite* ball = AddBall(200, 300, 0, -5);
    Ball(ball)->speed = 5.0f;
    CBallAI::ScaleSpeed(ball, 0.74f);
    EXPECT_FLOAT_EQ(ball->velocity.y, -3.7f);
    EXPECT_FLOAT_EQ(field->GetLastBallSpeed(), 5.0f * 0.74f * 60.0f);
}

// The ball sequence has 144 frames, a 12 by 12 grid. `spinU` 0.5 picks column 6 and `spinV` 0
// gives row 11, frame 12 times 11 plus 6, which is 138.
TEST_F(BallAITest, SpinGridRowStaysInsideTheGrid) {
    CSprite* ball = AddBall(200, 300, 0, 0);
    CBallAI* ai = Ball(ball);
    ai->spinU = 0.5f;
    ai->spinV = 0.0f;
    ai->spinUSpeed = 0.0f;
    ai->spinVSpeed = 0.0f;
    ball->Update();
    auto* composite = static_cast<CCompositeSprite*>(ball);
    ASSERT_EQ(composite->GetPart(0)->sequencePosition.GetSequence()->GetFrameCount(), 144);
    EXPECT_EQ(composite->GetPart(0)->sequencePosition.GetFrameIndex(), 12 * 11 + 6);

    // 100 frames make no whole 12 x 12 grid: they loop like a short sequence.
    CSequence hundred;
    for (int i = 0; i < 100; ++i) {
        auto frame = std::make_unique<CFrame>();
        frame->Create(2, 2, 8);
        hundred.AddFrame(std::move(frame), false, false);
    }
    hundred.SetFramesPerSecond(600.0f);
    composite->GetPart(0)->sequencePosition.SetSequence(&hundred);
    for (int i = 0; i < 30; ++i) {
        ball->Update();
        EXPECT_LT(composite->GetPart(0)->sequencePosition.GetFrameIndex(), 100);
    }
    // The part must not keep pointing at the local sequence after it goes out of scope.
    composite->GetPart(0)->sequencePosition.SetSequence(nullptr);
}

// Holding sets spin speeds of 0.7 and 0.4 per second, divided by 60. Launching from 50 pixels
// right of the ship at 200 sends the ball at -45 degrees at its own speed.
TEST_F(BallAITest, HeldSpinAndLaunchAngle) {
    CSprite* ball = AddBall(250, 400, 0, 0);
    Ball(ball)->HoldSpin();
    EXPECT_FLOAT_EQ(Ball(ball)->spinUSpeed, 0.011666667f);
    EXPECT_FLOAT_EQ(Ball(ball)->spinVSpeed, 0.006666667f);
    auto* ship = field->ship.Append(std::make_unique<CCompositeSprite>());
    ship->SetPosition(CVector2D(200, 440));
    CBallAI::Launch(ball, ship);
    EXPECT_NEAR(AngleOf(ball->velocity), (-90.0f + 45.0f) * kDegree, 1e-4f);
    EXPECT_NEAR(ball->velocity.Length(), Ball(ball)->speed, 1e-4f);
}

}  // namespace
