// The player ship against its worked numbers: steering from the mouse (held to the field on wide
// screens), the shield's lag and spring, guns and shots, shield sizes, holding, catching and
// launching balls, the idle bank of a ship without controls, the ambient effect bits.
#include <cmath>
#include <numbers>

#include "engine/app/ScreenSize.h"
#include "engine/input/KeyboardState.h"
#include "engine/input/Mouse.h"
#include "game/PlayerAction.h"
#include "game/PlayerShipAI.h"
#include "tests/game/PlayTestSupport.h"

namespace {

using playtest::PlayTest;

// Puts one player ship on the field, driven by the fake game's controls, so each test can step it
// frame by frame.
class PlayerShipAITest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        // Shoot is bound to key 57, which Frame presses or releases.
        game.controls->SetBinding(ActionIndex(PlayerAction::Shoot), 57, 0, 0, {});
        ship = field->ship.Append(std::make_unique<CCompositeSprite>());
        ship->SetPosition(CVector2D(320, 440));
        (void)ship->AddAI(std::make_unique<CPlayerShipAI>(ship, game.controls.get(), 0));
        ai = CPlayerShipAI::Of(ship);
        // The mouse starts centred on the screen, at (320, 240).
        CMouse::Get().OnMove(320, 240);
    }
    void TearDown() override {
        // The keyboard state is a single shared object, so a key left down would carry into the
        // next test.
        CKeyboardState::Get().ClearAll(true);
        PlayTest::TearDown();
    }

    // One game update: the controls, then the ship.
    void Frame(bool shoot = false) {
        // The key is set on every frame, so a frame with shoot false releases a key held in the
        // frame before.
        if (shoot) {
            CKeyboardState::Get().OnKeyDown(57);
        } else {
            CKeyboardState::Get().OnKeyUp(57);
        }
        // The controls update before the ship, so the ship reads this frame's Shoot state.
        game.controls->Update(false);
        ship->Update();
    }

    CSpritePart* Part(int i) { return static_cast<CCompositeSprite*>(ship)->GetPart(i); }

    CCompositeSprite* ship = nullptr;
    CPlayerShipAI* ai = nullptr;
};

TEST_F(PlayerShipAITest, BuildsSevenPartsAndStartsWithTheNormalShield) {
    EXPECT_EQ(ship->GetPartCount(), 7);
    EXPECT_EQ(Part(0)->sequencePosition.GetSequence(), GetSequenceList().GetSequenceByName("TX Ship"));
    EXPECT_EQ(Part(1)->sequencePosition.GetSequence(), GetSequenceList().GetSequenceByName("TX Normal Shield"));
    EXPECT_EQ(Part(2)->offset.x, 3);
    EXPECT_EQ(Part(3)->offset.x, -3);
    EXPECT_EQ(Part(3)->offset.y, 12);
    // Parts 2 to 6 start with no flags and are therefore hidden.
    for (int i = 2; i < 7; ++i) {
        EXPECT_EQ(Part(i)->flags, 0u) << i;
    }
    EXPECT_EQ(ai->shieldSize, 2);
    // lastX is -1 until the first frame.
    EXPECT_FLOAT_EQ(ai->lastX, -1.0f);
    // Styles pick the hulls after "TX Ship"; one past the list reads its first entry.
    const auto styled = std::make_unique<CCompositeSprite>();
    (void)styled->AddAI(std::make_unique<CPlayerShipAI>(styled.get(), nullptr, 3));
    EXPECT_EQ(styled->GetPart(0)->sequencePosition.GetSequence(), GetSequenceList().GetSequenceByName("TX Ship 3"));
}

TEST_F(PlayerShipAITest, MouseSteersFromThirtyToFourHundredEightyTwo) {
    // The mouse maps linearly onto ship x, from 30 at mouse 0 to 482 at mouse 640. For example,
    // 320 gives 30 + 320 × 452 / 640 = 256, and mouse positions beyond either end are clamped.
    const int mouse[] = {0, 640, 1000, -50, 320};
    const float expected[] = {30, 482, 482, 30, 256};
    for (int i = 0; i < 5; ++i) {
        CMouse::Get().OnMove(mouse[i], 100);
        Frame();
        EXPECT_FLOAT_EQ(ship->position.x, expected[i]) << mouse[i];
        // drawnX is the position truncated to a whole pixel.
        EXPECT_EQ(ship->drawnX, static_cast<int32_t>(expected[i]));
    }
    // Reversed controls mirror the mapping, so mouse 0 gives 482.
    ai->reverseControls = 1;
    CMouse::Get().OnMove(0, 100);
    Frame();
    EXPECT_FLOAT_EQ(ship->position.x, 482.0f);
}

