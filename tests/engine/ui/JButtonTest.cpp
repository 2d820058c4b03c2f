// Buttons: click rules, option groups, keys, choice buttons, pictures and the classic painting.
#include <gtest/gtest.h>

#include <memory>

#include "engine/input/TypedCodes.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JWindow.h"
#include "tests/engine/ui/WindowTestSupport.h"

namespace {

using uitest::WindowTest;

// Run counts clicks, and IsOn is the enable query that UpdateCommandState asks when it is given to
// the callback.
struct CCounter {
    int runs = 0;
    bool enabled = true;
    void Run() { ++runs; }
    bool IsOn() { return enabled; }
};

class JButtonTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        root = std::make_unique<CJWindow>(nullptr, "root");
        root->SetRect(CRect(0, 0, 640, 480));
        // The root holds the focus, so key and character events sent to it reach its buttons.
        root->SetFocus(true);
    }

    // The rect is set after AddChild, so the given place decides where the button sits.
    template <typename T>
    T* Add(std::unique_ptr<T> owned, const CRect& place) {
        T* button = root->AddChild(std::move(owned), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
        button->SetRect(place);
        return button;
    }

    // Mouse events go straight to the root in its own coordinates, and their handled flags are
    // dropped.
    void Press(int x, int y) { (void)root->OnMouseDown(platform::MouseButton::Left, CWindowPoint{x, y}); }
    void Move(int x, int y) { (void)root->OnMouseMove(CWindowPoint{x, y}, CWindowPoint{0, 0}, nullptr); }
    void Release(int x, int y) { (void)root->OnMouseUp(platform::MouseButton::Left, CWindowPoint{x, y}); }

    std::unique_ptr<CJWindow> root;
    CCounter counter;
};

TEST_F(JButtonTest, ReleaseOutsideDoesNotClickAndBackInsideDoes) {
    auto* button = Add(std::make_unique<CJButton>(root.get(), "Go"), CRect(10, 10, 60, 40));
    button->SetCallback(std::make_unique<CJMethodCallback<CCounter>>(&counter, &CCounter::Run));
    Press(20, 20);
    Move(200, 200);
    // The pointer left before the release, so neither the callback nor WasClicked fires.
    Release(200, 200);
    EXPECT_EQ(counter.runs, 0);
    EXPECT_FALSE(button->WasClicked());
    Press(20, 20);
    Move(200, 200);
    Move(30, 30);
    // Once the pointer has moved back inside, the click counts even though the release is reported
    // at 200,200.
    Release(200, 200);
    EXPECT_EQ(counter.runs, 1);
    EXPECT_TRUE(button->WasClicked());
    // WasClicked reports a click once and then clears.
    EXPECT_FALSE(button->WasClicked());
    EXPECT_STREQ(GetLastWindowSound(), "UI/Button Action.wav");
}

TEST_F(JButtonTest, SpaceClicksAndAcceleratorsRespectEnabling) {
    auto* button = Add(std::make_unique<CJButton>(root.get(), "&Go"), CRect(10, 10, 60, 40));
    button->SetCallback(std::make_unique<CJMethodCallback<CCounter>>(&counter, &CCounter::Run, &CCounter::IsOn));
    // Space on the focused root clicks the button.
    EXPECT_TRUE(root->OnKeyDown(TypedChar(' ')));
    EXPECT_EQ(counter.runs, 1);
    counter.enabled = false;
    root->UpdateCommandState();
    EXPECT_FALSE(button->IsEnabled());
    // The "&Go" accelerator is consumed while the button is disabled, but it only plays the error
    // sound and runs nothing.
    EXPECT_TRUE(root->OnChar(TypedChar('g')));
    EXPECT_EQ(counter.runs, 1);
    EXPECT_STREQ(GetLastWindowSound(), "Player Error.wav");
    counter.enabled = true;
    root->UpdateCommandState();
    EXPECT_TRUE(root->OnChar(TypedChar('g')));
    EXPECT_EQ(counter.runs, 2);
}

