// The credits dialog: its panel and button, the ways it closes, and the text scrolling through the
// panel by the clock alone.
#include "shell/menus/CreditsDialog.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/ui/JButton.h"
#include "engine/ui/WindowToolkit.h"
#include "shell/menus/CreditsScroller.h"
#include "shell/menus/JCreditsControl.h"
#include "tests/engine/ui/ControlTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Fixture for the credits dialog tests: it opens the dialog on the test screen and counts white
// pixels inside the credits panel.
class CreditsDialogTest : public uitest::ControlTest {
protected:
    // Adds the dialog centred on the screen and makes it the active child, so the Enter and Escape
    // keys typed in the closing test reach it.
    CCreditsDialog* Open() {
        auto* dialog = screen->AddChild(std::make_unique<CCreditsDialog>(screen.get(), "Credits.txt"), Place::Centered,
                                        nullptr, 0, 0, PlaceFlags::KeepParentSize);
        screen->ActivateChild(dialog);
        return dialog;
    }
    // Lit pixels inside the panel's text area.
    int InkInPanel(const CJCreditsControl* panel) const {
        // Counts only pixels exactly equal to 0xFFFF, with a 4-pixel margin trimmed from each
        // edge. For a 600 by 300 panel, that scans 592 by 292 pixels.
        const CRect& r = panel->GetAbsoluteRect();
        int lit = 0;
        for (int y = r.top + 4; y < r.bottom - 4; ++y) {
            // The row pointer starts at column 0 and is indexed by absolute x. Each pixel is read
            // as 16 bits.
            const auto* row = reinterpret_cast<const uint16_t*>(screenFrame.PixelAddress(0, y));
            for (int x = r.left + 4; x < r.right - 4; ++x) {
                lit += row[x] == 0xFFFF ? 1 : 0;
            }
        }
        return lit;
    }
};

// The credits scroll with the clock: every update asks for a draw while the panel shows, none
// once it is hidden.
TEST_F(CreditsDialogTest, TheScrollAsksForADrawAtEveryUpdateWhileShown) {
    testenv::WriteFile("Credits.txt", "_Caromble\r\nCode:Someone\r\n");
    CCreditsDialog* dialog = Open();
    // The loop runs two rounds of 30 frames, first with the dialog shown and then hidden. Each
    // frame draws before it ticks, so any invalidation seen after the tick comes from the update
    // alone.
    for (const bool shown : {true, false}) {
        dialog->Show(shown, false);
        for (int frame = 0; frame < 30; ++frame) {
            screen->DrawIfShown();
            Tick();
            EXPECT_EQ(screen->IsInvalidated(), shown) << frame;
        }
    }
}

TEST_F(CreditsDialogTest, HoldsAPanelEightByFourBlocksAndTheDoneButton) {
    testenv::WriteFile("Credits.txt", "_Caromble\r\nCode:Someone\r\n");
    SetKeyboardNavigation(true);
    CCreditsDialog* dialog = Open();
    EXPECT_STREQ(dialog->GetText(), "Credits");
    // Keyboard navigation was switched on before the dialog opened, so this check shows that
    // opening the dialog turns it off.
    EXPECT_FALSE(IsKeyboardNavigation());
    CJCreditsControl* panel = dialog->GetCreditsControl();
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetText(), "~CJCreditsControl");
    EXPECT_TRUE(panel->IsPanel());
    // The 15-pixel font: a layout unit of 3, blocks of 75 pixels.
    EXPECT_EQ(panel->GetWidth(), 600);
    EXPECT_EQ(panel->GetHeight(), 300);
    EXPECT_EQ(panel->GetScroller()->GetLineCount(), 2);
    CJButton* done = dialog->GetDoneButton();
    ASSERT_NE(done, nullptr);
    EXPECT_STREQ(done->GetText(), " DONE ");
    // Done must lie wholly below the panel. Its centre may differ from the client centre by 1
    // pixel, which allows for the integer halving.
    EXPECT_GE(done->GetRect().top, panel->GetRect().bottom);
    const int buttonCentre = (done->GetRect().left + done->GetRect().right) / 2;
    EXPECT_NEAR(buttonCentre, dialog->GetClientWidth() / 2, 1);
    EXPECT_EQ(dialog->GetDefaultButton(), done);
    EXPECT_EQ(dialog->GetCancelButton(), done);
    EXPECT_EQ(dialog->GetFrontChild(), done);
    EXPECT_NE(dialog->GetCloseButton(), nullptr);
}

TEST_F(CreditsDialogTest, DoneEnterEscapeAndTheCloseButtonEachCloseIt) {
    testenv::WriteFile("Credits.txt", "line\r\n");
    // Each way opens a fresh dialog. Way 0 clicks Done, 1 types Enter (13), 2 types Escape (27),
    // and 3 clicks the close button. A tick before and after the input lets the dialog settle and
    // then close.
    for (int way = 0; way < 4; ++way) {
        CCreditsDialog* dialog = Open();
        CJWindowWatch watch(dialog);
        Tick();
        if (way == 0) {
            const CRect& r = dialog->GetDoneButton()->GetAbsoluteRect();
            Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        } else if (way == 1) {
            Type(13);
        } else if (way == 2) {
            Type(27);
        } else {
            const CRect& r = dialog->GetCloseButton()->GetAbsoluteRect();
            Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        }
        Tick();
        // The watch converts to false once the dialog window no longer exists.
        EXPECT_FALSE(watch) << way;
    }
}

TEST_F(CreditsDialogTest, TheTextScrollsThroughThePanelByTheClock) {
    std::string body;
    for (int i = 0; i < 40; ++i) {
        body += "Someone:Something\r\n";
    }
    testenv::WriteFile("Credits.txt", body);
    CCreditsDialog* dialog = Open();
    CJCreditsControl* panel = dialog->GetCreditsControl();
    Draw();
    // At time 0 the first line still starts below the panel, so no ink shows yet.
    EXPECT_EQ(InkInPanel(panel), 0);
    // Without a single update, only by the clock: 5 s scroll ten line heights into view.
    platform::AdvanceCounter(5000);
    Draw();
    const int early = InkInPanel(panel);
    EXPECT_GT(early, 0);
    platform::AdvanceCounter(5000);
    Draw();
    EXPECT_GT(InkInPanel(panel), early);
    // Nothing is drawn outside the panel's text area.
    const CRect& r = panel->GetAbsoluteRect();
    for (int x = r.left; x < r.right; ++x) {
        // The row at r.bottom lies just outside the panel's rectangle, so white there would be
        // text drawn past the panel.
        EXPECT_NE(reinterpret_cast<const uint16_t*>(screenFrame.PixelAddress(0, r.bottom))[x], 0xFFFF) << x;
    }
}

TEST_F(CreditsDialogTest, AMissingFileLeavesAnEmptyPanel) {
    // No file is written in this test, so the scroller finds no lines.
    CCreditsDialog* dialog = Open();
    EXPECT_EQ(dialog->GetCreditsControl()->GetScroller()->GetLineCount(), 0);
    platform::AdvanceCounter(5000);
    Draw();
    EXPECT_EQ(InkInPanel(dialog->GetCreditsControl()), 0);
}

}  // namespace
