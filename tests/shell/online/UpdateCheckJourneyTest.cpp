// The update check as a player meets it, on a built set, by the injected pointer: the main menu's
// reminder or the options' "Check Web For Updates", the connect dialog, the wait dialog and the
// version check's list with the partner the installer wrapper recorded, a row's button opening the
// browser; a server that is gone or silent, Cancel, and the offline about list. The game is pointed
// at a server on 127.0.0.1 by a "Local.txt" beside it, as a user does.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/LocalizationTable.h"
#include "engine/core/LocalizedString.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JMessageWindow.h"
#include "game/Stats.h"
#include "platform/Spawn.h"
#include "platform/http/HttpTransfer.h"
#include "shell/Game.h"
#include "shell/menus/GameMenuBalls.h"
#include "shell/menus/MainMenuDialog.h"
#include "shell/menus/MenuButtons.h"
#include "shell/online/AffiliateInfo.h"
#include "shell/online/ConnectDialog.h"
#include "shell/online/InternetClient.h"
#include "shell/online/VersionCheck.h"
#include "shell/online/WebWaitDialog.h"
#include "shell/online/WinInetClient.h"
#include "shell/options/OptionsDialog.h"
#include "tests/shell/BuiltSetGameTest.h"
#include "tests/shell/menus/MenuDriving.h"
#include "tests/shell/online/OnlineDialogTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestHttpServer.h"
#include "wrapper/PartnerValues.h"
#include "wrapper/WrapperSettings.h"

namespace {

using menutest::Click;
using menutest::Front;
using menutest::Step;
using onlinetest::FindChildOf;
using onlinetest::FindText;
using onlinetest::RowOf;

constexpr const char* kUnableToConnect = "Unable to Connect to Server";

// The first window of class T under w (w included), or null.
template <typename T>
T* FindWindow(CJWindow* w) {
    if (auto* found = dynamic_cast<T*>(w)) {
        return found;
    }
    for (CJWindow* child = w->GetFrontChild(); child != nullptr; child = child->GetNext()) {
        if (T* found = FindWindow<T>(child)) {
            return found;
        }
    }
    return nullptr;
}

class UpdateCheckJourneyTest : public BuiltSetGameTest {
protected:
    void SetUp() override {
        BuiltSetGameTest::SetUp();
        CScreenWindow::ResetButtonMask();
        CMouse::Get().OnMove(320, 470);
        ResetInternetStatusForTests();
        CConnectWatcher::ResetForTests();
        ResetChannelInfoForTests();

        // The partner as the installer wrapper records it for the game (application 2).
        CWrapperSettings partner;
        partner.applicationId = 2;
        partner.channelId = 31;
        partner.channelName = "Corner Shop";
        WriteChannelRegistryValues(partner);

        testenv::WriteFile("Data/Resources/Add Ons/Space Pack.modinfo", onlinetest::ModuleText("Space Pack", 3, "1.1"));
        testenv::WriteFile("Data/Resources/Add Ons/Old Pack.modinfo", onlinetest::ModuleText("Old Pack", 1, "0.1"));

        // Alive until the test ends: starting the game takes a while on a busy machine.
        server = std::make_unique<testhttp::TestHttpServer>(std::chrono::seconds(110));
        server->SetListReply(onlinetest::ListText(onlinetest::kServerList));
        base = "http://127.0.0.1:" + std::to_string(server->Port());
        testenv::WriteFile("Local.txt",
                           "ENGLISH: https://updates.caromble.example/redirect?[END] (ReDirect Url)\r\n"
                           "LOCALIZED: " +
                               base +
                               "/redirect?[END]\r\n"
                               "ENGLISH: https://updates.caromble.example/modules/versions.txt[END] "
                               "(Version Check Url)\r\n"
                               "LOCALIZED: " +
                               base + "/modules/versions.txt[END]\r\n");
        platform::SetOpenDocumentHook([this](const std::string& address) {
            opened.push_back(address);
            return true;
        });
    }
    void TearDown() override {
        app.reset();
        GetWinInetClient().Cancel();
        (void)GetWinInetClient().Poll();
        server.reset();
        platform::SetOpenDocumentHook(nullptr);
        platform::SetHttpTimeoutsForTests(platform::kHttpTimeouts);
        TranslateBack();
        ResetChannelInfoForTests();
        CConnectWatcher::ResetForTests();
        ResetInternetStatusForTests();
        BuiltSetGameTest::TearDown();
    }

