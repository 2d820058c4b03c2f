// The connect dialog: the "Always Connected" setting, the two views, confirming the connection,
// the completion running once, and a lost connection unlocking the watcher again.
#include "shell/online/ConnectDialog.h"

#include <gtest/gtest.h>

#include <string>
#include "engine/core/Settings.h"

#include "engine/ui/JButton.h"
#include "engine/ui/JMessageWindow.h"
#include "engine/ui/JStaticText.h"
#include "tests/shell/online/OnlineDialogTestSupport.h"

namespace {

using onlinetest::CCountingCallback;
using onlinetest::FindChildOf;
using onlinetest::FindText;

// Tests the connect dialog and its watcher against a settings file of their own. SetUp points the
// settings at Connect.CFG in the test folder, resets the watcher's shared state and clears the
// lost-connection flag. TearDown resets the watcher again and points the settings back at
// ".\\Config.INI", so later tests never read the test file. Open centres a new dialog on the root,
// with a completion that raises *calls each time it runs, or with no completion when calls is
// null. The tests drive the dialog with root updates and by notifying the watcher that a button
// was invoked, rather than by clicking.
class ConnectDialogTest : public onlinetest::OnlineDialogTest {
protected:
    void SetUp() override {
        onlinetest::OnlineDialogTest::SetUp();
        settings = (testenv::TestFolder() / "Connect.CFG").string();
        SetSettingsFileName(settings.c_str());
        CConnectWatcher::ResetForTests();
        SetInternetConnectionLost(false);
    }
    void TearDown() override {
        CConnectWatcher::ResetForTests();
        SetSettingsFileName(".\\Config.INI");
        onlinetest::OnlineDialogTest::TearDown();
    }
    int AlwaysConnected() {
        // -1 when the key is absent, so a test can tell an unwritten setting from an explicit 0.
        return ReadIniInt(SettingsLocation.fileName, SettingsLocation.section, "Always Connected", -1);
    }
    CConnectDialog* Open(int* calls) {
        auto* dialog = root->AddChild(
            std::make_unique<CConnectDialog>(root.get(), "Connect to the Internet", "You need to be connected.",
                                             calls != nullptr ? std::make_unique<CCountingCallback>(calls) : nullptr),
            ::Place::Centered, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
        return dialog;
    }
    std::string settings;
};

TEST_F(ConnectDialogTest, AlwaysConnectedRunsTheCompletionOnTheFirstFrame) {
    WriteIniInt(SettingsLocation.fileName, SettingsLocation.section, "Always Connected", 1);
    int calls = 0;
    CConnectDialog* dialog = Open(&calls);
    EXPECT_TRUE(dialog->GetWatcher()->GetAlwaysConnectedBox()->IsChecked());
    // With the setting at 1, the first update alone runs the completion and locks the watcher. The
    // second update shows that the lock keeps the completion from running again.
    root->Update(0.02f);
    EXPECT_EQ(calls, 1) << "no click needed";
    EXPECT_TRUE(dialog->GetWatcher()->IsLocked());
    root->Update(0.02f);
    EXPECT_EQ(calls, 1) << "once";
}

TEST_F(ConnectDialogTest, NotConnectedWaitsForTheConfirmation) {
    int calls = 0;
    CConnectDialog* dialog = Open(&calls);
    CConnectWatcher* watcher = dialog->GetWatcher();
    root->Update(0.02f);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(IsInternetConnected()) << "taken from the setting, 0 by default";
    EXPECT_TRUE(watcher->GetConnectedButton()->IsEnabled());
    EXPECT_NE(FindText(dialog, "_"), nullptr) << "the minimise button, added once to the dialog";

    // Help view and back.
    watcher->Notify(watcher->GetHelpButton(), WindowNotice::Invoked);
    EXPECT_STREQ(watcher->GetConnectedButton()->GetText(), "I'm Connected");
    EXPECT_FALSE(watcher->GetHelpButton()->IsShown());
    EXPECT_TRUE(watcher->GetDialButton()->IsShown());
    EXPECT_EQ(watcher->GetMessageText()->GetAlignment(), Justify::Left);
    watcher->Notify(watcher->GetBackButton(), WindowNotice::Invoked);
    EXPECT_STREQ(watcher->GetMessageText()->GetText(), "You need to be connected.");
    EXPECT_TRUE(watcher->GetHelpButton()->IsShown());
    EXPECT_FALSE(watcher->GetDialButton()->IsShown());

    // "I'm Connected" in the help view restores the main view, then runs the completion.
    watcher->Notify(watcher->GetHelpButton(), WindowNotice::Invoked);
    // Dialling may open a message box. Its OK is invoked when the box is present, so that the box
    // does not stand in front of the confirmation.
    watcher->Notify(watcher->GetDialButton(), WindowNotice::Invoked);
    EXPECT_EQ(calls, 0) << "dialling connects nothing here";
    if (auto* box = FindChildOf<CJMessageWindow>(root.get())) {
        box->Notify(FindText(box, "OK"), WindowNotice::Invoked);
    }
    watcher->Notify(watcher->GetConnectedButton(), WindowNotice::Invoked);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(IsInternetConnected());
    // Once confirmed, the label changes and the button is disabled. The next notify therefore
    // leaves calls at 1.
    EXPECT_STREQ(watcher->GetConnectedButton()->GetText(), "I'm Already Connected")
        << "the accelerator marker is kept apart";
    EXPECT_FALSE(watcher->GetConnectedButton()->IsEnabled());
    watcher->Notify(watcher->GetConnectedButton(), WindowNotice::Invoked);
    EXPECT_EQ(calls, 1) << "locked: only Back acts";

    // A failed transfer unlocks it, so the player can confirm again.
    SetInternetConnectionFailed();
    root->Update(0.02f);
    EXPECT_FALSE(watcher->IsLocked());
    EXPECT_TRUE(watcher->GetConnectedButton()->IsEnabled());
    EXPECT_TRUE(watcher->GetHelpButton()->IsEnabled());
    watcher->Notify(watcher->GetConnectedButton(), WindowNotice::Invoked);
    EXPECT_EQ(calls, 2);
}

// The help view speaks of what a player here does, and the dial button, with no dial-up connection
// of the system's own to start, says in a box where the computer connects.
TEST_F(ConnectDialogTest, TheHelpViewAndTheDialButtonTellWhereToConnect) {
    int calls = 0;
    CConnectDialog* dialog = Open(&calls);
    CConnectWatcher* watcher = dialog->GetWatcher();
    root->Update(0.02f);
    watcher->Notify(watcher->GetHelpButton(), WindowNotice::Invoked);
    const std::string help = watcher->GetMessageText()->GetText();
    EXPECT_EQ(help.find("task bar"), std::string::npos) << help;
    EXPECT_NE(help.find("switching to its window"), std::string::npos) << help;
    ASSERT_EQ(FindChildOf<CJMessageWindow>(root.get()), nullptr);

    watcher->Notify(watcher->GetDialButton(), WindowNotice::Invoked);
    auto* box = FindChildOf<CJMessageWindow>(root.get());
    ASSERT_NE(box, nullptr) << "the dial shows what it does";
    EXPECT_STREQ(box->GetText(), "Dial My Internet Service");
    const auto* text = FindChildOf<CJStaticText>(box);
    ASSERT_NE(text, nullptr);
    // As shown, word-wrapped: compared with each run of blanks and line breaks as one blank.
    std::string shown;
    // Collapses each run of spaces and newlines into one space, keeping the first; "then\n press"
    // becomes "then press". A leading run also leaves one space.
    for (const char* c = text->GetText(); *c != '\0'; ++c) {
        const bool blank = *c == ' ' || *c == '\n';
        if (!blank || shown.empty() || shown.back() != ' ') {
            shown += blank ? ' ' : *c;
        }
    }
    EXPECT_EQ(shown,
              "This computer connects to the Internet through the system's own network settings. Connect there, then "
              "press the \"I'm Connected\" button.");
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(IsInternetConnected());
    // Its OK closes it.
    box->Notify(FindText(box, "OK"), WindowNotice::Invoked);
    // The box closes only on the update after its OK. The watcher stays in the help view.
    root->Update(0.02f);
    EXPECT_EQ(FindChildOf<CJMessageWindow>(root.get()), nullptr);
    EXPECT_TRUE(watcher->GetDialButton()->IsShown()) << "the help view stays";
}

TEST_F(ConnectDialogTest, WithoutACompletionTheConfirmationIsDisabled) {
    // Opened with no completion, the confirmation has nothing to run, so it stays disabled after
    // the first update.
    CConnectDialog* dialog = Open(nullptr);
    root->Update(0.02f);
    EXPECT_FALSE(dialog->GetWatcher()->GetConnectedButton()->IsEnabled());
}

TEST_F(ConnectDialogTest, TheCheckBoxWritesTheSettingAtOnce) {
    CConnectDialog* dialog = Open(nullptr);
    CConnectWatcher* watcher = dialog->GetWatcher();
    watcher->GetAlwaysConnectedBox()->SetChecked(true);
    // Both notices, Changed here and Invoked below, write the box's state to the file straight
    // away: 1 when checked, 0 when unchecked.
    watcher->Notify(watcher->GetAlwaysConnectedBox(), WindowNotice::Changed);
    EXPECT_EQ(AlwaysConnected(), 1);
    watcher->GetAlwaysConnectedBox()->SetChecked(false);
    watcher->Notify(watcher->GetAlwaysConnectedBox(), WindowNotice::Invoked);
    EXPECT_EQ(AlwaysConnected(), 0);
}

TEST_F(ConnectDialogTest, BackInTheMainViewClosesTheDialog) {
    CJWindowWatch dialog(Open(nullptr));
    auto* connect = static_cast<CConnectDialog*>(dialog.Get());
    connect->GetWatcher()->Notify(connect->GetWatcher()->GetBackButton(), WindowNotice::Invoked);
    // The watch tests false once Back in the main view has closed the dialog.
    EXPECT_FALSE(dialog);
}

}  // namespace
