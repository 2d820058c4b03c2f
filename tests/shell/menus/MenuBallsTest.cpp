// The main menu's toy on a built set: the reset, plain reflections off the walls, the pointer on a
// wall pushing every ball and damping its bounces, the count growing on each completion up to 202,
// the drawing, and the animation step that neither divides by zero nor loops on an endless step.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "engine/app/ScreenSize.h"
#include "engine/core/Random.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/Frame.h"
#include "engine/input/Mouse.h"
#include "shell/Game.h"
#include "shell/menus/GameMenuBalls.h"
#include "tests/shell/BuiltSetGameTest.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

TEST(MenuBallPhaseTest, StepsGuardAnEmptySequenceAndWrapByTheRemainder) {
    EXPECT_FLOAT_EQ(MenuBallPhaseStep(12.0f, kStep, 8), 12.0f * kStep / 8.0f);
    EXPECT_EQ(MenuBallPhaseStep(12.0f, kStep, 0), 0.0f);
    EXPECT_EQ(MenuBallPhaseStep(std::numeric_limits<float>::infinity(), kStep, 8), 0.0f);
    EXPECT_EQ(MenuBallPhaseStep(12.0f, std::numeric_limits<float>::quiet_NaN(), 8), 0.0f);
    const struct {
        float phase;
        float step;
        float want;
    } cases[] = {
        {0.25f, 0.5f, 0.75f},
        {0.75f, 0.5f, 0.25f},
        {0.5f, 0.5f, 0.0f},
        {0.5f, 3.25f, 0.75f},
        // Steps no loop of "minus 1" would ever finish.
        {0.5f, 1e30f, 0.0f},
        {0.5f, std::numeric_limits<float>::infinity(), 0.0f},
        {0.5f, std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {0.5f, -0.75f, 0.75f},
    };
    for (const auto& c : cases) {
        const float next = AdvanceMenuBallPhase(c.phase, c.step);
        EXPECT_NEAR(next, c.want, 1e-6f) << c.phase << " + " << c.step;
        EXPECT_GE(next, 0.0f);
        EXPECT_LT(next, 1.0f);
    }
}

class MenuBallsTest : public BuiltSetGameTest {
protected:
    void SetUp() override {
        BuiltSetGameTest::SetUp();
        app = std::make_unique<CGame>(nullptr);
        game = static_cast<CGame*>(app.get());
        game->Load(nullptr);
        // The pointer far from every wall.
        CMouse::Get().OnMove(600, 20);
    }
    // One ball alone, where and how fast the case says.
    MenuBallToy& OneBall(const CVector2D& position, const CVector2D& velocity) {
        MenuBallToy& toy = GetMenuBallToy();
        toy.count = 1;
        toy.completionTimer = 0.0f;
        toy.balls[0].position = position;
        toy.balls[0].velocity = velocity;
        return toy;
    }
    std::unique_ptr<CApplication> app;
    CGame* game = nullptr;
};

TEST_F(MenuBallsTest, ResetScattersEightBallsInTheLeftPartAndEachIsDrawnWhereItStands) {
    const MenuBallToy& toy = GetMenuBallToy();
    ShellRandom().Seed(1234);
    GetMenuBallToy().Reset();
    const CVector2D first = toy.balls[0].position;
    EXPECT_EQ(toy.count, 8u);
    EXPECT_EQ(toy.completionTimer, 0.0f);
    for (const MenuBall& ball : toy.balls) {
        EXPECT_GE(ball.position.x, 58.0f);
        EXPECT_LT(ball.position.x, 122.0f);
        EXPECT_GE(ball.position.y, 60.0f);
        EXPECT_LT(ball.position.y, 406.0f);
        EXPECT_GE(ball.velocity.Length(), 149.99f);
        EXPECT_LT(ball.velocity.Length(), 190.01f);
        EXPECT_GE(ball.phase, 0.0f);
        EXPECT_LT(ball.phase, 1.0f);
    }
    ShellRandom().Seed(1234);
    GetMenuBallToy().Reset();
    EXPECT_EQ(toy.balls[0].position, first);
    // The ball shape is a 12-point circle as wide as the ball's picture.
    EXPECT_EQ(toy.ballShape.GetVertexCount(), 12u);
    EXPECT_EQ(toy.ballShape.GetBounds().Width(), 12);
    EXPECT_EQ(toy.outline.GetVertexCount(), 12u);
    EXPECT_EQ(toy.innerBlock.GetVertexCount(), 4u);

    // Each ball is drawn with its picture's hotspot on its position, truncated.
    MenuBallToy& drawn = GetMenuBallToy();
    drawn.count = 1;
    drawn.highlight = false;
    drawn.balls[0].position = {100.9f, 200.9f};
    CFrame picture;
    picture.Create(kScreenWidth, kScreenHeight, 16);
    picture.Fill(CColor(0, 0, 0, 255));
    GetMenuBallToy().Draw(&picture);
    CColor centre;
    ASSERT_TRUE(picture.GetPixelColor(100, 200, &centre));
    EXPECT_GT(centre.GetRed() + centre.GetGreen(), 100);
    CColor away;
    ASSERT_TRUE(picture.GetPixelColor(120, 200, &away));
    EXPECT_EQ(away.GetRed(), 0);
}

// Without the pointer on a wall a bounce is a plain reflection: the speed stays and the part of the
// velocity across the wall turns round; the ball stays inside the walls.
TEST_F(MenuBallsTest, BouncesOffEachWallAsPlainReflections) {
    const struct {
        CVector2D position;
        CVector2D velocity;
        CVector2D wallNormal;  // towards the ball
    } cases[] = {
        {{90, 380}, {40, 300}, {0, -1}},   // the floor of the left part
        {{90, 80}, {-30, -280}, {0, 1}},   // the top
        {{70, 300}, {-290, 20}, {1, 0}},   // the left wall
        {{250, 150}, {260, 30}, {-1, 0}},  // the right wall above the zone
        {{110, 150}, {300, 10}, {-1, 0}},  // the inner block's left side
        {{160, 90}, {10, 250}, {0, -1}},   // the inner block's top
    };
    for (uint32_t seed : {1u, 7u, 99u}) {
        for (const auto& c : cases) {
            ShellRandom().Seed(seed);
            MenuBallToy& toy = OneBall(c.position, c.velocity);
            const float speed = c.velocity.Length();
            bool bounced = false;
            for (int i = 0; i < 60 && !bounced; ++i) {
                GetMenuBallToy().Update(kStep);
                bounced = toy.balls[0].velocity.Dot(c.wallNormal) > 0.0f;
            }
            ASSERT_TRUE(bounced) << c.position.x << "," << c.position.y << " seed " << seed;
            EXPECT_FALSE(toy.highlight);
            EXPECT_NEAR(toy.balls[0].velocity.Length(), speed, speed * 1e-4f);
            EXPECT_TRUE(toy.outline.ContainsPoint(toy.balls[0].position.x, toy.balls[0].position.y));
            EXPECT_FALSE(toy.innerBlock.ContainsPoint(toy.balls[0].position.x, toy.balls[0].position.y));
        }
    }
}

// The pointer resting on the floor of the left part lights that wall and pulls every ball towards
// it by 5 pixels a second each update; a bounce on it keeps 90 per cent of the speed across it.
TEST_F(MenuBallsTest, PointerOnAWallPushesEveryBallAndDampsItsBounces) {
    ShellRandom().Seed(5);
    GetMenuBallToy().Reset();
    MenuBallToy& toy = GetMenuBallToy();
    CMouse::Get().OnMove(90, 416);
    // Two balls in the open, at rest.
    toy.count = 2;
    toy.balls[0].position = {80, 200};
    toy.balls[1].position = {240, 150};
    toy.balls[0].velocity = {};
    toy.balls[1].velocity = {};
    for (int i = 1; i <= 10; ++i) {
        GetMenuBallToy().Update(kStep);
        ASSERT_TRUE(toy.highlight);
        for (uint32_t b = 0; b < 2; ++b) {
            EXPECT_NEAR(toy.balls[b].velocity.x, 0.0f, 1e-4f);
            EXPECT_NEAR(toy.balls[b].velocity.y, 5.0f * static_cast<float>(i), 1e-3f);
        }
    }
    EXPECT_EQ(toy.highlightStart, CVector2D(49, 414));
    EXPECT_EQ(toy.highlightEnd, CVector2D(130, 414));

    // A ball falling onto that wall comes back with 0.9 of its speed across it.
    OneBall({90, 395}, {0, 200});
    bool bounced = false;
    float before = 0.0f;
    for (int i = 0; i < 30 && !bounced; ++i) {
        before = toy.balls[0].velocity.y + 5.0f;
        GetMenuBallToy().Update(kStep);
        bounced = toy.balls[0].velocity.y < 0.0f;
    }
    ASSERT_TRUE(bounced);
    EXPECT_NEAR(toy.balls[0].velocity.Length(), 0.9f * before, 0.01f * before);

    // The lit wall is drawn over the balls in grey.
    CFrame picture;
    picture.Create(kScreenWidth, kScreenHeight, 16);
    picture.Fill(CColor(0, 0, 0, 255));
    toy.count = 0;
    GetMenuBallToy().Draw(&picture);
    CColor c;
    ASSERT_TRUE(picture.GetPixelColor(90, 414, &c));
    EXPECT_NEAR(c.GetRed(), 128, 40);
    EXPECT_EQ(c.GetRed(), c.GetBlue());
}

// Every ball in the zone and the timer stopped: the count grows by half, truncated, until a growth
// would pass 300; the five seconds after push the balls up and to the left, out of the zone.
TEST_F(MenuBallsTest, CompletionsGrowTheCountFromEightTo202AndNoFurther) {
    ShellRandom().Seed(11);
    GetMenuBallToy().Reset();
    MenuBallToy& toy = GetMenuBallToy();
    const uint32_t counts[] = {8, 12, 18, 27, 40, 60, 90, 135, 202, 202, 202};
    for (size_t step = 0; step + 1 < std::size(counts); ++step) {
        ASSERT_EQ(toy.count, counts[step]);
        for (uint32_t i = 0; i < toy.count; ++i) {
            toy.balls[i].position = {236, 338};
            toy.balls[i].velocity = {};
        }
        toy.completionTimer = 0.0f;
        GetMenuBallToy().Update(kStep);
        EXPECT_EQ(toy.count, counts[step + 1]);
        EXPECT_FLOAT_EQ(toy.completionTimer, 5.0f);
    }
    // While the timer runs the balls are pushed up and to the left, and it runs down to 0.
    toy.count = 1;
    toy.balls[0].velocity = {};
    GetMenuBallToy().Update(kStep);
    EXPECT_TRUE(toy.highlight);
    EXPECT_NEAR(toy.balls[0].velocity.x, -3.5355f, 1e-3f);
    EXPECT_NEAR(toy.balls[0].velocity.y, -3.5355f, 1e-3f);
    EXPECT_NEAR(toy.completionTimer, 5.0f - kStep, 1e-5f);
    GetMenuBallToy().Update(10.0f);
    EXPECT_GE(toy.completionTimer, 0.0f);
}

}  // namespace