    // The built-in texts back in English for the tests after this one in the process.
    static void TranslateBack() {
        CLocalizationTable::Clear();
        for (uint32_t i = 0; i < CLocalizedString::GetRegisteredCount(); ++i) {
            const char* comment = nullptr;
            const CLocalizedString* text = CLocalizedString::GetRegistered(i, &comment);
            if (text != nullptr && text->GetText().CompareText(text->GetEnglish()) != 0) {
                CLocalizationTable::Add(CLocalizationTable::MakeKey(text->GetText(), comment), text->GetEnglish());
            }
        }
        CLocalizedString::TranslateRegistered();
        CLocalizationTable::Clear();
    }

    static void WriteSettings(const std::string& options) {
        testenv::WriteFile("Caromble.CFG", "[Options]\r\n" + options);
    }

    // The game started as the program starts it, its menu balls kept still, the menu's buttons home.
    CGame* Start() {
        app = CreateGameOnRunningClock();
        game = RunningGame();
        game->SetWindowActive(true);
        GetMenuBallToy().count = 0;
        return game;
    }
    void SettleMenu() { Step(game, 160); }

    // Steps frame by frame (the transfer runs on its own thread) until done holds. The transfer's own
    // time limits end it; a hang is the test's time limit's to catch.
    bool StepUntil(const std::function<bool()>& done) {
        while (!done()) {
            Step(game);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    CJWindow* Root() const { return game->GetRootWindow(); }
    CVersionCheckDialog* VersionCheck() const { return FindChildOf<CVersionCheckDialog>(Root()); }
    // The wait dialog, wherever it stands in the tree.
    CWebWaitDialog* WaitDialog() const { return FindWindow<CWebWaitDialog>(Root()); }
    bool ListShown() const { return VersionCheck() != nullptr && VersionCheck()->GetListWindow() != nullptr; }

    COptionsDialog* OpenOptions() {
        CMainMenuDialog* menu = GetOpenMainMenu();
        EXPECT_NE(menu, nullptr);
        if (menu == nullptr) {
            return nullptr;
        }
        Click(game, menu->GetOptionsButton());
        auto* options = dynamic_cast<COptionsDialog*>(Front(game));
        EXPECT_NE(options, nullptr);
        return options;
    }

    // The game started, its menu settled, the options opened and the button of that text clicked;
    // the options, or null (failed) when a step went wrong.
    COptionsDialog* StartAndChooseInOptions(const char* button) {
        Start();
        SettleMenu();
        COptionsDialog* options = OpenOptions();
        CJButton* choice = options != nullptr ? options->GetButton(button) : nullptr;
        EXPECT_NE(choice, nullptr) << button;
        if (choice == nullptr) {
            return nullptr;
        }
        Click(game, choice);
        return options;
    }

    // The failure box in front, with its one button.
    CJWindow* FailureBox() const { return FindText(Root(), kUnableToConnect); }
    void CloseFailureBox() {
        auto* box = dynamic_cast<CJMessageWindow*>(FailureBox());
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->GetFirstButton(), nullptr);
        Click(game, box->GetFirstButton());
    }

    void CheckFailsBackToTheOptions();

    std::unique_ptr<testhttp::TestHttpServer> server;
    std::string base;
    std::vector<std::string> opened;
    std::unique_ptr<CApplication> app;
    CGame* game = nullptr;
};

TEST_F(UpdateCheckJourneyTest, TheRemindersCheckShowsEveryStateAndTheRowButtonOpensTheBrowser) {
    {
        CStats stored;
        stored.LoadStats();
        stored.programLaunchesSinceVersionCheck = 1;
        ASSERT_TRUE(stored.SaveStats());
    }
    Start();
    CMainMenuDialog* menu = GetOpenMainMenu();
    ASSERT_NE(menu, nullptr);
    Step(game);
    auto* reminder = dynamic_cast<CJMessageWindow*>(Front(game));
    ASSERT_NE(reminder, nullptr);
    CJWindow* check = FindText(reminder, "Check for Updates");
    ASSERT_NE(check, nullptr);
    Click(game, check);

    auto* connect = dynamic_cast<CConnectDialog*>(Front(game));
    ASSERT_NE(connect, nullptr);
    CConnectWatcher* watcher = connect->GetWatcher();
    EXPECT_STREQ(watcher->GetConnectedButton()->GetText(), "I'm Already Connected");
    ASSERT_TRUE(watcher->GetConnectedButton()->IsEnabled());
    EXPECT_TRUE(server->Requests().empty()) << "nothing is asked before the player confirms";
    Click(game, watcher->GetConnectedButton());

    ASSERT_TRUE(StepUntil([&] { return ListShown(); }))
        << Front(game)->GetText() << " " << server->Requests().size() << " " << GetVersionCheckUrl() << " "
        << GetLastRedirectAddress().GetText() << " " << GetRedirectCount();
    CVersionCheckDialog* dialog = VersionCheck();
    EXPECT_EQ(Front(game), dialog);
    EXPECT_EQ(RowOf(dialog, "Name"), (std::vector<std::string>{"Name", "Version", "Status"}));
    EXPECT_EQ(RowOf(dialog, "Caromble"), (std::vector<std::string>{"Caromble", "1.4 Build 67", "Current"}));
    EXPECT_EQ(RowOf(dialog, "Space Pack"), (std::vector<std::string>{"Space Pack", "1.1", "Update Available"}));
    EXPECT_EQ(RowOf(dialog, "Moon Pack"), (std::vector<std::string>{"Moon Pack", "", "Add On Available"}));
    EXPECT_EQ(RowOf(dialog, "Old Pack"), (std::vector<std::string>{"Old Pack", "0.1", "Pre-Initial Release"}));
    EXPECT_NE(FindText(dialog, "Distributed by Corner Shop"), nullptr);

    // The list came through the redirect script, which saw the partner and the build.
    const std::vector<testhttp::RecordedRequest> requests = server->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target.rfind("/redirect?dest_url=http%3A%2F%2F127%2E0%2E0%2E1%3A", 0), 0u)
        << requests[0].target;
    EXPECT_NE(requests[0].target.find("&handel=31_67"), std::string::npos) << requests[0].target;
    EXPECT_EQ(requests[1].target, "/modules/versions.txt");
    EXPECT_EQ(requests[1].userAgent.rfind("Caromble", 0), 0u) << requests[1].userAgent;

