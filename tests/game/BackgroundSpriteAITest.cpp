// The background creatures: their random draws in order on their own generators, their wrapping
// back into view, and their properties' file forms (angles in degrees, speeds finite).
#include "game/BackgroundSpriteAI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/FileBuf.h"
#include "engine/core/Random.h"
#include "engine/object/ObjectFile.h"
#include "game/CompositeSprite.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Both global generators and the test's own `expected` generator start from this seed, so the test
// can replay the behaviours' draws one by one.
constexpr uint32_t kSeed = 1234;

// Writes the object's text form into a memory stream opened for create, write and read. It then
// seeks back and reads everything into a string sized by the stream. The string is cut to what
// `Read` returned.
std::string WriteText(CObject& object) {
    CObjectFileStream stream;
    (void)stream.AttachMemoryStream(std::make_unique<CMemoryFileBuf>(), kOpenCreate | kOpenWrite | kOpenRead);
    object.WriteText(stream);
    std::string bytes(static_cast<size_t>(stream.GetSize()), '\0');
    stream.Seek(0);
    bytes.resize(stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size())));
    return bytes;
}

// A composite sprite with the behaviour attached, as a theme's generator makes it.
template <class AI>
std::unique_ptr<CCompositeSprite> Attach(std::unique_ptr<AI> behaviour) {
    auto sprite = std::make_unique<CCompositeSprite>();
    // The tests read the sprite's starting position, speed and animation right after this call,
    // with no update between. So the behaviour's start-up draws happen here.
    sprite->AddAI(std::move(behaviour));
    return sprite;
}

// Builds a behaviour with its properties reset to defaults before a test changes them.
template <class AI>
std::unique_ptr<AI> Make() {
    auto behaviour = std::make_unique<AI>();
    behaviour->ResetProperties();
    return behaviour;
}

// `SetUp` reseeds both global generators before every test. The `expected` generator, seeded the
// same, is advanced by each test in the order the behaviour should draw.
class BackgroundSpriteAITest : public ::testing::Test {
protected:
    void SetUp() override {
        GameplayRandom().Seed(kSeed);
        ShellRandom().Seed(kSeed);
    }
    CRandom expected{kSeed};
};

// `minSpeed` 6 and `maxSpeed` 30 appear as draws between 0.1 and 0.5, which is each divided by 60.
// The order is vertical speed, horizontal speed, y in 0..480, x in 0..501, then the animation
// position.
TEST_F(BackgroundSpriteAITest, PlanktonDrawsSpeedsThenPlaceThenAnimation) {
    auto plankton = Make<CPlanktonAI>();
    plankton->minSpeed = 6.0f;
    plankton->maxSpeed = 30.0f;
    auto sprite = Attach(std::move(plankton));
    const float vy = expected.Float(0.1f, 0.5f);
    const float vx = expected.Float(0.1f, 0.5f);
    const int y = expected.Range(0, 480);
    const int x = expected.Range(0, 501);
    const float at = expected.Float(0.0f, 1.0f);
    EXPECT_EQ(sprite->velocity, CVector2D(vx, vy));
    EXPECT_EQ(sprite->position, CVector2D(static_cast<float>(x), static_cast<float>(y)));
    EXPECT_EQ(sprite->drawnX, x);
    // Plankton keeps a damping of 1, so its speed does not decay.
    EXPECT_EQ(sprite->damping, 1.0f);
    ASSERT_EQ(sprite->GetPartCount(), 1);
    EXPECT_EQ(sprite->GetPart(0)->sequencePosition.GetPosition(), at);
    // The shell generator is left alone.
    EXPECT_EQ(ShellRandom().GetDraws(), CRandom(kSeed).GetDraws());
}

