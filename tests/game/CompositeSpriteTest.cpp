// Composite sprites: parts drawn in order with their offsets, hidden and non-collidable parts, the
// union of bounds, and the position before the last move.
#include "game/CompositeSprite.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/graphics/Frame.h"
#include "tests/game/SpriteTestSupport.h"

namespace {

using namespace spritetest;

// With no parts, Draw and DrawShadow still reach the AI once each, while bounds, part count and
// frames all come back empty or null.
TEST(CompositeSpriteTest, WithoutPartsNothingIsDrawnButTheBehaviourIsCalled) {
    CFrame target;
    target.Create(16, 16, 8);
    Calls calls;
    CCompositeSprite sprite;
    (void)sprite.AddAI(std::make_unique<CCountingAI>(&calls));
    sprite.Draw(&target);
    sprite.DrawShadow(&target);
    EXPECT_EQ(calls.draws, 1);
    EXPECT_EQ(calls.shadows, 1);
    // Bounds start non-empty, so the empty result proves GetBounds overwrites them.
    CRect bounds(1, 2, 3, 4);
    sprite.GetBounds(&bounds);
    EXPECT_EQ(bounds, CRect());
    EXPECT_EQ(sprite.GetPartCount(), 0);
    EXPECT_EQ(sprite.GetCurrentFrame(), nullptr);
    EXPECT_EQ(sprite.GetPartFrame(0), nullptr);
}

// Parts draw at the sprite position plus their offset: the hull's pixel lands at (20, 20) and the
// fin, offset (10, -3), at (30, 17), both with Solid's value 7.
TEST(CompositeSpriteTest, PartsDrawAtTheirOffsetsAndHiddenPartsAreLeftOut) {
    auto hull = Solid(4, 4);
    auto fin = Solid(2, 2);
    CCompositeSprite sprite;
    sprite.AddPart(hull.get());
    sprite.AddSequencePart(fin.get(), 4);
    ASSERT_EQ(sprite.GetPartCount(), 2);
    EXPECT_EQ(sprite.GetPart(1)->flags, CSpritePart::kVisible | CSpritePart::kCollidable);
    sprite.GetPart(1)->offset = CSpritePoint{10, -3};
    sprite.SetPosition(CVector2D(20, 20));
    EXPECT_EQ(sprite.GetCurrentFrame(), sprite.GetPartFrame(0));
    EXPECT_EQ(sprite.GetPartOffset(1).x, 10);

    CFrame target;
    target.Create(64, 64, 8);
    sprite.Draw(&target);
    EXPECT_EQ(*target.PixelAddress(20, 20), 7);
    EXPECT_EQ(*target.PixelAddress(30, 17), 7);
    CRect bounds;
    sprite.GetBounds(&bounds);
    EXPECT_EQ(bounds, CRect(0, 0, 4, 4));  // offsets are not applied

    // With the fin hidden, neither Draw nor DrawShadow touches (30, 17); with both parts hidden
    // the bounds are empty.
    sprite.GetPart(1)->flags &= ~CSpritePart::kVisible;
    CFrame again;
    again.Create(64, 64, 8);
    sprite.Draw(&again);
    sprite.DrawShadow(&again);
    EXPECT_EQ(*again.PixelAddress(30, 17), 0);
    sprite.GetPart(0)->flags &= ~CSpritePart::kVisible;
    sprite.GetBounds(&bounds);
    EXPECT_EQ(bounds, CRect());
}

// The wide frame's offset puts it at (-3, -8) to (3, -6); the union with the small part's (0, 0)
// to (2, 2) gives (-3, -8, 3, 2).
TEST(CompositeSpriteTest, BoundsAreTheUnionOfTheVisibleParts) {
    std::vector<std::unique_ptr<CFrame>> frames;
    auto offsetFrame = Block(6, 2, 0, 0, 6, 2);
    offsetFrame->SetOffset(-3, -8);
    frames.push_back(std::move(offsetFrame));
    auto wide = SequenceOf(std::move(frames));
    auto small = Solid(2, 2);
    CCompositeSprite sprite;
    sprite.AddPart(small.get());
    sprite.AddPart(wide.get());
    CRect bounds;
    sprite.GetBounds(&bounds);
    EXPECT_EQ(bounds, CRect(-3, -8, 3, 2));
}

// At (10, 10) and (12, 12) the two 4 × 4 blocks share pixels; making b's part non-collidable stops
// the overlap both ways.
TEST(CompositeSpriteTest, NonCollidablePartsAreIgnoredByPixelTests) {
    auto block = Solid(4, 4);
    CCompositeSprite a;
    a.AddPart(block.get());
    a.SetPosition(CVector2D(10, 10));
    CCompositeSprite b;
    b.AddPart(block.get());
    b.SetPosition(CVector2D(12, 12));
    EXPECT_TRUE(a.Overlaps(&b));
    b.GetPart(0)->flags &= ~CSpritePart::kCollidable;
    EXPECT_FALSE(a.Overlaps(&b));
    EXPECT_FALSE(b.Overlaps(&a));
    b.GetPart(0)->flags |= CSpritePart::kCollidable;
    // Unlike bounds, pixel tests do apply offsets: moved 20 right, b's part spans 32 to 36 and
    // misses a's 10 to 14.
    b.GetPart(0)->offset = CSpritePoint{20, 0};
    EXPECT_FALSE(a.Overlaps(&b));
}

// With damping 1, Update moves (5, 6) by velocity (1, 1) to (6, 7) and remembers (5, 6); an AI
// that stops motion keeps the position, yet the previous position is still taken.
TEST(CompositeSpriteTest, ThePreviousPositionIsTakenBeforeEveryUpdate) {
    Calls calls;
    CCompositeSprite sprite;
    sprite.SetPosition(CVector2D(5, 6));
    sprite.velocity = CVector2D(1, 1);
    sprite.damping = 1.0f;
    sprite.Update();
    EXPECT_EQ(*sprite.GetPreviousPosition(), CVector2D(5, 6));
    EXPECT_EQ(sprite.position, CVector2D(6, 7));

    auto ai = std::make_unique<CCountingAI>(&calls);
    ai->stopMotion = true;
    (void)sprite.AddAI(std::move(ai));
    sprite.position = CVector2D(40, 41);
    sprite.Update();
    EXPECT_EQ(*sprite.GetPreviousPosition(), CVector2D(40, 41));
    EXPECT_EQ(sprite.position, CVector2D(40, 41));
}

}  // namespace
