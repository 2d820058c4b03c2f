// The sprite window: fitted to its sprite so that the picture's top-left corner is the window's
// origin, the sprite's behaviours run by the window's update, and a null sprite left as an empty
// window of the old size.
#include "game/SpriteWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/graphics/Frame.h"
#include "engine/graphics/Sequence.h"
#include "game/Sprite.h"
#include "tests/game/SpriteTestSupport.h"

namespace {

using namespace spritetest;

// A behaviour that notes its updates and its deletion with the sprite.
class CWatchedAI : public CCountingAI {
public:
    CWatchedAI(Calls* calls, bool* deleted) : CCountingAI(calls), deleted(deleted) {}
    ~CWatchedAI() override { *deleted = true; }

    bool* deleted;
};

// A 40 x 20 block whose hotspot is its middle: bounds (-20, -10)-(20, 10).
std::unique_ptr<CSequence> CentredBlock() {
    std::vector<std::unique_ptr<CFrame>> frames;
    frames.push_back(Block(40, 20, 0, 0, 40, 20));
    frames.back()->SetOffset(-20, -10);
    return SequenceOf(std::move(frames));
}

std::unique_ptr<CSprite> MakeSprite(CSequence* sequence, Calls* calls, bool* deleted) {
    auto sprite = std::make_unique<CSprite>();
    (void)sprite->SetSequence(sequence);
    (void)sprite->AddAI(std::make_unique<CWatchedAI>(calls, deleted));
    return sprite;
}

int CountInk(CFrame& frame) {
    int ink = 0;
    for (int y = 0; y < frame.GetHeight(); ++y) {
        for (int x = 0; x < frame.GetWidth(); ++x) {
            ink += *frame.PixelAddress(x, y) != 0 ? 1 : 0;
        }
    }
    return ink;
}

// A child that counts its updates: the sprite window runs none of its children.
class CChildProbe : public CJWindow {
public:
    CChildProbe() : CJWindow(nullptr, "probe") {}
    void Update(float) override { ++updates; }
    int updates = 0;
};

TEST(SpriteWindowTest, FitsItselfToTheSpriteAndPutsThePictureAtItsOrigin) {
    auto sequence = CentredBlock();
    Calls calls;
    bool deleted = false;
    SpriteWindow window(nullptr, MakeSprite(sequence.get(), &calls, &deleted));
    EXPECT_STREQ(window.GetText(), "~SpriteWindow");
    EXPECT_EQ(window.GetWidth(), 40);
    EXPECT_EQ(window.GetHeight(), 20);
    CSprite* sprite = window.GetSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->position.x, 20.0f);
    EXPECT_EQ(sprite->position.y, 10.0f);
    EXPECT_EQ(sprite->drawnX, 20);
    EXPECT_EQ(sprite->drawnY, 10);

    // Drawn into a surface of the window's size, the block covers it exactly.
    CFrame target;
    target.Create(41, 21, 8);
    window.Draw(&target);
    EXPECT_EQ(CountInk(target), 40 * 20);
    EXPECT_EQ(*target.PixelAddress(0, 0), 7);
    EXPECT_EQ(*target.PixelAddress(39, 19), 7);
    EXPECT_EQ(*target.PixelAddress(40, 20), 0);

    // The update runs the sprite's behaviours, not the window's children.
    auto* child =
        window.AddChild(std::make_unique<CChildProbe>(), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    window.Update(1.0f / 60.0f);
    window.Update(1.0f / 60.0f);
    EXPECT_EQ(calls.updates, 2);
    EXPECT_EQ(child->updates, 0);
    EXPECT_EQ(calls.draws, 1);
    EXPECT_FALSE(deleted);
}

TEST(SpriteWindowTest, SetSpriteDeletesTheOldOneAndNullLeavesAnEmptyWindowOfTheOldSize) {
    auto centred = CentredBlock();
    auto corner = Solid(12, 30);
    Calls firstCalls;
    Calls secondCalls;
    bool firstDeleted = false;
    bool secondDeleted = false;
    {
        SpriteWindow window(nullptr, MakeSprite(centred.get(), &firstCalls, &firstDeleted));
        window.SetSprite(MakeSprite(corner.get(), &secondCalls, &secondDeleted));
        EXPECT_TRUE(firstDeleted);
        EXPECT_EQ(window.GetWidth(), 12);
        EXPECT_EQ(window.GetHeight(), 30);
        EXPECT_EQ(window.GetSprite()->drawnX, 0);

        window.SetSprite(nullptr);
        EXPECT_TRUE(secondDeleted);
        EXPECT_EQ(window.GetSprite(), nullptr);
        EXPECT_EQ(window.GetWidth(), 12);
        EXPECT_EQ(window.GetHeight(), 30);
        CFrame target;
        target.Create(40, 40, 8);
        window.Draw(&target);
        window.Update(1.0f / 60.0f);
        EXPECT_EQ(CountInk(target), 0);
    }
    // A window made without a sprite has no size until it gets one; destroying a window deletes its sprite.
    bool thirdDeleted = false;
    Calls thirdCalls;
    {
        SpriteWindow window(nullptr, nullptr);
        EXPECT_EQ(window.GetWidth(), 0);
        window.SetSprite(MakeSprite(centred.get(), &thirdCalls, &thirdDeleted));
        EXPECT_EQ(window.GetWidth(), 40);
    }
    EXPECT_TRUE(thirdDeleted);
}

}  // namespace