// With `maxSpeed` 0 the plankton does not move over 100 updates.
TEST_F(BackgroundSpriteAITest, StillPlanktonStaysAndWrappingPlanktonComesBack) {
    auto plankton = Make<CPlanktonAI>();
    plankton->maxSpeed = 0.0f;
    auto sprite = Attach(std::move(plankton));
    const CVector2D start = sprite->position;
    for (int i = 0; i < 100; ++i) {
        sprite->Update();
    }
    EXPECT_EQ(sprite->position, start);

    // Past the right edge: back at x 0 at a random height; past the bottom: back at the top.
    for (int i = 0; i < 5; ++i) {
        (void)expected.Next();
    }
    // The five `Next` calls skip the five draws made at attach, one each, so `expected` lines up
    // with the gameplay generator again. At x 502 the plankton returns to x 0 at a newly drawn
    // height.
    sprite->SetPosition(CVector2D(502.0f, 100.0f));
    sprite->Update();
    EXPECT_EQ(sprite->position, CVector2D(0.0f, static_cast<float>(expected.Range(0, 480))));
    // At y 481 it returns to y 0 at a newly drawn x in 0..501.
    sprite->SetPosition(CVector2D(20.0f, 481.0f));
    sprite->Update();
    EXPECT_EQ(sprite->position, CVector2D(static_cast<float>(expected.Range(0, 501)), 0.0f));
}

// At attach the fish draws an animation position, then an edge offset in -160..-30 that its start
// ignores, then a height in 40..480. It then picks a side with `Int(10) < 5`, an x across
// -100..740, and a speed in 30..50. Its x velocity is that speed over 60, signed by the side.
TEST_F(BackgroundSpriteAITest, FishStartAnywhereAndReenterAtAnEdge) {
    auto fish = Make<CFishAI>();
    auto sprite = Attach(std::move(fish));
    const float at = expected.Float(0.0f, 1.0f);
    (void)expected.Float(-160.0f, -30.0f);
    const float y = expected.Float(40.0f, 480.0f);
    const bool right = expected.Int(10) < 5;
    const float x = expected.Float(-100.0f, 740.0f);
    const float speed = expected.Float(30.0f, 50.0f);
    EXPECT_EQ(sprite->GetPart(0)->sequencePosition.GetPosition(), at);
    EXPECT_EQ(sprite->position, CVector2D(x, y));
    EXPECT_EQ(sprite->velocity, CVector2D((right ? speed : -speed) / 60.0f, 0.0f));
    // The gameplay generator is untouched, so the fish draws only from the shell generator.
    EXPECT_EQ(GameplayRandom().GetDraws(), CRandom(kSeed).GetDraws());

    // Leaving at either side: a new side, height and speed, just off that side's edge.
    for (int exits = 0; exits < 20; ++exits) {
        // Exits alternate between past the right edge at 741 and past the left edge at -101.
        sprite->SetPosition(CVector2D(exits % 2 == 0 ? 741.0f : -101.0f, 0.0f));
        sprite->Update();
        const float behind = expected.Float(-160.0f, -30.0f);
        const float height = expected.Float(40.0f, 480.0f);
        const bool swimsRight = expected.Int(10) < 5;
        const float newSpeed = expected.Float(30.0f, 50.0f);
        // A right-swimmer re-enters at the drawn offset itself, so -100 gives x -100. A
        // left-swimmer re-enters at 480 minus it, so -100 gives x 580. The ranges become -160..-30
        // and 510..640.
        const float newX = swimsRight ? behind : 480.0f - behind;
        const float vx = (swimsRight ? newSpeed : -newSpeed) / 60.0f;
        // The sprite's own motion follows the behaviour in the same update.
        EXPECT_EQ(sprite->position, CVector2D(newX + vx, height));
        EXPECT_EQ(sprite->velocity.x, vx);
        EXPECT_TRUE(swimsRight ? (newX >= -160.0f && newX < -30.0f) : (newX > 510.0f && newX <= 640.0f));
    }
}

