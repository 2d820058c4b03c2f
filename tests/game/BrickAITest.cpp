// Bricks against their worked numbers: the hit table by type and face, harmless hits, three-hit
// bricks under small balls, switches and detonators, chain explosions in the brick ellipse,
// nudges and push trains, pushes away, type-change waves, paths and trapped balls.
#include <cmath>

#include "game/FloatingBrick.h"
#include "tests/game/PlayTestSupport.h"

namespace {

using playtest::PlayTest;

// Fixture for brick behaviour: Hit and Destroy reach the brick's AI through CBrickAI::Of, and Part
// and Look let tests compare the look a brick shows against a sequence fetched by name.
class BrickAITest : public PlayTest {
protected:
    // The static_cast only holds if the brick is a CCompositeSprite; part 0 carries the sequence
    // the cracked and switch looks are checked on.
    CSpritePart* Part(CSprite* brick) { return static_cast<CCompositeSprite*>(brick)->GetPart(0); }
    CSequence* Look(const char* name) { return GetSequenceList().GetSequenceByName(name); }
    // Returns whatever the AI's Hit reports; as the table below shows, a brick can report true and
    // survive (3 Hit, Nudge) or die.
    static bool Hit(CSprite* brick, BrickFace face, bool smallBall) {
        return CBrickAI::Of(brick)->Hit(brick, face, smallBall);
    }
    static void Destroy(CSprite* brick, bool chain, float radius) {
        CBrickAI::Of(brick)->Destroy(brick, chain, radius);
    }
    // Updates every brick without the list's removal pass, so dead bricks can still be asked.
    void Frames(int n) {
        // Walking the list from head to tail means a brick later in the list updates after earlier
        // ones within the same frame, which the push-train and type-change tests count on.
        for (int i = 0; i < n; ++i) {
            for (CSprite* s = field->bricks.GetHead(); s != nullptr; s = s->GetNext()) {
                s->Update();
            }
        }
    }
};

// One row of the hit table: the brick type's name, the face struck, the value Hit must return, and
// whether the brick is dead afterwards.
struct HitCase {
    const char* type;
    BrickFace face;
    bool result;
    bool destroyed;
};

TEST_F(BrickAITest, HitTableByTypeAndFace) {
    const HitCase cases[] = {
        {"Normal", BrickFace::Left, true, true},
        {"Power Up", BrickFace::Top, true, true},
        {"Exploding", BrickFace::Right, true, true},
        {"Detinator", BrickFace::Bottom, true, true},
        {"Push Away", BrickFace::Top, true, true},
        {"Obstacle", BrickFace::Bottom, false, false},
        {"Indestructible", BrickFace::Bottom, false, false},
        {"Indestructible Top", BrickFace::Bottom, true, true},
        {"Indestructible Top", BrickFace::Top, false, false},
        {"Indestructible Bottom", BrickFace::Top, true, true},
        {"Indestructible Bottom", BrickFace::Bottom, false, false},
        {"3 Hit", BrickFace::Left, true, false},
        {"3 Hit Bottom", BrickFace::Bottom, true, false},
        {"3 Hit Bottom", BrickFace::Top, false, false},
        {"3 Hit Top", BrickFace::Top, true, false},
        {"3 Hit Top", BrickFace::Right, false, false},
        {"Off On", BrickFace::Bottom, true, true},  // alone, it is the last switch off
        {"Nudge Up", BrickFace::Bottom, true, false},
        {"Nudge Right", BrickFace::Left, true, false},
        {"Brick Shredder", BrickFace::Top, false, false},
        {"Trapped Ball", BrickFace::Top, false, false},
    };
    // Each row gets its own brick 20 further along y = 100; no frame runs, so countdowns set by a
    // row never land before later rows are checked.
    float x = 40;
    for (const HitCase& c : cases) {
        CSprite* brick = AddBrick(c.type, x, 100);
        x += 20;
        // The face is printed as its integer so a failing row can be told apart from other rows of
        // the same type.
        EXPECT_EQ(Hit(brick, c.face, false), c.result) << c.type << " face " << static_cast<int>(c.face);
        EXPECT_EQ(Dead(brick), c.destroyed) << c.type << " face " << static_cast<int>(c.face);
    }
}

TEST_F(BrickAITest, MustBeDestroyedByType) {
    for (int32_t type = 0; type < 22; ++type) {
        // Types 2, 3 and 14 to 18 are the ones a level may leave standing; every other id from 0
        // to 21, and -1, must be destroyed.
        const bool stays = type == 2 || type == 3 || (type >= 14 && type <= 18);
        EXPECT_EQ(BrickTypeMustBeDestroyed(type), !stays) << type;
    }
    EXPECT_TRUE(BrickTypeMustBeDestroyed(-1));
}

// Each of the first 25 harmless hits returns false and plays the indestructible sound; the 26th
// also returns false yet destroys the brick, scores 25, counts one destroyed brick and pops.
TEST_F(BrickAITest, TwentySixthHarmlessHitDestroysAndScores) {
    CSprite* brick = AddBrick("Indestructible", 100, 100);
    for (int i = 0; i < 25; ++i) {
        EXPECT_FALSE(Hit(brick, BrickFace::Top, false));
        EXPECT_TRUE(TakeSound("Indestructible Brick.wav"));
    }
    EXPECT_FALSE(Dead(brick));
    EXPECT_FALSE(Hit(brick, BrickFace::Top, false));
    EXPECT_TRUE(Dead(brick));
    EXPECT_EQ(Score(), 25u);
    EXPECT_EQ(stats->GetCurrentGame()->bricksDestroyed, 1u);
    EXPECT_TRUE(TakeSound("Pop Brick.wav"));
}

// A small ball does a third of a normal hit here: 3 small hits per crack stage, 3 × 3 = 9 to
// destroy, with Cracked 1 at hit 3, Cracked 2 at hit 6, and 15 points at the end.
TEST_F(BrickAITest, SmallBallNeedsNineHitsOnAThreeHitBrick) {
    CSprite* brick = AddBrick("3 Hit", 100, 100);
    for (int hit = 1; hit <= 9; ++hit) {
        EXPECT_FALSE(Dead(brick)) << hit;
        // Every small hit reports true even while the brick survives.
        EXPECT_TRUE(Hit(brick, BrickFace::Top, true));
        if (hit == 3) {
            EXPECT_EQ(Part(brick)->sequencePosition.GetSequence(), Look("Bricks/Cracked 1"));
            EXPECT_TRUE(TakeSound("Damaged Brick.wav"));
        }
        if (hit == 6) {
            EXPECT_EQ(Part(brick)->sequencePosition.GetSequence(), Look("Bricks/Cracked 2"));
        }
    }
    EXPECT_TRUE(Dead(brick));
    EXPECT_EQ(Score(), 15u);
}

// Turning on the first switch plays a sound, shows Switch On and leaves it standing; turning on
// the second, with none left off, destroys both at once.
TEST_F(BrickAITest, SecondSwitchTurnedOnSetsBothOff) {
    CSprite* first = AddBrick("Off On", 100, 100);
    CSprite* second = AddBrick("Off On", 300, 300);
    EXPECT_TRUE(Hit(first, BrickFace::Top, false));
    EXPECT_TRUE(TakeSound("Brick Turned On.wav"));
    EXPECT_EQ(Part(first)->sequencePosition.GetSequence(), Look("Bricks/Switch On"));
    EXPECT_FALSE(Dead(first));
    EXPECT_TRUE(Hit(second, BrickFace::Top, false));
    EXPECT_TRUE(Dead(first));
    EXPECT_TRUE(Dead(second));
}

// Only a switch that is on dies: the Off On brick survives both detonators, while the On Off brick
// dies although it sits 100 across and 300 down from the second detonator, far past the 49 radius.
TEST_F(BrickAITest, DetonatorDestroysOnlySwitchesThatAreOn) {
    CSprite* off = AddBrick("Off On", 100, 100);
    CSprite* detonator = AddBrick("Detinator", 300, 300);
    Destroy(detonator, false, 49.0f);
    EXPECT_FALSE(Dead(off));
    CSprite* on = AddBrick("On Off", 400, 100);
    CSprite* another = AddBrick("Detinator", 300, 400);
    Destroy(another, false, 49.0f);
    EXPECT_TRUE(Dead(on));
    EXPECT_FALSE(Dead(off));
}

// The bomb's reach is elliptical: 49 to the side and 27 down are in, 28 down is out, and the same
// 28 falls inside once the radius is 50.
TEST_F(BrickAITest, ExplosionReachesTheEllipseSixFramesLater) {
    CSprite* bomb = AddBrick("Exploding", 200, 200);
    CSprite* side = AddBrick("Exploding", 249, 200);
    CSprite* below = AddBrick("Normal", 200, 227);
    CSprite* outside = AddBrick("Normal", 200, 228);
    CSprite* far = AddBrick("Normal", 200, 300);
    EXPECT_TRUE(Hit(bomb, BrickFace::Top, false));
    // Bricks in reach are not destroyed on the spot but get a six-frame countdown; the one just
    // outside gets none.
    EXPECT_EQ(Brick(side)->explosionCountdown, 6);
    EXPECT_EQ(Brick(below)->explosionCountdown, 6);
    EXPECT_EQ(Brick(outside)->explosionCountdown, 0);
    // Five frames leave the side brick standing; the sixth brings its countdown to zero and
    // destroys it.
    Frames(5);
    EXPECT_FALSE(Dead(side));
    Frames(1);
    EXPECT_TRUE(Dead(side));
    EXPECT_TRUE(Dead(below));
    EXPECT_FALSE(Dead(outside));
    EXPECT_FALSE(Dead(far));
    EXPECT_TRUE(CBrickAI::InEllipse(bomb, outside, 50.0f));
    EXPECT_FALSE(CBrickAI::InEllipse(bomb, outside, 49.0f));
}

// A chained destroy kills bricks in reach at once, without a countdown: 32 to the side is inside
// the 35 radius, while 40 is left untouched with no countdown either.
TEST_F(BrickAITest, ChainDestroysNeighboursAtOnce) {
    CSprite* hit = AddBrick("Normal", 200, 200);
    CSprite* near = AddBrick("Normal", 232, 200);
    CSprite* beyond = AddBrick("Normal", 240, 200);
    Destroy(hit, true, 35.0f);
    EXPECT_TRUE(Dead(near));
    EXPECT_FALSE(Dead(beyond));
    EXPECT_EQ(Brick(beyond)->explosionCountdown, 0);
}

TEST_F(BrickAITest, NudgeMovesEighteenPixelsInFourFrames) {
    CSprite* brick = AddBrick("Nudge Up", 200, 200);
    EXPECT_TRUE(Hit(brick, BrickFace::Bottom, false));
    EXPECT_TRUE(TakeSound("Indestructible Brick.wav"));
    // Steps of 5 up from 200 until the 18 runs out: 5 + 5 + 5 + 3 = 18, then it holds at 182 with
    // the nudge used up.
    const float expected[] = {195, 190, 185, 182, 182};
    for (float y : expected) {
        Frames(1);
        EXPECT_FLOAT_EQ(brick->position.y, y);
    }
    EXPECT_TRUE(Brick(brick)->nudge.IsZero());
    // A second hit while the nudge runs does not add to it.
    EXPECT_TRUE(Hit(brick, BrickFace::Bottom, false));
    // Two hits with no frame between leave the nudge at -18 rather than -36.
    EXPECT_TRUE(Hit(brick, BrickFace::Bottom, false));
    EXPECT_FLOAT_EQ(Brick(brick)->nudge.y, -18.0f);
}

// A Nudge Left brick 30 from the edge, struck on its right face, is gone within three frames and
// its nudge is cleared.
TEST_F(BrickAITest, NudgeOutOfTheAreaDestroysTheBrick) {
    CSprite* brick = AddBrick("Nudge Left", 30, 200);
    (void)Hit(brick, BrickFace::Right, false);
    Frames(3);
    EXPECT_TRUE(Dead(brick));
    EXPECT_TRUE(Brick(brick)->nudge.IsZero());
}

TEST_F(BrickAITest, NudgedBrickPassesItsNudgeOnAndKeepsItsOwn) {
    CSprite* pusher = AddBrick("Nudge Right", 200, 200);
    CSprite* pushed = AddBrick("Normal", 234, 200);
    (void)Hit(pusher, BrickFace::Left, false);
    Frames(1);
    // The pusher moved 5 and overlaps: the other takes the whole nudge as it stood, 32, and makes
    // its own first step in the same frame, after the pusher in the list.
    EXPECT_FLOAT_EQ(Brick(pusher)->nudge.x, 27.0f);
    EXPECT_FLOAT_EQ(Brick(pushed)->nudge.x, 27.0f);
    EXPECT_FLOAT_EQ(pushed->position.x, 239.0f);
    // A nudge pushed into a Brick Shredder destroys the pushing brick within the same frame rather
    // than passing on.
    CSprite* shredded = AddBrick("Nudge Right", 300, 300);
    AddBrick("Brick Shredder", 334, 300);
    (void)Hit(shredded, BrickFace::Left, false);
    Frames(1);
    EXPECT_TRUE(Dead(shredded));
}

TEST_F(BrickAITest, PushAwaySendsNeighboursOffAfterTheirDelay) {
    CSprite* pusher = AddBrick("Push Away", 200, 200);
    CSprite* neighbour = AddBrick("Normal", 260, 200);
    CSprite* far = AddBrick("Normal", 200, 320);
    Destroy(pusher, false, 49.0f);
    EXPECT_EQ(Brick(neighbour)->pushDelay, static_cast<int32_t>(std::lrint(60.0f * 0.0025f * 60.0f)));
    EXPECT_FLOAT_EQ(Brick(neighbour)->push.x, 40.0f / 3.0f);
    EXPECT_EQ(Brick(far)->pushDelay, -1);
    Frames(9);
    EXPECT_FLOAT_EQ(neighbour->position.x, 260.0f);
    // On the tenth frame it moves 40/3 × 0.7 ≈ 9.33, to about 269.33.
    Frames(1);
    EXPECT_NEAR(neighbour->position.x, 260.0f + 40.0f / 3.0f * 0.7f, 1e-3f);
}

// The starter makes the source brick turn Normal bricks into Exploding ones when it is destroyed:
// the brick 40 away gets a six-frame countdown, the one 80 away none, and the 3 Hit brick, though
// only 20 below, is left alone, so the choice is not by distance alone.
TEST_F(BrickAITest, TypeChangeRunsAsAWave) {
    CFloatingBrick starter;
    starter.ResetProperties();
    starter.brickToChangeTo = GetBrickInfoList().Find("Bricks/Exploding", -1);
    starter.brickToChangeFrom = GetBrickInfoList().Find("Bricks/Normal", -1);
    CSprite* source = AddBrick("Normal", 200, 200, &starter);
    CSprite* first = AddBrick("Normal", 240, 200);
    CSprite* second = AddBrick("Normal", 280, 200);
    CSprite* other = AddBrick("3 Hit", 200, 220);
    Destroy(source, false, 49.0f);
    EXPECT_EQ(Brick(first)->typeChangeCountdown, 6);
    EXPECT_EQ(Brick(second)->typeChangeCountdown, 0);
    EXPECT_EQ(Brick(other)->typeChangeCountdown, 0);
    // Until the countdown runs out the new type is only pending.
    EXPECT_EQ(Brick(first)->GetPendingBrickType(), kBrickExploding);
    Frames(6);
    EXPECT_EQ(Brick(first)->GetBrickType(), kBrickExploding);
    // Passed on in the same frame, to a brick that comes later in the list and counts at once.
    EXPECT_EQ(Brick(second)->typeChangeCountdown, 5);
    EXPECT_TRUE(TakeSound("Brick Change.wav"));
    Frames(5);
    EXPECT_EQ(Brick(second)->GetBrickType(), kBrickExploding);
}

// A floating brick with reset properties has no path and stays at x 30; the mover with ranges 0
// and 10 and speed 60 gets a two-point path and advances 1 a frame here, 130 to 133 over three
// frames.
TEST_F(BrickAITest, FloatingBrickFollowsItsPathAndAZeroRangeStays) {
    CFloatingBrick still;
    still.ResetProperties();
    CSprite* resting = AddBrick("Normal", 30, 20, &still);
    CFloatingBrick mover;
    mover.ResetProperties();
    mover.positionX = 100;
    mover.positionY = 100;
    mover.range1 = 0;
    mover.range2 = 10;
    mover.speed = 60;
    CSprite* moving = AddBrick("Normal", 130, 120, &mover);
    ASSERT_EQ(Brick(moving)->path.size(), 2u);
    Frames(3);
    EXPECT_TRUE(Brick(resting)->path.empty());
    EXPECT_FLOAT_EQ(resting->position.x, 30.0f);
    EXPECT_FLOAT_EQ(moving->position.x, 133.0f);
}

// A Penalty brick takes 50 off the 100 already scored, giving 50.
TEST_F(BrickAITest, NegativeScoreSubtracts) {
    stats->GetCurrentGame()->pointsScored = 100;
    CSprite* brick = AddBrick("Penalty", 100, 100);
    (void)Hit(brick, BrickFace::Top, false);
    EXPECT_EQ(Score(), 50u);
}

// Releasing from a Normal brick frees nothing; from a Trapped Ball brick it destroys the brick
// without scoring and frees one ball with equal x and y velocity, that is 45 degrees, at a speed
// of about 10/3, marked released.
TEST_F(BrickAITest, TrappedBallLeavesAtFortyFiveDegrees) {
    CSprite* brick = AddBrick("Trapped Ball", 100, 100);
    CSprite* normal = AddBrick("Normal", 200, 100);
    CBrickAI::Of(normal)->ReleaseTrappedBall(normal);
    EXPECT_EQ(field->releasedBalls.GetCount(), 0);
    CBrickAI::Of(brick)->ReleaseTrappedBall(brick);
    EXPECT_TRUE(Dead(brick));
    ASSERT_EQ(field->releasedBalls.GetCount(), 1);
    CSprite* ball = field->releasedBalls.GetHead();
    EXPECT_FLOAT_EQ(ball->velocity.x, ball->velocity.y);
    EXPECT_NEAR(ball->velocity.Length(), 3.3333333f, 1e-3f);
    EXPECT_EQ(Ball(ball)->released, 1);
    EXPECT_EQ(Score(), 0u);
    // A released ball never harms a brick.
    CBallAI::HitBrick(ball, normal, 0);
    EXPECT_FALSE(Dead(normal));
}

// An ordinary Power Up brick adds one capsule when hit; one with forcePowerUp set to 15 adds a
// second.
TEST_F(BrickAITest, PowerUpBrickReleasesACapsule) {
    CSprite* brick = AddBrick("Power Up", 100, 100);
    (void)Hit(brick, BrickFace::Top, false);
    EXPECT_EQ(field->powerUps.GetCount(), 1);
    CFloatingBrick forcing;
    forcing.ResetProperties();
    forcing.forcePowerUp = 15;
    CSprite* forced = AddBrick("Power Up", 200, 100, &forcing);
    (void)Hit(forced, BrickFace::Top, false);
    EXPECT_EQ(field->powerUps.GetCount(), 2);
}

}  // namespace
