// The main menu on a built set, driven by the injected pointer and keys: the buttons slide in one
// after another and flip their panels before showing their texts, light up under the pointer,
// open their dialogs in place of the menu; the credits area; the update reminder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileNameList.h"
#include "engine/graphics/Sequence.h"
#include "engine/input/TypedCodes.h"
#include "engine/object/ArrayProperties.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JMessageWindow.h"
#include "engine/ui/WindowToolkit.h"
#include "game/DemoRecorder.h"
#include "game/Stats.h"
#include "platform/Window.h"
#include "shell/Commercial.h"
#include "shell/Game.h"
#include "shell/menus/CreditsDialog.h"
#include "shell/menus/MainMenuDialog.h"
#include "shell/menus/MenuButtons.h"
#include "shell/online/ConnectDialog.h"
#include "shell/options/OptionsDialog.h"
#include "shell/players/PlayerDialogs.h"
#include "shell/players/StatsDialog.h"
#include "tests/shell/BuiltSetGameTest.h"
#include "tests/shell/menus/MenuDriving.h"
#include "tests/support/TestEnvironment.h"
#include "tools/content/ContentLists.h"
#include "tools/demo-stream/DemoStreamEncoder.h"

namespace {

using menutest::Click;
using menutest::Front;
using menutest::Step;
using menutest::Type;

CSequence* ButtonSequence(const char* name) {
    return GetSequenceList().GetSequenceByName((std::string("Interface/Menu Button/") + name).c_str());
}

// A commercial "1 Intro" (the first demo shown) of one clip of empty frames.
void WriteIntroCommercial() {
    demostream::Encoder encoder;
    encoder.Command(1);
    for (int i = 0; i < 600; ++i) {
        encoder.Command(10);
    }
    const std::string clip(encoder.bytes.begin(), encoder.bytes.end());
    testenv::WriteFile("Data/Resources/Intro.Demo", clip);
    // The stored form names its clips by file: the clip list must hold it while it is written.
    testenv::WriteFile("Resources/Intro.Demo", clip);
    ASSERT_EQ(FillCommercialList(), 0);
    ASSERT_EQ(GetDemoClipList().GetCount(), 1);
    CCommercial commercial;
    commercial.ResetProperties();
    const auto* clips =
        static_cast<const CValueArrayProperty*>(CCommercial::GetStaticClassDescriptor()->FindProperty("Demo Clips"));
    ASSERT_NE(clips, nullptr);
    ASSERT_TRUE(clips->Resize(&commercial, 1));
    *static_cast<int32_t*>(clips->GetElement(&commercial, 0)) = 0;
    const std::vector<uint8_t> text = content::TextOf(commercial);
    testenv::WriteFile("Data/Resources/1 Intro.Commercial", std::string(text.begin(), text.end()));
    std::filesystem::remove_all(testenv::TestFolder() / "Resources");
}

class MainMenuTest : public BuiltSetGameTest {
protected:
    void SetUp() override {
        BuiltSetGameTest::SetUp();
        CScreenWindow::ResetButtonMask();
        // The pointer rests away from the buttons and the toy's walls.
        CMouse::Get().OnMove(320, 470);
    }
    CGame* Start() {
        app = CreateGameOnRunningClock();
        CGame* game = RunningGame();
        game->SetWindowActive(true);
        return game;
    }
    std::unique_ptr<CApplication> app;
};

TEST_F(MainMenuTest, ButtonsSlideInOneAfterAnotherFlipThenOpenTheirDialogsInPlace) {
    WriteIntroCommercial();
    CGame* game = Start();
    CMainMenuDialog* menu = GetOpenMainMenu();
    ASSERT_NE(menu, nullptr);
    CMenuArmButton* buttons[] = {menu->GetPlayButton(), menu->GetStatisticsButton(), menu->GetOptionsButton(),
                                 menu->GetExitButton()};
    // The texts as shown: the accelerator marks taken out.
    const char* texts[] = {"Play Game", "Statistics", "Options", "Exit Game"};
    int arrived[4] = {-1, -1, -1, -1};
    int shown[4] = {-1, -1, -1, -1};
    const uint32_t soundsBefore = GetWindowSoundCount();
    for (int frame = 0; frame < 160; ++frame) {
        Step(game);
        for (int i = 0; i < 4; ++i) {
            if (arrived[i] < 0 && !buttons[i]->HasChildren()) {
                arrived[i] = frame;
            }
            if (shown[i] < 0 && buttons[i]->IsTextShown()) {
                shown[i] = frame;
                // The text comes with the end of the flip, never while the panel still turns.
                EXPECT_FALSE(buttons[i]->IsFlipping()) << i;
            }
            if (!buttons[i]->IsTextShown()) {
                EXPECT_EQ(buttons[i]->GetPartSequence(CMenuArmButton::kPanelPart), ButtonSequence("Panel Flip"));
            }
        }
    }
    EXPECT_GE(GetWindowSoundCount(), soundsBefore + 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(buttons[i]->GetText(), texts[i]);
        ASSERT_GE(arrived[i], 0) << i;
        ASSERT_GT(shown[i], arrived[i]) << i;
        if (i > 0) {
            EXPECT_GT(arrived[i], arrived[i - 1]) << i;
        }
        EXPECT_EQ(buttons[i]->GetWidth(), CMenuArmButton::kWidth);
        EXPECT_EQ(buttons[i]->GetHeight(), CMenuArmButton::kHeight);
        EXPECT_EQ(buttons[i]->GetRect().left, buttons[0]->GetRect().left);
        EXPECT_EQ(buttons[i]->GetPartSequence(CMenuArmButton::kPanelPart), ButtonSequence("Panel Normal"));
        EXPECT_EQ(buttons[i]->GetPartSequence(CMenuArmButton::kArmPart), ButtonSequence("Arm Normal"));
    }
    // The buttons stand below one another from (357, 27) of the menu.
    EXPECT_EQ(buttons[0]->GetAbsoluteRect().left - menu->GetAbsoluteRect().left, 357);
    EXPECT_EQ(buttons[0]->GetAbsoluteRect().top - menu->GetAbsoluteRect().top, 27);
    EXPECT_GT(buttons[1]->GetRect().top, buttons[0]->GetRect().bottom - 1);

    // Under the pointer the arm and the panel light up, once with the hover sound; held, it presses.
    CMenuArmButton* statistics = buttons[1];
    const CRect at = statistics->GetAbsoluteRect();
    CMouse::Get().OnMove(at.left + 100, at.top + 27);
    Step(game);
    EXPECT_EQ(statistics->GetPartSequence(CMenuArmButton::kArmPart), ButtonSequence("Arm Hover"));
    EXPECT_EQ(statistics->GetPartSequence(CMenuArmButton::kPanelPart), ButtonSequence("Panel Hover"));
    EXPECT_STREQ(GetLastWindowSound(), "UI/Button Hover.wav");
    const uint32_t hoverSounds = GetWindowSoundCount();
    Step(game, 3);
    EXPECT_EQ(GetWindowSoundCount(), hoverSounds);
    CMouse::Get().OnButtonDown(platform::MouseButton::Left);
    Step(game);
    EXPECT_EQ(statistics->GetPartSequence(CMenuArmButton::kPanelPart), ButtonSequence("Panel Pressed"));
    // Released away from it: no command, and the look goes back to normal.
    CMouse::Get().OnMove(320, 470);
    Step(game);
    CMouse::Get().OnButtonUp(platform::MouseButton::Left);
    Step(game);
    EXPECT_EQ(Front(game), menu);
    EXPECT_EQ(statistics->GetPartSequence(CMenuArmButton::kPanelPart), ButtonSequence("Panel Normal"));
    EXPECT_EQ(statistics->GetPartSequence(CMenuArmButton::kArmPart), ButtonSequence("Arm Normal"));

    // The credits area is (305, 348)-(630, 433) of the menu; a click inside opens the credits in place.
    CMenuButton* credits = menu->GetCreditsArea();
    const CRect area = credits->GetAbsoluteRect();
    EXPECT_EQ(area.left - menu->GetAbsoluteRect().left, 305);
    EXPECT_EQ(area.top - menu->GetAbsoluteRect().top, 348);
    EXPECT_EQ(area.Width(), 325);
    EXPECT_EQ(area.Height(), 85);
    CMouse::Get().OnMove(area.left + 3, area.bottom - 3);
    Step(game);
    CMouse::Get().OnButtonDown(platform::MouseButton::Left);
    Step(game);
    CMouse::Get().OnButtonUp(platform::MouseButton::Left);
    Step(game);
    auto* creditsDialog = dynamic_cast<CCreditsDialog*>(Front(game));
    ASSERT_NE(creditsDialog, nullptr);
    EXPECT_FALSE(menu->IsShown());
    EXPECT_EQ(creditsDialog->GetReplacedWindow(), menu);
    EXPECT_TRUE(creditsDialog->Close());
    Step(game);
    EXPECT_EQ(Front(game), menu);
    EXPECT_TRUE(menu->IsShown());

    // "&Statistics": every difficulty, nothing highlighted, in place.
    Click(game, menu->GetStatisticsButton());
    auto* stats = dynamic_cast<CStatsDialog*>(Front(game));
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->GetReplacedWindow(), menu);
    EXPECT_TRUE(stats->Close());
    Step(game);
    ASSERT_EQ(GetOpenMainMenu(), menu);
    EXPECT_EQ(Front(game), menu);