// Both angles are 0, so the drift is straight along x. Speeds 60..120 become 1..2 per update. The
// start draws speed, angle, y, x, then the animation position.
TEST_F(BackgroundSpriteAITest, DebrisWithoutAngleDriftsRightAndReentersOnTheLeft) {
    auto debris = Make<CRandomDebrisAI>();
    debris->minAngle = 0.0f;
    debris->maxAngle = 0.0f;
    debris->minSpeed = 60.0f;
    debris->maxSpeed = 120.0f;
    auto sprite = Attach(std::move(debris));
    const float speed = expected.Float(1.0f, 2.0f);
    (void)expected.Float(0.0f, 0.0f);
    EXPECT_EQ(sprite->velocity, CVector2D(speed, 0.0f));
    const int y = expected.Range(0, 480);
    const int x = expected.Range(0, 501);
    EXPECT_EQ(sprite->position, CVector2D(static_cast<float>(x), static_cast<float>(y)));
    (void)expected.Float(0.0f, 1.0f);

    // At x 602, past the right edge, it re-enters at x -100 with a new speed, angle and height,
    // but no new x or animation draw. It then moves `newSpeed` in the same update.
    sprite->SetPosition(CVector2D(602.0f, 10.0f));
    sprite->Update();
    const float newSpeed = expected.Float(1.0f, 2.0f);
    (void)expected.Float(0.0f, 0.0f);
    const float height = static_cast<float>(expected.Range(0, 480));
    // The motion follows the wrap in the same update.
    EXPECT_EQ(sprite->velocity, CVector2D(newSpeed, 0.0f));
    EXPECT_EQ(sprite->position, CVector2D(-100.0f + newSpeed, height));
}

// With `maxSpeed` 0 it does not move after wrapping. Past the left edge it jumps to x 601, past
// the bottom to y -100, and past the top to y 580. The other coordinate is redrawn in 0..480 or
// 0..501.
TEST_F(BackgroundSpriteAITest, DebrisWrapsEachEdgeInTurn) {
    auto debris = Make<CRandomDebrisAI>();
    debris->maxSpeed = 0.0f;
    auto sprite = Attach(std::move(debris));
    // `fixedX` says whether the wrap sets x (true) or y, and `fixed` is the value it must take.
    const struct {
        CVector2D from;
        bool fixedX;
        float fixed;
    } cases[] = {{{-101.0f, 5.0f}, true, 601.0f}, {{5.0f, 581.0f}, false, -100.0f}, {{5.0f, -101.0f}, false, 580.0f}};
    for (const auto& c : cases) {
        sprite->SetPosition(c.from);
        sprite->Update();
        EXPECT_EQ(c.fixedX ? sprite->position.x : sprite->position.y, c.fixed);
        const float other = c.fixedX ? sprite->position.y : sprite->position.x;
        EXPECT_GE(other, 0.0f);
        EXPECT_LE(other, c.fixedX ? 480.0f : 501.0f);
    }
}

// A Max Angle of 90 in the file loads as pi/2 radians. A nan Min Angle and an inf Max Speed are
// refused and leave the defaults of 0 and 5.
TEST(BackgroundSpriteAIProperties, AnglesAreWrittenInDegreesAndNonFiniteValuesAreRefused) {
    CRandomDebrisAI debris;
    debris.ResetProperties();
    testenv::WriteFile("debris.txt", "CRandomDebrisAI\n{\nMax Angle=90\nMin Angle=nan\nMax Speed=inf\n}\n");
    ASSERT_TRUE(debris.LoadFromTextFile("debris.txt", kOpenLiteral));
    EXPECT_EQ(debris.maxAngle, 1.5707964f);
    EXPECT_EQ(debris.minAngle, 0.0f);
    EXPECT_EQ(debris.maxSpeed, 5.0f);

    // An untouched object supplies the defaults written below. A Max Angle of 360 degrees is
    // written back in degrees.
    CRandomDebrisAI defaults;
    defaults.ResetProperties();
    CFishAI fish;
    fish.ResetProperties();
    EXPECT_EQ(fish.minimumSpeed, 30.0f);
    EXPECT_EQ(fish.maximumSpeed, 50.0f);
    const std::string text = WriteText(defaults);
    EXPECT_NE(text.find("Max Angle=360\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Min Angle=0\r\n"), std::string::npos);
    EXPECT_NE(text.find("Max Speed=5\r\n"), std::string::npos);
}

}  // namespace
