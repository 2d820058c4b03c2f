// The classic theme read back at 16 bits: frame windows with and without a title, picture
// buttons, fonts taken from the parent, and the corner between two scroll bars.
#include <gtest/gtest.h>

#include <memory>

#include "engine/ui/JButton.h"
#include "engine/ui/JFrameWindow.h"
#include "engine/ui/JWindow.h"
#include "tests/engine/ui/WindowTestSupport.h"

namespace {

using uitest::WindowTest;

// Each test draws onto a 200 x 120 16-bit surface filled with grey 128, so a channel read back as
// above or below 128 tells lighter from darker paint, and exactly 128 means nothing was drawn
// there.
class ClassicPaintingTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        surface.Create(200, 120, 16);
        surface.Fill(CColor(128, 128, 128, 255));
        root = std::make_unique<CJWindow>(nullptr, "root");
        root->SetRect(CRect(0, 0, 200, 120));
    }

    // The EXPECT makes a failed read fail the test, yet the helper still returns the channel of
    // the default colour.
    int Red(int x, int y) {
        CColor c;
        EXPECT_TRUE(surface.GetPixelColor(x, y, &c));
        return c.GetRed();
    }

    CFrame surface;
    std::unique_ptr<CJWindow> root;
};

TEST_F(ClassicPaintingTest, TitledFrameDrawsSeparatorRowsAndAnUntitledOneDoesNot) {
    auto* titled = root->AddChild(std::make_unique<CJFrameWindow>(nullptr, "Title"), Place::Keep, nullptr, 0, 0,
                                  PlaceFlags::KeepParentSize);
    titled->SetRect(CRect(0, 0, 100, 60));
    // Height 15: unit 3; the title is 15 + 12 + 2 high and the rows lie at 28 and 29.
    EXPECT_EQ(titled->GetClientTop(), 29);
    // Rows 28 and 29 hold the dark and light separator lines, while row 40 lies in the client area
    // and stays the background grey.
    root->Draw(&surface);
    EXPECT_LT(Red(50, 28), 128);
    EXPECT_GT(Red(50, 29), 128);
    EXPECT_EQ(Red(50, 40), 128);

    auto* plain = root->AddChild(std::make_unique<CJFrameWindow>(nullptr, ""), Place::Keep, nullptr, 0, 0,
                                 PlaceFlags::KeepParentSize);
    plain->SetRect(CRect(100, 0, 200, 60));
    EXPECT_EQ(plain->GetClientTop(), 0);
    // The surface is not refilled, so the titled frame on the left half is drawn again, and only
    // the right half is checked for the untitled frame.
    root->Draw(&surface);
    EXPECT_EQ(Red(150, 28), 128);
    EXPECT_EQ(Red(150, 29), 128);
}

TEST_F(ClassicPaintingTest, WindowsTakeTheParentsFont) {
    auto other = uitest::MakeFont(20);
    CJWindow parent(nullptr, "parent");
    parent.SetFont(other.get());
    CJWindow child(&parent, "child");
    EXPECT_EQ(child.GetFont(), other.get());
    CJWindow orphan(nullptr, "orphan");
    // A window with no parent falls back to the fixture's default font.
    EXPECT_EQ(orphan.GetFont(), font.get());
}

TEST_F(ClassicPaintingTest, DisabledPictureButtonShowsItsDisabledPictureUnderTheDimmedOne) {
    CFrame picture;
    picture.Create(10, 10, 16);
    picture.Fill(CColor(248, 0, 0, 255));
    CFrame disabled;
    disabled.Create(10, 10, 16);
    disabled.Fill(CColor(0, 0, 248, 255));
    auto* button = root->AddChild(std::make_unique<CJButton>(root.get(), "Pic"), Place::Keep, nullptr, 0, 0,
                                  PlaceFlags::KeepParentSize);
    button->SetImage(&picture, false, false);
    button->SetDisabledPicture(&disabled);
    button->MoveTo(20, 20);
    button->SetEnabled(false);
    root->Draw(&surface);
    // The sample point is the centre of the 10 x 10 picture, offset by the bevel that sits around
    // it.
    const int bevel = button->GetBevel();
    CColor c;
    ASSERT_TRUE(surface.GetPixelColor(20 + bevel + 5, 20 + bevel + 5, &c));
    // 40% red over the full-strength blue.
    EXPECT_GT(c.GetRed(), 60);
    EXPECT_LT(c.GetRed(), 140);
    EXPECT_GT(c.GetBlue(), 100);
}

// The sample at 25,25 is the centre of the picture placed at 20,20; it reads the grey background
// while the button is up and turns red once the button is checked.
TEST_F(ClassicPaintingTest, BorderlessPictureShowsOnlyWhileDown) {
    CFrame picture;
    picture.Create(10, 10, 16);
    picture.Fill(CColor(248, 0, 0, 255));
    auto* button = root->AddChild(std::make_unique<CJCheckButton>(root.get(), "Pic"), Place::Keep, nullptr, 0, 0,
                                  PlaceFlags::KeepParentSize);
    button->SetImage(&picture, true, false);
    button->MoveTo(20, 20);
    root->Draw(&surface);
    EXPECT_EQ(Red(25, 25), 128);
    button->SetChecked(true);
    root->Draw(&surface);
    EXPECT_GT(Red(25, 25), 200);
}

TEST_F(ClassicPaintingTest, CornerBetweenTwoScrollBarsTakesTheBackground) {
    // The override hands the view a green texture, so any pixel painted from that background shows
    // high green.
    class CTextured : public CJWindow {
    public:
        CTextured(CFrame* frame) : CJWindow(nullptr, "view"), texture(frame) {}
        CFrame* GetBackgroundTexture() override { return texture; }

    private:
        CFrame* texture;
    };
    CFrame texture;
    texture.Create(8, 8, 16);
    texture.Fill(CColor(0, 248, 0, 255));
    auto* view =
        root->AddChild(std::make_unique<CTextured>(&texture), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
    view->SetRect(CRect(0, 0, 100, 100));
    view->EnableScrollBars(true);
    view->SetScrollExtent(300, 300);
    root->Draw(&surface);
    CColor c;
    // 92,92 lies near the bottom-right corner of the 100 x 100 view, which is where the two scroll
    // bars meet.
    ASSERT_TRUE(surface.GetPixelColor(92, 92, &c));
    EXPECT_GT(c.GetGreen(), 200);
    ASSERT_TRUE(surface.GetPixelColor(50, 50, &c));
    // The middle of the view keeps the grey background, so the texture is painted only into the
    // corner.
    EXPECT_EQ(c.GetGreen(), 128);
}

}  // namespace