TEST_F(PlayerShipAITest, ShieldLagsTheHullAndSpringsBack) {
    CMouse::Get().OnMove(0, 100);
    Frame();
    CMouse::Get().OnMove(14, 100);
    Frame();
    // The hull moves 10 to x 40, and the shield is left 6 behind it.
    EXPECT_FLOAT_EQ(ship->position.x, 40.0f);
    EXPECT_FLOAT_EQ(Part(1)->exactOffsetX, -6.0f);
    // Moving shows part 2, starts Thrust.wav and banks the ship.
    EXPECT_TRUE((Part(2)->flags & CSpritePart::kVisible) != 0);
    EXPECT_TRUE(TakeSound("Thrust.wav"));
    EXPECT_GT(ai->bank, 0.5f);
    Frame();
    // With no further move the lag eases to 0.6 of itself: -6 becomes -3.6, and the whole-pixel
    // offset is -3.
    EXPECT_FLOAT_EQ(Part(1)->exactOffsetX, -3.6f);
    EXPECT_EQ(Part(1)->offset.x, -3);
}

TEST_F(PlayerShipAITest, LaserPickedUpTwiceFiresFromBothSides) {
    Frame();
    ai->SetGun(ship, CPlayerShipAI::kLaserGun, true);
    EXPECT_TRUE(TakeSound("Power Ups/Gun Deploy.wav"));
    ai->SetGun(ship, CPlayerShipAI::kLaserGun, true);
    // Picking up the same laser again raises the count to 2 instead of resetting it.
    EXPECT_EQ(ai->gunCount, 2);
    EXPECT_TRUE((Part(6)->flags & CSpritePart::kVisible) != 0);
    Frame(true);
    ASSERT_EQ(field->shots.GetCount(), 2);
    CSprite* first = field->shots.GetHead();
    CSprite* second = first->GetNext();
    // Two guns fire one shot each, 33 to either side of the ship, 8 above it at y 432. Each shot
    // moves up at 8.333333 per update and lives 120 updates.
    EXPECT_FLOAT_EQ(first->position.x, ship->position.x + 33.0f);
    EXPECT_FLOAT_EQ(second->position.x, ship->position.x - 33.0f);
    EXPECT_FLOAT_EQ(first->position.y, 432.0f);
    EXPECT_FLOAT_EQ(first->velocity.y, -8.333333f);
    EXPECT_EQ(first->lifetime, 120u);
    EXPECT_TRUE(TakeSound("Fire Gun.wav"));
    // A big gun replaces the laser with a count of one.
    ai->SetGun(ship, CPlayerShipAI::kBigGun, false);
    // Switching to another gun type sets the count back to 1.
    EXPECT_EQ(ai->gunCount, 1);
    EXPECT_EQ(Part(6)->sequencePosition.GetSequence(), GetSequenceList().GetSequenceByName("TX Big Guns"));
}

TEST_F(PlayerShipAITest, ShieldSizesStopAtTheEndsButTheSoundPlays) {
    // Three grows from size 2 stop at 4, and six shrinks stop at 0. The snap sound still plays at
    // either limit; "Shiled" is the sound's stored name.
    for (int i = 0; i < 3; ++i) {
        ai->GrowShield(ship);
    }
    EXPECT_EQ(ai->shieldSize, 4);
    EXPECT_TRUE(TakeSound("Snap On Larger Shiled.wav"));
    for (int i = 0; i < 6; ++i) {
        ai->ShrinkShield(ship);
    }
    EXPECT_EQ(ai->shieldSize, 0);
    EXPECT_TRUE(TakeSound("Snap On Smaller Shiled.wav"));
    Frame();
    // After a frame, size 0 shows the small shield sequence.
    EXPECT_EQ(Part(1)->sequencePosition.GetSequence(), GetSequenceList().GetSequenceByName("TX Small Shield"));
}

TEST_F(PlayerShipAITest, KnocksAddUpToTen) {
    CSprite* ball = AddBall(320, 400, 0, 5);
    for (int i = 0; i < 4; ++i) {
        ai->KnockShield(ship, ball);
    }
    // Four knocks from a normal ball leave the shield's y offset at 10.
    EXPECT_FLOAT_EQ(Part(1)->exactOffsetY, 10.0f);
    CBallAI::MakeSmall(ball);
    ai->Reset(ship);
    ai->KnockShield(ship, ball);
    // Reset clears the offset, and one knock from a small ball gives 1.5.
    EXPECT_FLOAT_EQ(Part(1)->exactOffsetY, 1.5f);
}

TEST_F(PlayerShipAITest, HoldsAtTheLaunchOffsetAndShootLaunches) {
    Frame();
    CSprite* ball = AddBall(0, 0, 0, 0);
    ai->Hold(ship, ball, true);
    // Hold places the ball 20 to the side of the ship and at least 23 above it, so the two never
    // overlap.
    EXPECT_FLOAT_EQ(ai->heldOffsetX, 20.0f);
    EXPECT_LE(ai->heldOffsetY, -23.0f);
    EXPECT_FALSE(ball->Overlaps(ship));
    EXPECT_FLOAT_EQ(Ball(ball)->spinUSpeed, 0.011666667f);
    // Shoot releases the held ball upward, with its bounce count at zero.
    Frame(true);
    EXPECT_EQ(ai->heldBall, nullptr);
    EXPECT_LT(ball->velocity.y, 0.0f);
    EXPECT_EQ(Ball(ball)->bouncedSinceLaunch, 0);
}