    // "&Options" from the menu offer the demo; it closes them and starts the first commercial.
    Click(game, menu->GetOptionsButton());
    auto* options = dynamic_cast<COptionsDialog*>(Front(game));
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->GetReplacedWindow(), menu);
    ASSERT_NE(options->GetDemoButton(), nullptr);
    EXPECT_STREQ(options->GetDemoButton()->GetText(), "Show Demo");
    Click(game, options->GetDemoButton());
    EXPECT_EQ(GetOpenMainMenu(), nullptr);
    EXPECT_TRUE(game->IsPlayingCommercial());
    EXPECT_EQ(game->GetCurrentCommercial(), GetCommercialList().GetItemByName("1 Intro"));
    EXPECT_EQ(menutest::WindowCount(game), 0);

    // A key ends the demo in a new main menu; "E&xit Game" closes it and asks the program to end.
    Type(game, 'a');
    Step(game);
    menu = GetOpenMainMenu();
    ASSERT_NE(menu, nullptr);
    Step(game, 120);
    platform::Message message;
    while (platform::PeekMessage(message)) {
    }
    Click(game, menu->GetExitButton());
    EXPECT_EQ(GetOpenMainMenu(), nullptr);
    bool closing = false;
    while (platform::PeekMessage(message)) {
        closing = closing || message.type == platform::MessageType::Close;
    }
    EXPECT_TRUE(closing);
}

