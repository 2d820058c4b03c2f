// The typed codes typed through the keyboard: which report a cheat, what each does to the ship and
// the first ball, the display switches, and the codes without a ship, a ball or a next round.
#include "shell/GameCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/input/KeyboardState.h"
#include "game/GameInterface.h"
#include "game/Sprite.h"
#include "platform/Clock.h"

namespace {

// A registered game object that records what the codes ask of it.
class CRecordingTarget : public CGameInterface, public CGameCodeTarget {
public:
    // The CGameInterface members that these tests don't inspect report play as running and
    // otherwise do nothing; GetPlayerControls gives no controls.
    bool IsPlaying() override { return true; }
    void SetPlayInputFlags(uint32_t) override {}
    void ClearPlayInputFlags(uint32_t) override {}
    void InvalidateScoreNumbers() override {}
    CPlayerControls* GetPlayerControls(PlayerIndex) override { return nullptr; }

    // hasShip, hasBall and held switch the ship, the first ball and the held ball on and off, so
    // tests can see which codes stop short without them; the held ball, when present, is the same
    // sprite as the first ball.
    CSprite* GetShip() override { return hasShip ? &ship : nullptr; }
    CSprite* GetFirstBall() override { return hasBall ? &ball : nullptr; }
    CSprite* GetHeldBall() override { return held ? &ball : nullptr; }
    // Each request is appended to calls in the order it was made, so a test compares the whole
    // sequence at once, e.g. {"cheat", "grow ship"}.
    void OnCheatUsed() override { calls.push_back("cheat"); }
    void GrowShield(CSprite* s) override { Note("grow", s); }
    void ShrinkShield(CSprite* s) override { Note("shrink", s); }
    void EnableCatcher(CSprite* s) override { Note("catcher", s); }
    void FlipReversedControls(CSprite* s) override { Note("reverse", s); }
    void SetGun(CSprite* s, int kind) override { Note("gun " + std::to_string(kind), s); }
    void SplitBall(CSprite* b, int count) override { Note("split " + std::to_string(count), b); }
    void MakeFireBall(CSprite* b) override { Note("fire", b); }
    void MakeSmallBall(CSprite* b) override { Note("small", b); }
    void MakeRailBall(CSprite* b) override { Note("rail", b); }
    int GetCurrentRound() override { return round; }
    // A fixed total of 3 makes round 2 the last, which the HackAhead test relies on.
    int GetTotalRounds() override { return 3; }
    void SkipToNextRound() override { calls.push_back("skip"); }
    void ShowNextAdvertisement() override { calls.push_back("advert"); }
    void CycleBackgroundDetailLevel() override { calls.push_back("detail"); }
    void ShowMessage(const char* text) override { calls.push_back(std::string("show ") + text); }

    // Tags the entry with the sprite that was passed: " ship", " ball", or " ?" for any other
    // pointer, so a code that acts on the wrong sprite shows up in the log.
    void Note(const std::string& what, CSprite* sprite) {
        calls.push_back(what + (sprite == &ship ? " ship" : sprite == &ball ? " ball" : " ?"));
    }

    CSprite ship;
    CSprite ball;
    bool hasShip = true;
    bool hasBall = true;
    bool held = false;
    int round = 0;
    std::vector<std::string> calls;
};

class GameCodesTest : public ::testing::Test {
protected:
    // Removes every registered key sequence before registering the codes, so no earlier test's
    // sequences stay behind, routes the codes to the recording target, and resets the two display
    // globals that TheDisplaySwitches toggles.
    void SetUp() override {
        CKeySequenceList::RemoveAll();
        RegisterGameCodes();
        SetGameInterface(&target);
        DisplayMultiplier = 1;
        ShowBallSpeed = false;
    }
    // Detaches the target before the fixture destroys it, and clears the keyboard state so typed
    // characters don't carry into the next test.
    void TearDown() override {
        SetGameInterface(nullptr);
        CKeySequenceList::RemoveAll();
        CKeyboardState::Get().ClearAll(true);
    }
    // Types the text and gives what the target was asked since.
    std::vector<std::string> Type(const std::string& text) {
        // Clearing first means the result holds only what this text caused; the codes act as each
        // character is put, inside PutTypedChar.
        target.calls.clear();
        for (char c : text) {
            CKeyboardState::Get().PutTypedChar(static_cast<uint8_t>(c));
        }
        return target.calls;
    }