    // "Update Available" opens the browser at the redirect address of the module's download.
    ASSERT_EQ(dialog->GetRowButtons().size(), 4u);
    CJButton* update = dialog->GetRowButtons()[1];
    ASSERT_NE(update, nullptr);
    EXPECT_STREQ(update->GetText(), "Update Available");
    Click(game, update);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], base +
                             "/redirect?dest_url=https%3A%2F%2Fupdates%2Ecaromble%2Eexample%2Fget%2Fspace%2Ezip"
                             "&handel=31_67");
    EXPECT_EQ(Front(game), dialog) << "the list stays";

    Click(game, dialog->GetCloseButtonOfList());
    Step(game);
    EXPECT_EQ(Front(game), menu);
    EXPECT_TRUE(menu->IsShown());
}

TEST_F(UpdateCheckJourneyTest, FromTheOptionsAlwaysConnectedGoesStraightToTheCheck) {
    WriteSettings("Always Connected=1\r\n");
    COptionsDialog* options = StartAndChooseInOptions("Check Web For Updates");
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(StepUntil([&] { return ListShown(); })) << "no confirmation asked";
    EXPECT_EQ(RowOf(VersionCheck(), "Moon Pack"), (std::vector<std::string>{"Moon Pack", "", "Add On Available"}));
    Click(game, VersionCheck()->GetCloseButtonOfList());
    Step(game);
    EXPECT_EQ(Front(game), options) << "back in the options";
}