// Back from the dialog a menu button opened in its place, the menu has "Play Game" active again:
// Enter plays, whichever button was clicked last.
TEST_F(MainMenuTest, BackInTheMenuEnterPlaysAgain) {
    CGame* game = Start();
    CMainMenuDialog* menu = GetOpenMainMenu();
    ASSERT_NE(menu, nullptr);
    Step(game, 160);
    struct Case {
        const char* name;
        CMenuArmButton* button;
    };
    const Case cases[] = {{"Statistics", menu->GetStatisticsButton()}, {"Options", menu->GetOptionsButton()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Click(game, c.button);
        auto* opened = dynamic_cast<CJDialog*>(Front(game));
        ASSERT_NE(opened, nullptr);
        ASSERT_NE(opened, menu);
        EXPECT_EQ(opened->GetReplacedWindow(), menu);
        EXPECT_TRUE(opened->Close());
        Step(game);
        ASSERT_EQ(Front(game), menu);
        EXPECT_TRUE(menu->IsShown());
        EXPECT_TRUE(menu->GetPlayButton()->IsActive());
        EXPECT_TRUE(menu->GetPlayButton()->HasFocus());
        Type(game, static_cast<uint8_t>(CodeOf(TypedKey::Enter)));
        Step(game);
        auto* select = dynamic_cast<CSelectPlayerDialog*>(Front(game));
        ASSERT_NE(select, nullptr) << "Enter plays";
        EXPECT_TRUE(select->Close());
        Step(game);
        ASSERT_EQ(Front(game), menu);
    }
    // A focused button still clicks with Enter: the toolkit's rule stands within the shown menu.
    menu->ActivateChild(menu->GetOptionsButton());
    Type(game, static_cast<uint8_t>(CodeOf(TypedKey::Enter)));
    Step(game);
    EXPECT_NE(dynamic_cast<COptionsDialog*>(Front(game)), nullptr);
}

// With the counter at 1 when the program starts, the load makes it 0 and the reminder opens as soon
// as the menu holds the focus; either choice leaves the counter at 10.
TEST_F(MainMenuTest, UpdateReminderOpensOverTheMenuAtTheThirdStart) {
    {
        CStats stored;
        stored.LoadStats();
        stored.programLaunchesSinceVersionCheck = 1;
        ASSERT_TRUE(stored.SaveStats());
    }
    CGame* game = Start();
    CStats* stats = game->GetStats();
    EXPECT_EQ(stats->programLaunchesSinceVersionCheck, 0u);
    CMainMenuDialog* menu = GetOpenMainMenu();
    ASSERT_NE(menu, nullptr);
    Step(game);
    auto* box = dynamic_cast<CJMessageWindow*>(Front(game));
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->GetText(), "Check for updates reminder");
    EXPECT_TRUE(box->IsModal());
    EXPECT_EQ(stats->programLaunchesSinceVersionCheck, 10u);
    ASSERT_NE(box->GetFirstButton(), nullptr);
    EXPECT_STREQ(box->GetFirstButton()->GetText(), "Maybe Later");
    Step(game, 30);
    EXPECT_EQ(menutest::WindowCount(game), 2);  // one reminder only
    Click(game, box->GetFirstButton());
    EXPECT_EQ(Front(game), menu);
    EXPECT_EQ(menutest::WindowCount(game), 1);
    EXPECT_EQ(stats->programLaunchesSinceVersionCheck, 10u);

    // Once more at 0: "Check for Updates" opens the connect dialog in place of the menu.
    stats->programLaunchesSinceVersionCheck = 0;
    Step(game);
    box = dynamic_cast<CJMessageWindow*>(Front(game));
    ASSERT_NE(box, nullptr);
    CJWindow* check = box->GetFirstButton()->GetNext() != nullptr ? box->GetFirstButton()->GetNext()
                                                                  : box->GetFirstButton()->GetPrevious();
    for (CJWindow* child = box->GetFrontChild(); child != nullptr; child = child->GetNext()) {
        if (std::string(child->GetText()) == "Check for Updates") {
            check = child;
        }
    }
    ASSERT_NE(check, nullptr);
    ASSERT_STREQ(check->GetText(), "Check for Updates");
    stats->programLaunchesSinceVersionCheck = 4;
    Click(game, check);
    auto* connect = dynamic_cast<CConnectDialog*>(Front(game));
    ASSERT_NE(connect, nullptr);
    EXPECT_STREQ(connect->GetText(), "Connect to the Internet");
    EXPECT_EQ(connect->GetReplacedWindow(), menu);
    EXPECT_FALSE(menu->IsShown());
    EXPECT_EQ(stats->programLaunchesSinceVersionCheck, 10u);
    // The menu comes back when the connect dialog goes.
    EXPECT_TRUE(connect->Close());
    Step(game);
    EXPECT_EQ(Front(game), menu);
}

}  // namespace
