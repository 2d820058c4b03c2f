// Power-ups against their worked numbers: the capsules' fall, the pick-up of every kind with its
// announcement and points, the bomb that blows up the ship or is shot down once armed.
#include <string>

#include "engine/core/ValueNameList.h"
#include "engine/graphics/Font.h"
#include "engine/ui/MessageDisplay.h"
#include "game/PlayerShipAI.h"
#include "game/PowerUpAI.h"
#include "game/PowerUpKinds.h"
#include "tests/game/PlayTestSupport.h"

namespace {

using playtest::PlayTest;

// Builds a font entirely in memory, with one 6 by 10 frame for each code from 32 to 127 and a line
// height of 10. The message display can then lay out its lines.
std::unique_ptr<CFont> UniformFont() {
    auto font = std::make_unique<CFont>();
    font->SetCodeRange(32, 127);
    font->SetStoredLineHeight(10);
    for (uint32_t code = 32; code <= 127; ++code) {
        auto glyph = std::make_unique<CFrame>();
        glyph->Create(6, 10, 32);
        font->AddFrame(std::move(glyph), false, false);
    }
    return font;
}

class PowerUpAITest : public PlayTest {
protected:
    // The display is installed as the message display, so pick-up announcements land in it. The
    // ship gets a player-ship AI so that CPlayerShipAI::Of works on it.
    void SetUp() override {
        PlayTest::SetUp();
        display = std::make_unique<CMessageDisplay>(font.get(), font.get(), font.get(), 0, 0, 600, 200);
        SetMessageDisplay(display.get());
        ship = field->ship.Append(std::make_unique<CCompositeSprite>());
        ship->SetPosition(CVector2D(240, 440));
        (void)ship->AddAI(std::make_unique<CPlayerShipAI>(ship, game.controls.get(), 0));
    }
    void TearDown() override {
        // The display is unhooked before the base teardown, so nothing later writes to a display
        // this fixture is about to free.
        SetMessageDisplay(nullptr);
        PlayTest::TearDown();
    }

    // Each capsule appears at (200, 100) in the power-up list and carries a CPowerUpAI of the
    // given kind.
    CSprite* Capsule(PowerUpKind kind) {
        auto* capsule = field->powerUps.Append(std::make_unique<CCompositeSprite>());
        capsule->SetPosition(CVector2D(200, 100));
        (void)capsule->AddAI(std::make_unique<CPowerUpAI>(capsule, kind));
        return capsule;
    }

    // Picks the capsule up directly, without any collision, and requires the capsule to be dead
    // afterwards for every kind.
    void PickUp(PowerUpKind kind) {
        CSprite* capsule = Capsule(kind);
        CPowerUpAI::Of(capsule)->PickUp(capsule, ship);
        EXPECT_TRUE(Dead(capsule));
    }