// A check that fails ends in the failure box, then back in the options, where the player may
// confirm the connection again.
void UpdateCheckJourneyTest::CheckFailsBackToTheOptions() {
    COptionsDialog* options = StartAndChooseInOptions("Check Web For Updates");
    ASSERT_NE(options, nullptr);
    auto* connect = dynamic_cast<CConnectDialog*>(Front(game));
    ASSERT_NE(connect, nullptr);
    Click(game, connect->GetWatcher()->GetConnectedButton());

    ASSERT_TRUE(StepUntil([&] { return FailureBox() != nullptr; }));
    EXPECT_NE(FindText(FailureBox(),
                       "Unable to obtain version information from Quillon's Server.  Please try "
                       "again later."),
              nullptr);
    ASSERT_NE(VersionCheck(), nullptr);
    EXPECT_EQ(VersionCheck()->GetListWindow(), nullptr) << "no list behind it";
    CloseFailureBox();
    ASSERT_TRUE(StepUntil([&] { return Front(game) == options; })) << "back in the options";
    EXPECT_EQ(VersionCheck(), nullptr);

    Click(game, options->GetButton("Check Web For Updates"));
    connect = dynamic_cast<CConnectDialog*>(Front(game));
    ASSERT_NE(connect, nullptr);
    EXPECT_FALSE(connect->GetWatcher()->IsLocked());
    EXPECT_TRUE(connect->GetWatcher()->GetConnectedButton()->IsEnabled());
}

TEST_F(UpdateCheckJourneyTest, AStoppedServerEndsInTheFailureBoxWithTheWatcherUnlocked) {
    server->Stop();
    CheckFailsBackToTheOptions();
}

TEST_F(UpdateCheckJourneyTest, ASilentServerTimesOutIntoTheFailureBox) {
    server->SetListSilent(true);
    platform::SetHttpTimeoutsForTests(testhttp::kSilenceOnly);
    CheckFailsBackToTheOptions();
    EXPECT_LE(server->Requests().size(), 3u) << "the list asked for once more at most";
}

TEST_F(UpdateCheckJourneyTest, CancelEndsASlowCheckAtOnce) {
    WriteSettings("Always Connected=1\r\n");
    server->SetListSilent(true);
    COptionsDialog* options = StartAndChooseInOptions("Check Web For Updates");
    ASSERT_NE(options, nullptr);
    CWebWaitDialog* wait = nullptr;
    ASSERT_TRUE(StepUntil([&] { return (wait = WaitDialog()) != nullptr; }));
    EXPECT_STREQ(wait->GetText(), "Getting Version Info From Server");
    Step(game);
    EXPECT_EQ(wait->GetParent(), Root()) << "over the game, seen whole, not cut to the version check's frame";
    EXPECT_EQ(Front(game), wait);
    ASSERT_TRUE(server->WaitForRequests(2, testhttp::kHangGuard)) << "the list asked for";
    Step(game, 10);
    EXPECT_EQ(WaitDialog(), wait) << "still waiting on the silent server";

    Click(game, wait->GetCancelButton());
    Step(game);
    EXPECT_EQ(WaitDialog(), nullptr) << "gone within a frame";
    ASSERT_NE(FailureBox(), nullptr);
    CloseFailureBox();
    ASSERT_TRUE(StepUntil([&] { return Front(game) == options; }));
}

TEST_F(UpdateCheckJourneyTest, TheAboutListShowsTheInstalledModulesOffline) {
    server->Stop();
    COptionsDialog* options = StartAndChooseInOptions("About Caromble");
    ASSERT_NE(options, nullptr);
    CVersionCheckDialog* dialog = VersionCheck();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Front(game), dialog);
    EXPECT_EQ(RowOf(dialog, "Caromble"), (std::vector<std::string>{"Caromble", "1.4 Build 67", ""}));
    EXPECT_EQ(RowOf(dialog, "Space Pack"), (std::vector<std::string>{"Space Pack", "1.1", ""}));
    EXPECT_EQ(RowOf(dialog, "Old Pack"), (std::vector<std::string>{"Old Pack", "0.1", ""}));
    EXPECT_NE(FindText(dialog, "Distributed by Corner Shop"), nullptr);
    EXPECT_EQ(FailureBox(), nullptr);
    Click(game, dialog->GetCloseButtonOfList());
    Step(game);
    EXPECT_EQ(Front(game), options);
}

}  // namespace
