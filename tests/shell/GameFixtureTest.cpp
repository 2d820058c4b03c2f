// The fixture of the tests that run the game: each begins with the mouse a fresh process has, whatever
// an earlier test in the same process left in its record.
#include <gtest/gtest.h>

#include "engine/input/Mouse.h"
#include "platform/MouseButton.h"
#include "tests/shell/BuiltSetGameTest.h"

namespace {

// An earlier test's game left the pointer in the middle of the screen and a button held.
class AfterAnEarlierGameTest : public BuiltSetGameTest {
protected:
    void SetUp() override {
        CMouse::Get().OnMove(517, 283);
        CMouse::Get().OnButtonDown(platform::MouseButton::Left);
        BuiltSetGameTest::SetUp();
    }
};

// The ship follows the pointer and the game reads the buttons held: a game begun with what the earlier
// one left would play, and draw, otherwise than in a fresh process.
TEST_F(AfterAnEarlierGameTest, TheMouseIsAsAFreshProcessHasIt) {
    const CMouse fresh;
    EXPECT_EQ(CMouse::Get().GetX(), fresh.GetX());
    EXPECT_EQ(CMouse::Get().GetY(), fresh.GetY());
    EXPECT_TRUE(CMouse::Get().GetButtons() == fresh.GetButtons());
}

}  // namespace
