// The main menu's sample content: six button sequences of 291 x 54 with the hotspot in the middle,
// a flip that ends, the panel under the text and the arm on the right, and the help page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/Frame.h"
#include "engine/graphics/Sequence.h"
#include "engine/graphics/SequencePosition.h"
#include "tests/support/TestEnvironment.h"
#include "tools/content/ContentMenu.h"

namespace {

uint8_t AlphaAt(const CFrame& frame, int x, int y) { return frame.GetPixels()[(y * frame.GetWidth() + x) * 4 + 3]; }

TEST(ContentMenuTest, ButtonSequencesLoadAtTheButtonsSizeAndTheFlipEnds) {
    const struct {
        const char* name;
        int frames;
    } cases[] = {{"Arm Normal", 1},   {"Arm Hover", 1},   {"Panel Flip", content::kPanelFlipFrames},
                 {"Panel Normal", 1}, {"Panel Hover", 1}, {"Panel Pressed", 1}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = content::MakeMenuButtonSequence(c.name);
        ASSERT_FALSE(bytes.empty()) << c.name;
        testenv::WriteFile(std::string("Cache/Resources/Menu/") + c.name + ".Sequence",
                           std::string(bytes.begin(), bytes.end()));
        CSequence sequence;
        ASSERT_TRUE(sequence.LoadSourceFile("Resources", (std::string("Menu/") + c.name).c_str())) << c.name;
        ASSERT_EQ(sequence.GetFrameCount(), c.frames) << c.name;
        for (int i = 0; i < c.frames; ++i) {
            CRect bounds;
            sequence.GetFrame(i)->GetBounds(&bounds);
            EXPECT_EQ(bounds, (CRect{-145, -27, 146, 27})) << c.name << " " << i;
        }
        if (std::string(c.name) == "Panel Flip") {
            // Played a tick at a time it reaches its end, a third of a second in.
            CSequencePosition position;
            position.SetSequence(&sequence);
            int ticks = 1;
            while (!position.AdvanceClamped()) {
                ++ticks;
                ASSERT_LT(ticks, 600);
            }
            EXPECT_EQ(ticks, 20);
        }
    }
    EXPECT_TRUE(content::MakeMenuButtonSequence("Arm").empty());
}

TEST(ContentMenuTest, PanelSitsUnderTheTextAndTheArmReachesInFromTheRight) {
    CFrame panel;
    content::DrawPanelFrame(panel, content::kPanelNormal);
    EXPECT_EQ(AlphaAt(panel, content::kPanelCentreX, 27), 255);
    EXPECT_EQ(AlphaAt(panel, 280, 27), 0);
    CFrame arm;
    content::DrawArmFrame(arm, false);
    EXPECT_EQ(AlphaAt(arm, 290, 27), 255);
    EXPECT_EQ(AlphaAt(arm, content::kPanelCentreX, 27), 0);
    // The first frame of the flip shows the panel nearly edge-on; the last whole.
    CFrame first;
    content::DrawPanelFlipFrame(first, 0);
    EXPECT_EQ(AlphaAt(first, 40, 27), 0);
    CFrame last;
    content::DrawPanelFlipFrame(last, content::kPanelFlipFrames - 1);
    EXPECT_EQ(AlphaAt(last, 40, 27), 255);
}

TEST(ContentMenuTest, ReadmeIsAnHtmlPage) {
    const std::vector<uint8_t> page = content::MakeReadme();
    const std::string text(page.begin(), page.end());
    EXPECT_EQ(text.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(text.find("</html>"), std::string::npos);
    for (unsigned char c : text) {
        EXPECT_LT(c, 0x80);
    }
}

}  // namespace