TEST_F(JButtonTest, OptionGroupsSwitchWithClicksAndArrows) {
    auto* a = Add(std::make_unique<CJCheckButton>(root.get(), "A"), CRect(0, 0, 20, 20));
    // The third argument links the new button into a group after the given member, so a, b and c
    // form one option group.
    auto* b = Add(std::make_unique<CJCheckButton>(root.get(), "B", a), CRect(30, 0, 50, 20));
    auto* c = Add(std::make_unique<CJCheckButton>(root.get(), "C", b), CRect(60, 0, 80, 20));
    a->SetChecked(true);
    // Only the checked member of a group is a tab stop.
    EXPECT_TRUE(a->IsTabStop());
    EXPECT_FALSE(b->IsTabStop());
    const uint32_t sounds = GetWindowSoundCount();
    a->Click();
    EXPECT_TRUE(a->IsChecked());
    // Clicking the member that is already checked changes nothing and plays no sound.
    EXPECT_EQ(GetWindowSoundCount(), sounds);
    c->Click();
    EXPECT_FALSE(a->IsChecked());
    EXPECT_TRUE(c->IsChecked());
    EXPECT_STREQ(GetLastWindowSound(), "UI/Button Switch.wav");
    // The right arrow goes on to the next member, wrapping; the left arrow comes back.
    root->ActivateChild(c);
    EXPECT_TRUE(root->OnKeyDown(TypedKey::Right));
    EXPECT_TRUE(a->IsChecked());
    EXPECT_EQ(root->GetFrontChild(), a);
    EXPECT_TRUE(root->OnKeyDown(TypedKey::Left));
    EXPECT_TRUE(c->IsChecked());
    EXPECT_EQ(root->GetFrontChild(), c);
    // c is already the front child, and activating it again returns false.
    EXPECT_FALSE(c->Activate());
    // With b deleted, a and c still form one group: checking a clears c.
    b->DeleteSelf();
    c->Click();
    EXPECT_TRUE(c->IsChecked());
    a->Click();
    EXPECT_FALSE(c->IsChecked());
}

TEST_F(JButtonTest, CheckButtonOutsideAGroupToggles) {
    auto* check = Add(std::make_unique<CJCheckButton>(root.get(), "Sound"), CRect(0, 0, 20, 20));
    check->Click();
    EXPECT_TRUE(check->IsChecked());
    check->Click();
    EXPECT_FALSE(check->IsChecked());
}

TEST_F(JButtonTest, ChoiceButtonsMeasureTheirLabel) {
    CJChoiceButton empty(root.get(), "");
    // Box = line height 15 + 2; "XXX" in 6-pixel glyphs.
    EXPECT_EQ(empty.GetBoxSize(), 17);
    // An empty label is measured as "XXX", three 6-pixel glyphs making 18, plus the 17-pixel box
    // and 1 more pixel.
    EXPECT_EQ(empty.GetWidth(), 18 + 17 + 1);
    EXPECT_EQ(empty.GetHeight(), 17);
    EXPECT_FALSE(empty.HasOutline());
    empty.SetText("Music");
    // "Music" is five glyphs, so its label is 30 pixels wide.
    EXPECT_EQ(empty.GetWidth(), 30 + 17 + 1);
}

TEST_F(JButtonTest, PictureButtonsTakeThePictureSize) {
    CFrame picture;
    picture.Create(24, 16, 16);
    auto* button = Add(std::make_unique<CJButton>(root.get(), "&Help"), CRect(0, 0, 10, 10));
    // The picture's 24 x 16 size replaces the 10 x 10 rect, and the tooltip is the label with its
    // '&' removed.
    button->SetImage(&picture, true, false);
    EXPECT_FALSE(button->HasOutline());
    EXPECT_EQ(button->GetBevel(), 0);
    EXPECT_EQ(button->GetWidth(), 24);
    EXPECT_EQ(button->GetHeight(), 16);
    EXPECT_STREQ(button->GetToolTipText().GetText(), "Help");
}

TEST_F(JButtonTest, ClassicPaintingShowsThePressedBevel) {
    CFrame surface;
    surface.Create(100, 60, 16);
    surface.Fill(CColor(128, 128, 128, 255));
    auto* button = Add(std::make_unique<CJButton>(root.get(), "Go"), CRect(10, 10, 70, 40));
    root->Draw(&surface);
    CColor raisedCorner;
    ASSERT_TRUE(surface.GetPixelColor(10, 10, &raisedCorner));
    EXPECT_GT(raisedCorner.GetRed(), 128);
    // The surface is refilled so the raised bevel from the first draw cannot show through in the
    // pressed read.
    surface.Fill(CColor(128, 128, 128, 255));
    Press(20, 20);
    root->Draw(&surface);
    CColor pressedCorner;
    ASSERT_TRUE(surface.GetPixelColor(10, 10, &pressedCorner));
    EXPECT_LT(pressedCorner.GetRed(), 128);
    // The label is drawn one pixel down and to the right while pressed: its glyph box moved.
    EXPECT_TRUE(button->IsPressed());
    // Releasing inside the button ends the press it started.
    Release(20, 20);
}

}  // namespace
