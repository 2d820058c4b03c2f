// Frame overlays: centred wrapped lines from the hot spot, substitutions before wrapping, empty
// lists, and option files read through the list.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/FileStream.h"
#include "engine/core/GrowArray.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameOverlayOptions.h"
#include "engine/object/ObjectFile.h"
#include "tests/support/TestEnvironment.h"

namespace {

// "Cache/Fonts/Plain.Sequence": codes 32 to 131, every glyph a white 5 x 10 block.
void SavePlainFont() {
    CFont font;
    font.SetCodeRange(32, 131);
    font.SetStoredLineHeight(10);
    for (int i = 0; i < 100; ++i) {
        auto glyph = std::make_unique<CFrame>();
        glyph->Create(5, 10, 32);
        for (int p = 0; p < 50; ++p) {
            uint8_t* pixel = glyph->GetPixels() + 4 * p;
            pixel[0] = 255;
            pixel[1] = 255;
            pixel[2] = 255;
            pixel[3] = 255;
        }
        font.AddFrame(std::move(glyph), false, false);
    }
    ASSERT_TRUE(font.SaveSourceFile("Fonts", "Plain", 65, true, false));
}

// Whether a glyph covers the pixel of the 8-bit canvas (the list loads fonts at the screen's depth).
bool Drawn(CFrame& frame, int x, int y) {
    const uint8_t* p = frame.PixelAddress(x, y);
    return p != nullptr && p[0] != 0;
}

class FrameOverlayOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SavePlainFont();
        ASSERT_EQ(FillFontList(), 1);
        canvas.Create(200, 60, 8);
    }
    void TearDown() override {
        GetFontList().Clear();
        GetFrameOverlayOptionsList().Clear();
    }

    CFrame canvas;
};

TEST_F(FrameOverlayOptionsTest, CentredLinesHangFromTheHotSpot) {
    CFrameOverlayOptions options;
    CFrameOverlayTextOverlay* overlay = options.AddOverlay();
    ASSERT_NE(overlay, nullptr);
    overlay->ResetProperties();
    overlay->fontIndex = 0;
    overlay->hotSpot = {100, 5};
    overlay->wrappingWidth = 25;
    overlay->lineGap = 3;
    overlay->justification = kJustifyCenter;
    overlay->text.first = "ab cd";
    overlay->text.second = "ab cd";
    options.Draw(&canvas, nullptr);
    // "ab " is 15 wide, centred on 100: from 93; "cd" is 10 wide: from 95, one line and gap lower.
    EXPECT_FALSE(Drawn(canvas, 92, 5));
    EXPECT_TRUE(Drawn(canvas, 93, 5));
    EXPECT_TRUE(Drawn(canvas, 98, 5));
    EXPECT_TRUE(Drawn(canvas, 95, 18));
    EXPECT_TRUE(Drawn(canvas, 100, 18));
    EXPECT_FALSE(Drawn(canvas, 95, 17));
}

TEST_F(FrameOverlayOptionsTest, SubstitutionsComeBeforeWrapping) {
    CFrameOverlayOptions options;
    CFrameOverlayTextOverlay* overlay = options.AddOverlay();
    overlay->ResetProperties();
    overlay->fontIndex = 7;  // past the list: entry 0
    overlay->hotSpot = {0, 0};
    overlay->wrappingWidth = 200;
    overlay->text.first = "Hi %NAME%!";
    overlay->text.second = overlay->text.first;
    CStringPairArray pairs;
    pairs.Add(CString("%NAME%"), CString("Zed"));
    options.Draw(&canvas, &pairs);
    // "Hi Zed!" is 35 pixels wide; the unsubstituted text would be 50.
    EXPECT_TRUE(Drawn(canvas, 34, 0));
    EXPECT_FALSE(Drawn(canvas, 35, 0));
}

TEST_F(FrameOverlayOptionsTest, EmptyListDrawsNothing) {
    CFrameOverlayOptions options;
    options.Draw(&canvas, nullptr);
    EXPECT_FALSE(canvas.HasVisiblePixels());
}

TEST_F(FrameOverlayOptionsTest, OptionFilesLoadThroughTheList) {
    CFrameOverlayOptions options;
    options.ResetProperties();
    CFrameOverlayTextOverlay* overlay = options.AddOverlay();
    overlay->ResetProperties();
    overlay->fontIndex = 0;
    overlay->wrappingWidth = 0;
    overlay->text.first = "abc";
    std::filesystem::create_directories(testenv::TestFolder() / "Resources");
    ASSERT_TRUE(SaveObjectToFile(&options, "Resources/Splash.FOO", 0));
    ASSERT_EQ(FillFrameOverlayOptionsList(), 1);
    CFrameOverlayOptions* loaded = GetFrameOverlayOptionsList().GetItemByName("Splash");
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetOverlayCount(), 1u);
    EXPECT_STREQ(loaded->GetOverlay(0)->text.first.GetText(), "abc");
    // A wrapping width of 0 still draws one character a line.
    loaded->Draw(&canvas, nullptr);
    EXPECT_TRUE(Drawn(canvas, 0, 0));
    EXPECT_FALSE(Drawn(canvas, 5, 0));
    EXPECT_TRUE(Drawn(canvas, 0, 12));
    EXPECT_TRUE(Drawn(canvas, 0, 24));
    EXPECT_FALSE(Drawn(canvas, 0, 36));
}

}  // namespace
