// The game object's sample content: the pointer's hotspot at its tip, the menu ball's frames, a
// score board that leaves the playfield and the advertisement showing, and an opaque main menu.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/Frame.h"
#include "engine/graphics/Sequence.h"
#include "tests/support/TestEnvironment.h"
#include "tools/content/ContentGame.h"

namespace {

uint8_t AlphaAt(const CFrame& frame, int x, int y) { return frame.GetPixels()[(y * frame.GetWidth() + x) * 4 + 3]; }

TEST(ContentGameTest, SequencesLoadWithTheirFrames) {
    const struct {
        const char* name;
        int frames;
    } cases[] = {{"MouseCursor", 1}, {"Menu Ball", content::kMenuBallFrames}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = content::MakeGameSequenceFile(c.name);
        ASSERT_FALSE(bytes.empty()) << c.name;
        testenv::WriteFile(std::string("Cache/Resources/") + c.name + ".Sequence",
                           std::string(bytes.begin(), bytes.end()));
        CSequence sequence;
        ASSERT_TRUE(sequence.LoadSourceFile("Resources", c.name)) << c.name;
        EXPECT_EQ(sequence.GetFrameCount(), c.frames) << c.name;
        EXPECT_GT(sequence.GetFramesPerSecond(), 0.0f) << c.name;
    }
    EXPECT_TRUE(content::MakeGameSequenceFile("Ball").empty());
}

TEST(ContentGameTest, PointerHasItsHotspotAtTheTipOfTheArrow) {
    CFrame arrow;
    content::DrawPointerFrame(arrow);
    EXPECT_EQ(arrow.GetOffsetX(), 0);
    EXPECT_EQ(arrow.GetOffsetY(), 0);
    EXPECT_EQ(AlphaAt(arrow, 0, 0), 255);
    // The arrow points up and left: its far top corner is empty, its inside white.
    EXPECT_EQ(AlphaAt(arrow, arrow.GetWidth() - 1, 0), 0);
    EXPECT_EQ(arrow.GetPixels()[(8 * arrow.GetWidth() + 3) * 4], 255);
}

TEST(ContentGameTest, MenuBallIsCentredAndRolls) {
    std::vector<std::vector<uint8_t>> pixels;
    for (int i = 0; i < content::kMenuBallFrames; ++i) {
        CFrame frame;
        content::DrawMenuBallFrame(frame, i);
        ASSERT_EQ(frame.GetWidth(), content::kMenuBallSide) << i;
        EXPECT_EQ(frame.GetOffsetX(), -content::kMenuBallSide / 2) << i;
        EXPECT_EQ(frame.GetOffsetY(), -content::kMenuBallSide / 2) << i;
        EXPECT_EQ(AlphaAt(frame, content::kMenuBallSide / 2, content::kMenuBallSide / 2), 255) << i;
        EXPECT_EQ(AlphaAt(frame, 0, 0), 0) << i;
        pixels.emplace_back(frame.GetPixels(), frame.GetPixels() + content::kMenuBallSide * content::kMenuBallSide * 4);
    }
    // The highlight moves from frame to frame.
    EXPECT_NE(pixels[0], pixels[2]);
}

TEST(ContentGameTest, ScoreBoardCoversOnlyTheRightOfTheScreen) {
    CFrame board;
    content::DrawScoreBoardFrame(board);
    ASSERT_EQ(board.GetWidth(), 640);
    ASSERT_EQ(board.GetHeight(), 480);
    EXPECT_EQ(board.GetOffsetX(), 0);
    EXPECT_EQ(board.GetOffsetY(), 0);
    const struct {
        int x, y;
        uint8_t alpha;
    } cases[] = {
        {0, 0, 0},       {504, 240, 0},   {content::kScoreBoardLeft, 0, 255},
        {639, 479, 255}, {524, 337, 0},   {631, 444, 0},
        {578, 390, 0},   {523, 337, 255}, {560, 80, 255},
        {600, 200, 255},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AlphaAt(board, c.x, c.y), c.alpha) << c.x << "," << c.y;
    }
    // The text wells are dark, so the fonts drawn over them read well.
    const uint8_t* well = board.GetPixels() + (200 * 640 + 600) * 4;
    EXPECT_LT(well[0] + well[1] + well[2], 3 * 40);
}

TEST(ContentGameTest, MainMenuIsOpaqueWithTheTargetZoneMarked) {
    CFrame menu;
    content::DrawMainMenuPicture(menu);
    ASSERT_EQ(menu.GetWidth(), 640);
    ASSERT_EQ(menu.GetHeight(), 480);
    EXPECT_EQ(menu.GetOffsetX(), 0);
    for (int i = 0; i < 640 * 480; ++i) {
        ASSERT_EQ(menu.GetPixels()[i * 4 + 3], 255) << i;
    }
    // Inside the zone the floor is green; outside it, left in the toy, it is not.
    const uint8_t* zone = menu.GetPixels() + (330 * 640 + 236) * 4;
    const uint8_t* floor = menu.GetPixels() + (330 * 640 + 90) * 4;
    EXPECT_GT(zone[1], zone[2]);
    EXPECT_LT(floor[1], zone[1]);
}

}  // namespace