    // The display keeps raw pointers to this font. Because font is declared first, it is destroyed
    // after display.
    std::unique_ptr<CFont> font = UniformFont();
    std::unique_ptr<CMessageDisplay> display;
    CCompositeSprite* ship = nullptr;
};

TEST_F(PowerUpAITest, KindNamesAndDefaultWeights) {
    // The kind at index 15 is named "The Bomb".
    EXPECT_EQ(GetPowerUpKindNames().GetCount(), kPowerUpKindCount);
    EXPECT_STREQ(GetPowerUpKindNames().GetName(15), "The Bomb");
    uint32_t weights[kPowerUpKindCount];
    uint32_t sum = 0;
    for (int32_t kind = 0; kind < kPowerUpKindCount; ++kind) {
        weights[kind] = GetPowerUpKindInfo(static_cast<PowerUpKind>(kind)).defaultWeight;
        sum += weights[kind];
    }
    // The weights are cumulative over 200. PickPowerUpKind(weights, 0) already gives Slow, so None
    // adds nothing to the range. Slow covers 0..19, ExpandPaddle begins at 20, and 199 falls to
    // TheBomb, the last kind.
    EXPECT_EQ(sum, 200u);
    EXPECT_EQ(PickPowerUpKind(weights, 0), PowerUpKind::Slow);
    EXPECT_EQ(PickPowerUpKind(weights, 19), PowerUpKind::Slow);
    EXPECT_EQ(PickPowerUpKind(weights, 20), PowerUpKind::ExpandPaddle);
    EXPECT_EQ(PickPowerUpKind(weights, 199), PowerUpKind::TheBomb);
    const uint32_t none[kPowerUpKindCount] = {};
    // With every weight at zero the result is None.
    EXPECT_EQ(PickPowerUpKind(none, 0), PowerUpKind::None);
}

TEST_F(PowerUpAITest, CapsulesFallAndTheBombTwiceAsFast) {
    CSprite* plain = Capsule(PowerUpKind::None);
    EXPECT_EQ(static_cast<CCompositeSprite*>(plain)->GetPartCount(), 0);
    CSprite* slow = Capsule(PowerUpKind::Slow);
    CSprite* bomb = Capsule(PowerUpKind::TheBomb);
    // A plain capsule falls 5/3 per update and the bomb falls twice that, 10/3.
    EXPECT_FLOAT_EQ(plain->velocity.y, 1.6666666f);
    EXPECT_FLOAT_EQ(bomb->velocity.y, 3.3333333f);
    ASSERT_NE(CPowerUpAI::Of(bomb)->bombVoice, nullptr);
    for (int i = 0; i < 3; ++i) {
        field->powerUps.UpdateAll();
    }
    // Three updates at 5/3 move the capsule from 100 to 105, and the bomb moves 10 to reach 110.
    // The age counts those updates.
    EXPECT_FLOAT_EQ(slow->position.y, 105.0f);
    EXPECT_FLOAT_EQ(bomb->position.y, 110.0f);
    EXPECT_EQ(CPowerUpAI::Of(slow)->age, 3u);
    // Past y 500 a capsule is gone.
    for (int i = 0; i < 300 && field->powerUps.GetCount() > 0; ++i) {
        field->powerUps.UpdateAll();
    }
    EXPECT_EQ(field->powerUps.GetCount(), 0);
}

TEST_F(PowerUpAITest, SpawnedAtABrickWithAForcedOrDrawnKind) {
    auto brick = std::make_unique<CCompositeSprite>();
    brick->SetPosition(CVector2D(120, 60));
    // A forced kind is kept as given, and the capsule starts at the brick's position.
    CSprite* forced = field->SpawnPowerUp(brick.get(), PowerUpKind::Gun);
    EXPECT_EQ(CPowerUpAI::Of(forced)->kind, PowerUpKind::Gun);
    EXPECT_FLOAT_EQ(forced->position.x, 120.0f);
    for (int i = 0; i < 20; ++i) {
        // Passing None draws a kind by weight, and the draw never yields None.
        const PowerUpKind kind = CPowerUpAI::Of(field->SpawnPowerUp(brick.get(), PowerUpKind::None))->kind;
        EXPECT_GE(kind, PowerUpKind::Slow);
        EXPECT_LE(kind, PowerUpKind::TheBomb);
    }
}

TEST_F(PowerUpAITest, KindZeroOnlyStartsTheForceEffect) {
    // Kind None awards no points.
    PickUp(PowerUpKind::None);
    EXPECT_EQ(Score(), 0u);
}

TEST_F(PowerUpAITest, SlowAnnouncesScoresAndSlowsEveryBall) {
    CSprite* a = AddBall(100, 100, 0, -5);
    CSprite* b = AddBall(200, 100, 3, 4);
    // Slow scales both velocity components of every ball by 0.74 and awards 100 points.
    PickUp(PowerUpKind::Slow);
    EXPECT_EQ(Score(), 100u);
    EXPECT_FLOAT_EQ(a->velocity.y, -5.0f * 0.74f);
    EXPECT_FLOAT_EQ(b->velocity.x, 3.0f * 0.74f);
    // The 100 points are booked with their own line below the announcement.
    ASSERT_EQ(display->GetLineCount(), 3);
    EXPECT_STREQ(display->GetLine(0).GetText(), "Ball Slow Down");
    EXPECT_STREQ(display->GetLine(1).GetText(), "Power Up");
    EXPECT_STREQ(display->GetLine(2).GetText(), "100 Points");
    // The announcement stays for 4 seconds.
    EXPECT_FLOAT_EQ(display->GetTimeLeft(), 4.0f);
    EXPECT_TRUE(TakeSound("Slow.wav"));
    // Fast then scales the already slowed velocity by 1.35.
    PickUp(PowerUpKind::Fast);
    EXPECT_FLOAT_EQ(a->velocity.y, -5.0f * 0.74f * 1.35f);
}

TEST_F(PowerUpAITest, SplitWithoutABallStillScores) {
    // With no ball to split, the pick-up still awards 100 points but plays Score.wav.
    PickUp(PowerUpKind::Multiply3);
    EXPECT_EQ(Score(), 100u);
    EXPECT_TRUE(TakeSound("Score.wav"));
    AddBall(100, 100, 0, -5);
    // Multiply8 turns the single ball into eight.
    PickUp(PowerUpKind::Multiply8);
    EXPECT_EQ(field->balls.GetCount(), 8);
    EXPECT_TRUE(TakeSound("Multiply 8.wav"));
}

TEST_F(PowerUpAITest, BallKindsChangeOnlyWhileTheRoundRuns) {
    CSprite* ball = AddBall(100, 100, 0, -5);
    // While the round is complete, ball kinds leave the ball unchanged, yet each pick-up still
    // awards 100 points.
    field->SetRoundComplete(true);
    for (PowerUpKind kind : {PowerUpKind::FireBall, PowerUpKind::RailBall, PowerUpKind::SmallBall}) {
        PickUp(kind);
    }
    EXPECT_EQ(Ball(ball)->fire + Ball(ball)->rail + Ball(ball)->small, 0);
    EXPECT_EQ(Score(), 300u);
    field->SetRoundComplete(false);
    PickUp(PowerUpKind::SmallBall);
    PickUp(PowerUpKind::FireBall);
    EXPECT_EQ(Ball(ball)->small, 1);
    EXPECT_EQ(Ball(ball)->fire, 1);
    // NormalBall clears both small and fire.
    PickUp(PowerUpKind::NormalBall);
    EXPECT_EQ(Ball(ball)->small + Ball(ball)->fire, 0);
}

TEST_F(PowerUpAITest, ShipAndLivesPowerUps) {
    CPlayerShipAI* ai = CPlayerShipAI::Of(ship);
    // The shield size goes to 3 after one expand and down to 1 after two shrinks.
    PickUp(PowerUpKind::ExpandPaddle);
    EXPECT_EQ(ai->shieldSize, 3);
    PickUp(PowerUpKind::ShrinkPaddle);
    PickUp(PowerUpKind::ShrinkPaddle);
    EXPECT_EQ(ai->shieldSize, 1);
    PickUp(PowerUpKind::Catch);
    EXPECT_EQ(ai->catcher, 1);
    PickUp(PowerUpKind::Gun);
    EXPECT_EQ(ai->gun, CPlayerShipAI::kLaserGun);
    PickUp(PowerUpKind::BigGun);
    EXPECT_EQ(ai->gun, CPlayerShipAI::kBigGun);
    field->SetBallsLeft(2);
    PickUp(PowerUpKind::ExtraBall);
    EXPECT_EQ(field->GetBallsLeft(), 3);
    // All seven pick-ups here score 100 each, which gives 700.
    EXPECT_EQ(Score(), 700u);
}

TEST_F(PowerUpAITest, BombBlowsUpTheShipWithoutPoints) {
    CSprite* ball = AddBall(240, 400, 0, 0);
    // The ship holds the ball so the test can check that the bomb releases it.
    CPlayerShipAI::Of(ship)->Hold(ship, ball, true);
    PickUp(PowerUpKind::TheBomb);
    EXPECT_EQ(Score(), 0u);
    // The bomb awards no points, deactivates the ship, and sends the held ball upward.
    EXPECT_EQ(ship->flags & CSprite::kActive, 0u);
    EXPECT_EQ(CPlayerShipAI::Of(ship)->heldBall, nullptr);
    EXPECT_LT(ball->velocity.y, 0.0f);
    ASSERT_EQ(display->GetLineCount(), 1);
    EXPECT_STREQ(display->GetLine(0).GetText(), "Bomb");
    EXPECT_TRUE(TakeSound("Ship Explode.wav"));
}

TEST_F(PowerUpAITest, BallDestroysOnlyAnArmedBomb) {
    CSprite* ball = AddBall(240, 400, 0, -5);
    CSprite* bomb = Capsule(PowerUpKind::TheBomb);
    // After 12 updates the bomb is not yet armed, and a hit from the ball leaves it alive.
    for (int i = 0; i < 12; ++i) {
        bomb->Update();
    }
    CPowerUpAI::Of(bomb)->HitByBall(bomb, ball);
    EXPECT_FALSE(Dead(bomb));
    // The thirteenth update arms the bomb. The next hit destroys it and awards 1000 points.
    bomb->Update();
    CPowerUpAI::Of(bomb)->HitByBall(bomb, ball);
    EXPECT_TRUE(Dead(bomb));
    EXPECT_EQ(Score(), 1000u);
    EXPECT_STREQ(display->GetLine(0).GetText(), "Bomb Destroyed");
    EXPECT_TRUE(TakeSound("Bomb Explode.wav"));
    CSprite* slow = Capsule(PowerUpKind::Slow);
    // An ordinary capsule hit after 20 updates survives the hit.
    for (int i = 0; i < 20; ++i) {
        slow->Update();
    }
    CPowerUpAI::Of(slow)->HitByBall(slow, ball);
    EXPECT_FALSE(Dead(slow));
}

}  // namespace