TEST_F(PlayerShipAITest, OnlyABallThatBouncedIsCaught) {
    Frame();
    (void)ai->EnableCatcher();
    // Enabling the catcher a second time still reports true.
    EXPECT_TRUE(ai->EnableCatcher());
    CSprite* fresh = AddBall(320, 420, 0, 5);
    // A ball that has not bounced since launch cannot be caught.
    EXPECT_FALSE(ai->CatchBall(ship, fresh));
    Ball(fresh)->bouncedSinceLaunch = 1;
    EXPECT_TRUE(ai->CatchBall(ship, fresh));
    EXPECT_EQ(ai->heldBall, fresh);
    EXPECT_TRUE(TakeSound("Electric/Catch.wav"));
    CSprite* other = AddBall(300, 420, 0, 5);
    Ball(other)->bouncedSinceLaunch = 1;
    // While one ball is held, a second ball is not caught.
    EXPECT_FALSE(ai->CatchBall(ship, other));
    ai->ReleaseBall(ship);
    // While Shoot is down, or was down in the update before, nothing is caught.
    Frame(true);
    EXPECT_FALSE(ai->CatchBall(ship, other));
    Frame(false);
    EXPECT_FALSE(ai->CatchBall(ship, other));
    Frame(false);
    // This second frame with Shoot up is the first whose previous frame also had Shoot up.
    EXPECT_TRUE(ai->CatchBall(ship, other));
}

TEST_F(PlayerShipAITest, IdleCatcherLoopsItsHum) {
    Frame();
    (void)ai->EnableCatcher();
    CFrame target;
    // A screen-sized target, only for OnDraw to run, which is where the catcher's sounds are
    // driven.
    target.Create(kScreenWidth, kScreenHeight, 16);
    ai->OnDraw(ship, &target);
    ASSERT_NE(ai->catchVoice, nullptr);
    EXPECT_TRUE(ai->catchVoice->IsPlaying());
    EXPECT_TRUE(ai->catchVoice->IsLooping());
    AddBall(ship->position.x, ship->position.y - 40, 0, 0);
    ai->OnDraw(ship, &target);
    // A ball 40 above the ship switches the idle hum over to the hold sound.
    EXPECT_FALSE(ai->catchVoice->IsPlaying());
    EXPECT_TRUE(ai->holdVoice->IsPlaying());
    ai->catcher = 0;
    // Clearing the catcher stops the hold sound as well.
    ai->OnDraw(ship, &target);
    EXPECT_FALSE(ai->holdVoice->IsPlaying());
}

TEST_F(PlayerShipAITest, ShipWithoutControlsBanksEveryFourSeconds) {
    auto* shown = field->ship.Append(std::make_unique<CCompositeSprite>());
    shown->SetPosition(CVector2D(100, 50));
    (void)shown->AddAI(std::make_unique<CPlayerShipAI>(shown, nullptr, 0));
    for (int i = 0; i < 60; ++i) {
        shown->Update();
    }
    // A ship without controls banks without moving: its frame position is at 1.0 after 60 updates.
    EXPECT_NEAR(shown->GetPart(0)->sequencePosition.GetPosition(), 1.0f, 1e-4f);
    for (int i = 0; i < 180; ++i) {
        shown->Update();
    }
    // After 240 updates in all it is back at 0.5, and x has stayed at 100.
    EXPECT_NEAR(shown->GetPart(0)->sequencePosition.GetPosition(), 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(shown->position.x, 100.0f);
}

TEST_F(PlayerShipAITest, ResetClearsGunsCatcherAndShield) {
    ai->GrowShield(ship);
    ai->SetGun(ship, CPlayerShipAI::kBigGun, false);
    (void)ai->EnableCatcher();
    // Reset returns the ship to a size 2 shield, no gun, a count of 1, no catcher and a hidden gun
    // part.
    ai->Reset(ship);
    EXPECT_EQ(ai->shieldSize, 2);
    EXPECT_EQ(ai->gun, CPlayerShipAI::kNoGun);
    EXPECT_EQ(ai->gunCount, 1);
    EXPECT_EQ(ai->catcher, 0);
    EXPECT_EQ(Part(6)->flags & CSpritePart::kVisible, 0u);
}

TEST_F(PlayerShipAITest, AmbientBitsFollowTheCatcherAndTheHeldBall) {
    Frame();
    // Each frame sets or clears these bits through the fake game, which records them in flags.
    EXPECT_EQ(game.flags, CGameInterface::kShipRunning);
    (void)ai->EnableCatcher();
    Frame();
    EXPECT_EQ(game.flags, CGameInterface::kShipRunning | CGameInterface::kAmbientCatch);
    CSprite* ball = AddBall(0, 0, 0, 0);
    ai->Hold(ship, ball, true);
    Frame();
    // Holding a ball replaces the plain catch bit with kHoldingBallWithCatch.
    EXPECT_EQ(game.flags, CGameInterface::kShipRunning | CGameInterface::kHoldingBallWithCatch);
    field->SetRoundComplete(true);
    // A completed round clears every bit.
    Frame();
    EXPECT_EQ(game.flags, 0u);
}

}  // namespace
