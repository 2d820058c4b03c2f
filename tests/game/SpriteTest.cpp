// Sprites: motion with damping and acceleration, lifetimes, behaviour chains, drawing and its
// behaviour hooks, box and pixel-exact overlaps, and playing a sequence once.
#include "game/Sprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/graphics/Frame.h"
#include "game/SpriteAI.h"
#include "game/SpriteList.h"
#include "tests/game/SpriteTestSupport.h"

namespace {

using namespace spritetest;

TEST(SpriteTest, ANewSpriteIsActiveCollidableAndDamped) {
    auto sprite = std::make_unique<CSprite>();
    EXPECT_EQ(sprite->flags, CSprite::kActive | CSprite::kCollidable);
    EXPECT_EQ(sprite->damping, 0.95f);
    EXPECT_EQ(sprite->lifetime, 0u);
    EXPECT_EQ(sprite->sequence, nullptr);
    EXPECT_NE(sprite->blitType, nullptr);
    EXPECT_EQ(sprite->GetCurrentFrame(), nullptr);
    EXPECT_EQ(sprite->GetCollisionPolygon(), nullptr);
    EXPECT_EQ(sprite->GetPartCount(), 1);
    // A new sprite's previous position is its own position field, and it counts as one part.
    EXPECT_EQ(sprite->GetPreviousPosition(), &sprite->position);
}

// With damping 1, two updates of (2, -1) from (10, 10) give (14, 8), and drawnX follows the
// position.
TEST(SpriteTest, MotionAddsAccelerationThenDamps) {
    CSprite sprite;
    sprite.SetPosition(CVector2D(10, 10));
    sprite.velocity = CVector2D(2, -1);
    sprite.damping = 1.0f;
    sprite.Update();
    sprite.Update();
    EXPECT_EQ(sprite.position, CVector2D(14, 8));
    EXPECT_EQ(sprite.drawnX, 14);

    CSprite damped;
    damped.velocity = CVector2D(10, 0);
    damped.acceleration = CVector2D(2, 0);
    // Acceleration is added before damping and the position moves by the damped velocity: (10 + 2)
    // * 0.95 = 11.4 for both.
    damped.Update();
    EXPECT_FLOAT_EQ(damped.velocity.x, 12.0f * 0.95f);
    EXPECT_FLOAT_EQ(damped.position.x, 12.0f * 0.95f);

    // Halves round to even: 2.5 becomes 2 and 3.5 becomes 4.
    CSprite ties;
    ties.damping = 1.0f;
    ties.velocity = CVector2D(2.5f, 3.5f);
    ties.Update();
    EXPECT_EQ(ties.drawnX, 2);  // ties to even
    EXPECT_EQ(ties.drawnY, 4);
}

TEST(SpriteTest, ALifetimeOfThreeGivesThreeUpdates) {
    Calls calls;
    CSpriteList list;
    // AddToList returns the sprite, now the list's head, with a lifetime of three updates.
    CSprite* sprite = CSprite::AddToList(std::make_unique<CSprite>(), &list, 3);
    ASSERT_EQ(sprite, list.GetHead());
    (void)sprite->AddAI(std::make_unique<CCountingAI>(&calls));
    for (int i = 0; i < 3; ++i) {
        sprite->Update();
        EXPECT_EQ(sprite->flags & CSprite::kDead, 0u) << i;
    }
    // The fourth update marks it dead without running the behaviour, which counted only three.
    sprite->Update();
    EXPECT_NE(sprite->flags & CSprite::kDead, 0u);
    EXPECT_EQ(calls.updates, 3);
}

// Tells when its sprite, and with it the behaviour, is deleted.
class CDeletionWatch : public CSpriteAI {
public:
    explicit CDeletionWatch(bool* deleted) : deleted(deleted) {}
    ~CDeletionWatch() override { *deleted = true; }
    void Update(CSprite*, int) override {}

private:
    bool* deleted;
};

TEST(SpriteTest, WithoutAListNothingKeepsTheSprite) {
    bool deleted = false;
    auto sprite = std::make_unique<CSprite>();
    (void)sprite->AddAI(std::make_unique<CDeletionWatch>(&deleted));
    // With no list the sprite is deleted at once and the call returns null.
    EXPECT_EQ(CSprite::AddToList(std::move(sprite), nullptr, 3), nullptr);
    EXPECT_TRUE(deleted);
}

TEST(SpriteTest, ABehaviourStoppingTheMotionHoldsTheSpriteThisFrame) {
    Calls calls;
    CSprite sprite;
    sprite.velocity = CVector2D(5, 5);
    auto ai = std::make_unique<CCountingAI>(&calls);
    ai->stopMotion = true;
    (void)sprite.AddAI(std::move(ai));
    // The behaviour sets kNoMotion during the update, so the velocity of (5, 5) is not applied
    // that frame.
    sprite.Update();
    EXPECT_EQ(sprite.position, CVector2D(0, 0));
    EXPECT_EQ(calls.updates, 1);

    // Chains forward when a behaviour asks for it; an inactive sprite does nothing.
    Calls second;
    (void)sprite.AddAI(std::make_unique<CCountingAI>(&second));
    // Both behaviours run because CCountingAI passes each update on through UpdateNext.
    sprite.Update();
    EXPECT_EQ(second.updates, 1);
    sprite.SetActive(false);
    // Inactive, the sprite runs no behaviour, so the first count stays at 2.
    sprite.Update();
    EXPECT_EQ(calls.updates, 2);
}

TEST(SpriteTest, DrawingCallsTheBehaviourOnlyWhenActive) {
    CFrame target;
    target.Create(32, 32, 8);
    Calls calls;
    CSprite sprite;
    (void)sprite.AddAI(std::make_unique<CCountingAI>(&calls));
    sprite.Draw(&target);  // no frame, still the hook
    sprite.DrawShadow(&target);
    // Each hook runs once even with no frame to draw; once the sprite is inactive neither runs.
    EXPECT_EQ(calls.draws, 1);
    EXPECT_EQ(calls.shadows, 1);
    sprite.SetActive(false);
    sprite.Draw(&target);
    sprite.DrawShadow(&target);
    EXPECT_EQ(calls.draws, 1);
    EXPECT_EQ(calls.shadows, 1);

    auto picture = Solid(4, 4);
    CSprite shown;
    // SetSequence returns 1 for this one-frame sequence, whose single frame takes the whole turn
    // of 2π.
    EXPECT_EQ(shown.SetSequence(picture.get()), 1);
    EXPECT_FLOAT_EQ(shown.anglePerFrame, 6.2831855f);
    shown.SetPosition(CVector2D(10, 12));
    // With the hotspot at the top left, the 4 x 4 block lands on (10, 12) to (13, 15); x 14 is
    // past it.
    shown.Draw(&target);
    EXPECT_EQ(*target.PixelAddress(10, 12), 7);
    EXPECT_EQ(*target.PixelAddress(13, 15), 7);
    EXPECT_EQ(*target.PixelAddress(14, 12), 0);
    CRect bounds;
    // The bounds are the frame's own, not moved by the position.
    shown.GetBounds(&bounds);
    EXPECT_EQ(bounds, CRect(0, 0, 4, 4));
    // An index past the only frame yields no current or visible frame rather than a wrapped one.
    shown.frameIndex = 1;
    EXPECT_EQ(shown.GetCurrentFrame(), nullptr);
    EXPECT_EQ(shown.GetVisibleFrame(0), nullptr);
}

TEST(SpriteTest, TheBoxTestTakesTheOtherAsABrick) {
    CSprite ball;
    CSprite brick;
    brick.SetPosition(CVector2D(100, 100));
    // The half size is shared by every sprite, so it is put back to 8 before the dead-brick case,
    // leaving only the flag to decide.
    CSprite::SetBoxHalfSize(8.0f);
    ball.SetPosition(CVector2D(124, 100));  // 124 - 8 <= 116
    // Edges that meet count as overlapping; half a pixel further they do not.
    EXPECT_TRUE(ball.OverlapsBox(&brick));
    ball.SetPosition(CVector2D(124.5f, 100));
    EXPECT_FALSE(ball.OverlapsBox(&brick));
    ball.SetPosition(CVector2D(100, 83));  // 83 + 8 >= 91
    EXPECT_TRUE(ball.OverlapsBox(&brick));
    CSprite::SetBoxHalfSize(3.0f);
    // A half size of 3 no longer reaches from y 83.
    EXPECT_FALSE(ball.OverlapsBox(&brick));
    CSprite::SetBoxHalfSize(8.0f);
    brick.flags |= CSprite::kDead;
    EXPECT_FALSE(ball.OverlapsBox(&brick));
}

TEST(SpriteTest, PixelOverlapsNeedCoveredPixelsAndLiveSprites) {
    // A hollow square: only its border is set.
    std::vector<std::unique_ptr<CFrame>> frames;
    auto ring = Block(10, 10, 0, 0, 10, 10);
    for (int y = 2; y < 8; ++y) {
        for (int x = 2; x < 8; ++x) {
            *ring->PixelAddress(x, y) = 0;
        }
    }
    frames.push_back(std::move(ring));
    auto hollow = SequenceOf(std::move(frames));
    auto dot = Solid(2, 2);

    CSprite a;
    CSprite b;
    (void)a.SetSequence(hollow.get());
    (void)b.SetSequence(dot.get());
    a.SetPosition(CVector2D(20, 20));
    // a covers 20 to 29 with its hole at 22 to 27, so the dot at 24 to 25 touches no set pixel.
    b.SetPosition(CVector2D(24, 24));  // inside the hole
    EXPECT_FALSE(a.Overlaps(&b));
    b.SetPosition(CVector2D(20, 24));  // on the border
    // At x 20 to 21 the dot lies on the border, and the answer is the same either way round.
    EXPECT_TRUE(a.Overlaps(&b));
    EXPECT_TRUE(b.Overlaps(&a));
    b.SetPosition(CVector2D(30, 24));  // boxes touch at an edge only
    // The dot at 30 starts where a's box ends, so no pixel is shared.
    EXPECT_FALSE(a.Overlaps(&b));
    b.SetPosition(CVector2D(20, 24));

    // Being dead, inactive or not collidable each stops the overlap in both directions.
    for (uint32_t change : {CSprite::kDead, CSprite::kActive, CSprite::kCollidable}) {
        CSprite c;
        (void)c.SetSequence(dot.get());
        c.SetPosition(CVector2D(20, 24));
        if (change == CSprite::kDead) {
            c.flags |= CSprite::kDead;
        } else {
            c.flags &= ~change;
        }
        EXPECT_FALSE(a.Overlaps(&c)) << change;
        EXPECT_FALSE(c.Overlaps(&a)) << change;
    }
}

TEST(SpriteTest, FramesOverlapComparesTheSharedRectangleOnly) {
    auto left = Block(8, 8, 0, 0, 4, 8);
    auto right = Block(8, 8, 4, 0, 8, 8);
    // Compared whole, left's ink in columns 0 to 3 never meets right's in 4 to 7.
    EXPECT_FALSE(CSprite::FramesOverlap(left.get(), CRect(0, 0, 8, 8), right.get(), CRect(0, 0, 8, 8)));
    // The rectangles are matched position by position, putting left's inked columns 0 to 3 against
    // right's inked 4 to 7.
    EXPECT_TRUE(CSprite::FramesOverlap(left.get(), CRect(0, 0, 4, 8), right.get(), CRect(4, 0, 8, 8)));
    // A larger rectangle grows the scratch frames; a smaller one after it still compares its area only.
    auto big = Block(64, 64, 0, 0, 64, 64);
    EXPECT_TRUE(CSprite::FramesOverlap(big.get(), CRect(0, 0, 64, 64), big.get(), CRect(0, 0, 64, 64)));
    // Left's columns 4 to 7 are blank, so this is false however large the scratch frames have
    // grown.
    EXPECT_FALSE(CSprite::FramesOverlap(left.get(), CRect(4, 0, 8, 8), big.get(), CRect(0, 0, 4, 8)));
}

TEST(SpriteTest, PlayingASequenceOnceAtHalfSpeedShowsEachFrameTwice) {
    std::vector<std::unique_ptr<CFrame>> frames;
    for (int i = 0; i < 3; ++i) {
        frames.push_back(Block(2, 2, 0, 0, 2, 2));
    }
    auto sequence = SequenceOf(std::move(frames));
    CSprite sprite;
    (void)sprite.SetSequence(sequence.get());
    (void)sprite.AddAI(std::make_unique<CPlaySequenceOnceAI>(0.5f));
    std::vector<uint32_t> shown;
    // The loop stops at death, so at most six updates are recorded.
    for (int i = 0; i < 6 && (sprite.flags & CSprite::kDead) == 0; ++i) {
        sprite.Update();
        shown.push_back(sprite.frameIndex);
    }
    // At 0.5 a frame the index runs 0.5, 1, 1.5, 2, 2.5, 3 and its whole part is shown; at 3 it
    // passes the last frame, reads 0 and the sprite is dead.
    EXPECT_EQ(shown, (std::vector<uint32_t>{0, 1, 1, 2, 2, 0}));
    EXPECT_NE(sprite.flags & CSprite::kDead, 0u);

    CSprite whole;
    (void)whole.SetSequence(sequence.get());
    (void)whole.AddAI(std::make_unique<CPlaySequenceOnceAI>(1.0f));
    whole.Update();
    whole.Update();
    // At full speed two updates reach the last frame while still alive; the third passes it.
    EXPECT_EQ(whole.frameIndex, 2u);
    EXPECT_EQ(whole.flags & CSprite::kDead, 0u);
    whole.Update();
    EXPECT_NE(whole.flags & CSprite::kDead, 0u);
}

TEST(SpriteTest, ShotsAreRemovedAboveTheTopEdge) {
    CSprite shot;
    shot.damping = 1.0f;
    shot.SetPosition(CVector2D(50, -7));
    shot.velocity = CVector2D(0, -4);
    auto ai = std::make_unique<CRemoveWhenOffTopAI>(&shot, true);
    // The true argument makes it a big shot.
    EXPECT_TRUE(ai->IsBigShot());
    (void)shot.AddAI(std::move(ai));
    shot.Update();  // tests before it moves: -7 is still on the playfield
    EXPECT_EQ(shot.flags & CSprite::kDead, 0u);
    // This update tests y -11, reached by the first move, and marks the shot dead.
    shot.Update();
    EXPECT_NE(shot.flags & CSprite::kDead, 0u);
}

}  // namespace