    CRecordingTarget target;
};

using Calls = std::vector<std::string>;

// Pins the table's size and three positions: the first entry, index 6 and the last.
TEST_F(GameCodesTest, TwentyCodesInTheirOrder) {
    int count = 0;
    const GameCode* codes = GetGameCodes(&count);
    ASSERT_EQ(count, 20);
    EXPECT_STREQ(codes[0].text, "HackBroaden");
    EXPECT_STREQ(codes[6].text, "swapzo");
    EXPECT_STREQ(codes[19].text, "EndGameUp");
}

// Codes logged with "cheat" report it before acting; HackCompact, HackBackward, swapzo, HackTinyup
// and viewscenerybox act without reporting. Where a message is shown, its place differs: before
// the action for the catcher, after it for reversed controls.
TEST_F(GameCodesTest, EachCodeReportsItsCheatAndActs) {
    struct Case {
        const char* code;
        Calls calls;
    };
    const Case cases[] = {
        {"HackBroaden", {"cheat", "grow ship"}},
        {"HackGrabIt", {"cheat", "show Ball Catcher enabled", "catcher ship"}},
        {"Hackswell", {"cheat", "grow ship"}},
        {"HackCompact", {"shrink ship"}},
        {"HackBackward", {"reverse ship", "show Controls reversed"}},
        {"HackBlam", {"cheat", "gun 1 ship"}},
        {"swapzo", {"advert"}},
        {"HackWhiff", {"cheat", "gun 2 ship"}},
        {"HackDivide", {"cheat", "split 8 ball"}},
        {"HackBlaze", {"cheat", "fire ball"}},
        {"HackTinyup", {"small ball"}},
        {"HackTrack", {"cheat", "rail ball"}},
        {"viewscenerybox", {"detail"}},
        {"HackAhead", {"cheat", "skip"}},
        {"hackblam", {"cheat", "gun 1 ship"}},  // typed in either case
        {"HACKCOMPACT", {"shrink ship"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Type(c.code), c.calls) << c.code;
    }
    // A prefix calls nothing; the single letter typed next then completes "HackBlam", since the
    // earlier characters are still held between Type calls.
    EXPECT_EQ(Type("HackBla"), Calls{});
    EXPECT_EQ(Type("m"), (Calls{"cheat", "gun 1 ship"}));
}

// Without either sprite, codes that report a cheat still report it but do nothing else, and codes
// that don't report one log nothing at all.
TEST_F(GameCodesTest, WithoutAShipOrABallOnlyTheCheatIsReported) {
    target.hasShip = false;
    target.hasBall = false;
    EXPECT_EQ(Type("HackBroaden"), Calls{"cheat"});
    EXPECT_EQ(Type("HackGrabIt"), Calls{"cheat"});
    EXPECT_EQ(Type("HackCompact"), Calls{});
    EXPECT_EQ(Type("HackBackward"), Calls{});
    EXPECT_EQ(Type("HackWhiff"), Calls{"cheat"});
    EXPECT_EQ(Type("testtoeast"), Calls{"cheat"});
    EXPECT_EQ(Type("HackDivide"), Calls{"cheat"});
    EXPECT_EQ(Type("HackTinyup"), Calls{});
    EXPECT_EQ(Type("EndGameUp"), Calls{});
}

// Velocity (3, -4) has length 5, so testtoeast sends the ball right at 5 with y set to 0.2;
// probewest then takes the length of (5, 0.2), sqrt(25.04) ≈ 5.004, and sends the ball left at
// that speed, again with y 0.2.
TEST_F(GameCodesTest, TheFirstBallLeavesSidewaysAtItsOldSpeed) {
    target.ball.velocity = CVector2D(3.0f, -4.0f);
    EXPECT_EQ(Type("testtoeast"), Calls{"cheat"});
    EXPECT_FLOAT_EQ(target.ball.velocity.x, 5.0f);
    EXPECT_FLOAT_EQ(target.ball.velocity.y, 0.2f);
    EXPECT_EQ(Type("probewest"), Calls{"cheat"});
    EXPECT_NEAR(target.ball.velocity.x, -5.004f, 0.001f);  // the old 0.2 down counts too
    EXPECT_FLOAT_EQ(target.ball.velocity.y, 0.2f);
}

// While the ship holds the ball, EndGameUp leaves it at y 200; once the ball is free, it moves to
// (320, 600) and its drawn coordinates are set to match. Nothing is logged either time.
TEST_F(GameCodesTest, EndGameUpDropsTheFirstBallUnlessTheShipHoldsIt) {
    target.ball.SetPosition(CVector2D(100.0f, 200.0f));
    target.held = true;
    EXPECT_EQ(Type("EndGameUp"), Calls{});
    CVector2D where;
    target.ball.GetPosition(&where);
    EXPECT_EQ(where.y, 200.0f);
    target.held = false;
    EXPECT_EQ(Type("EndGameUp"), Calls{});
    target.ball.GetPosition(&where);
    EXPECT_EQ(where.x, 320.0f);
    EXPECT_EQ(where.y, 600.0f);
    EXPECT_EQ(target.ball.drawnX, 320);
    EXPECT_EQ(target.ball.drawnY, 600);
}

// With GetTotalRounds at 3, round 1 still skips, but on round 2 HackAhead neither skips nor
// reports a cheat.
TEST_F(GameCodesTest, HackAheadOnTheLastRoundDoesNothing) {
    target.round = 1;
    EXPECT_EQ(Type("HackAhead"), (Calls{"cheat", "skip"}));
    target.round = 2;
    EXPECT_EQ(Type("HackAhead"), Calls{});
}

// Hackqwopz switches DisplayMultiplier between 57 and 1 with a message each way, while viewKMQ
// shows a message only when it turns the ball speed display on.
TEST_F(GameCodesTest, TheDisplaySwitches) {
    EXPECT_EQ(Type("Hackqwopz"), Calls{"show Crazy points display"});
    EXPECT_EQ(DisplayMultiplier, 57);
    EXPECT_EQ(Type("Hackqwopz"), Calls{"show Normal points display"});
    EXPECT_EQ(DisplayMultiplier, 1);

    EXPECT_EQ(Type("viewKMQ"), Calls{"show Ball speed display activated"});
    EXPECT_TRUE(ShowBallSpeed);
    EXPECT_EQ(Type("viewKMQ"), Calls{});
    EXPECT_FALSE(ShowBallSpeed);

    // Without a target the switches still switch.
    SetGameInterface(nullptr);
    // No target means nothing is logged, yet DisplayMultiplier still moves from 1 to 57;
    // HackBroaden then logs nothing at all.
    EXPECT_EQ(Type("Hackqwopz"), Calls{});
    EXPECT_EQ(DisplayMultiplier, 57);
    EXPECT_EQ(Type("HackBroaden"), Calls{});
}

// IsInMainMenu always answers true here, and the constructor passes fixed step values and null for
// the three pointer arguments, giving viewHZQ an application to act on.
class CodeApplication : public CApplication {
public:
    CodeApplication() : CApplication(1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 12.0f, nullptr, nullptr, nullptr) {}
    bool IsInMainMenu() override { return true; }
};

// The clock is driven and the command line emptied before the application is built, and the clock
// is released only after the inner scope destroys the application. viewHZQ flips showFrameRate
// without calling the target, and the lowercase form flips it back.
TEST_F(GameCodesTest, ViewHZQSwitchesTheFrameRateLine) {
    platform::DriveClock(120000, 0);
    SetCommandLine("");
    {
        CodeApplication app;
        const bool before = app.showFrameRate;
        EXPECT_EQ(Type("viewHZQ"), Calls{});
        EXPECT_NE(app.showFrameRate, before);
        EXPECT_EQ(Type("viewhzq"), Calls{});
        EXPECT_EQ(app.showFrameRate, before);
    }
    platform::ReleaseClock();
}

}  // namespace
