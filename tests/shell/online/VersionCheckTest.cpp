// The version check: the server's list read safely (a stray "{", too many modules, long texts),
// and the dialog over a served list, offline, and after a failed, timed-out, oversized or
// cancelled download.
#include "shell/online/VersionCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JStaticText.h"
#include "platform/Registry.h"
#include "platform/Spawn.h"
#include "shell/online/AffiliateInfo.h"
#include "shell/online/ModuleInfo.h"
#include "shell/online/WebWaitDialog.h"
#include "tests/shell/online/OnlineDialogTestSupport.h"
#include "tests/support/TestCertificates.h"

namespace {

using onlinetest::FindChildOf;
using onlinetest::FindText;
using onlinetest::kServerList;
using onlinetest::ListText;
using onlinetest::ServerModule;

// Hands the reader the string's bytes and its length, so the text need not end in a zero byte and
// embedded control bytes reach the reader as they are; returns the reader's success flag.
bool Read(const std::string& text, CDownloadableModuleList* list) {
    return ReadDownloadableModuleList(text.data(), text.size(), list);
}

// ListText lays the server list out as the support writer does; module 1 shows that each field
// reaches its own place, including the nested module info's display name and build number.
TEST(ModuleListTest, ReadsTheWritersForm) {
    CDownloadableModuleList list;
    ASSERT_TRUE(Read(ListText(kServerList), &list));
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_STREQ(list.lastUpdated, "Dec 15, 2026");
    EXPECT_STREQ(list.GetModule(1).moduleName, "space pack");
    EXPECT_STREQ(list.GetModule(1).downloadUrl, "https://updates.caromble.example/get/space.zip");
    EXPECT_STREQ(list.GetModule(1).moduleInfo.displayName.GetText(), "Space Pack");
    EXPECT_EQ(list.GetModule(1).moduleInfo.buildNumber, 4u);
}

TEST(ModuleListTest, ReadsAHandWrittenListWithoutIndentsOrCarriageReturns) {
    std::string text = ListText(kServerList);
    std::string plain;
    // Drops every tab and carriage return, so the reader must take bare "\n" line ends and
    // unindented property lines; the third module must still arrive with its own build number.
    for (const char c : text) {
        if (c != '\t' && c != '\r') {
            plain += c;
        }
    }
    CDownloadableModuleList list;
    ASSERT_TRUE(Read(plain, &list));
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_STREQ(list.GetModule(2).moduleName, "Moon Pack");
    EXPECT_EQ(list.GetModule(2).moduleInfo.buildNumber, 1u);
}

TEST(ModuleListTest, AStrayBraceIsAFailedReadThatKeepsWhatCameBefore) {
    std::string text = ListText(kServerList);
    // A "{" where the second module's next property is expected would end the program in the reader.
    const size_t second = text.find("Module Name=space pack");
    ASSERT_NE(second, std::string::npos);
    // The "{" goes right after the line end that follows the second module's name, where its next
    // property would stand; searching from `second` finds the first "\r\n" after that name.
    text.insert(text.find("\r\n", second) + 2, "{\r\n");
    CDownloadableModuleList list;
    EXPECT_FALSE(Read(text, &list));
    // The Item Count line comes before the modules, so the count stays 3 although only two modules
    // were filled before the read stopped.
    EXPECT_EQ(list.GetCount(), 3u) << "the count was read";
    EXPECT_STREQ(list.GetModule(0).moduleName, "TheGame");
    EXPECT_STREQ(list.GetModule(1).moduleName, "space pack") << "read up to the brace";
}

TEST(ModuleListTest, CountsTextsAndSizeAreBounded) {
    const struct {
        const char* name;
        std::string text;
        uint32_t modules;
    } cases[] = {
        {"declared count", "CDownloadableModuleList\n{\nVersion Info=Array\n{\nItem Count=60000\n}\n}\n", 256},
        {"negative count", "CDownloadableModuleList\n{\nVersion Info=Array\n{\nItem Count=-5\n}\n}\n", 0},
        {"empty", "", 0},
        {"not a list", "CModuleInfo\n{\n}\n", 0},
        {"binary", std::string("\x01\x02{\n{\n", 6), 0},
    };
    // The read's result is ignored here; only the count kept afterwards is checked. A declared
    // 60000 is held to 256, a negative count gives 0, and text without a list header gives no
    // modules.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDownloadableModuleList list;
        (void)Read(c.text, &list);
        EXPECT_EQ(list.GetCount(), c.modules);
    }

    // Elements past 256 without a count.
    std::string many = "CDownloadableModuleList\n{\nVersion Info=Array\n{\n";
    for (int i = 0; i < 300; ++i) {
        // Each element is a minimal module holding only a name, and the array declares no Item
        // Count, so only the element limit can stop the read.
        many += "E=CModuleVersionInfo\n{\nModule Name=m" + std::to_string(i) + "\n}\n";
    }
    many += "}\n}\n";
    CDownloadableModuleList list;
    // The read fails once elements run past 256, and the first 256 stay in the list.
    EXPECT_FALSE(Read(many, &list));
    EXPECT_EQ(list.GetCount(), 256u);

    // Texts cut to 255 characters.
    const std::string name(400, 'n');
    // A 400-character module name goes through the same writer; the other fields are short
    // placeholders.
    const std::vector<ServerModule> longOne = {{name.c_str(), "x", 1, "1", "https://a.example/"}};
    CDownloadableModuleList cut;
    ASSERT_TRUE(Read(ListText(longOne), &cut));
    // The read still succeeds, as the ASSERT_TRUE above shows; the over-long name is cut rather
    // than refused.
    EXPECT_EQ(std::strlen(cut.GetModule(0).moduleName), 255u);
}

// Fixture: writes three valid module files and one whose body has no block, fills the module list,
// applies the game's version, and routes document opening into `opened` so row buttons can be
// checked without a browser.
class VersionCheckTest : public onlinetest::OnlineDialogTest {
protected:
    void SetUp() override {
        onlinetest::OnlineDialogTest::SetUp();
        ResetChannelInfoForTests();
        testenv::WriteFile("Data/Resources/TheGame.modinfo", onlinetest::ModuleText("Caromble", 12, "0.9"));
        testenv::WriteFile("Data/Resources/Add Ons/Space Pack.modinfo", onlinetest::ModuleText("Space Pack", 3, "1.1"));
        testenv::WriteFile("Data/Resources/Add Ons/Old Pack.modinfo", onlinetest::ModuleText("Old Pack", 1, "0.1"));
        testenv::WriteFile("Data/Resources/Broken.modinfo", "CModuleInfo\nno block here\n");
        // FillModuleInfoList counts the broken file as well, giving 4, although the offline test
        // shows that it gets no row.
        ASSERT_EQ(FillModuleInfoList(), 4);
        ApplyGameModuleVersion();
        // The hook records each address and returns true, as if a browser had opened it.
        platform::SetOpenDocumentHook([this](const std::string& address) {
            opened.emplace_back(address);
            return true;
        });
    }
    // Undoes SetUp: the hook, the trusted CA file, the module list and the partner info, then the
    // base fixture.
    void TearDown() override {
        platform::SetOpenDocumentHook(nullptr);
        platform::SetHttpTrustedCaFileForTests("");
        GetModuleInfoList().Clear();
        ResetChannelInfoForTests();
        onlinetest::OnlineDialogTest::TearDown();
    }
    // Points the client at the server, opens a host dialog, and runs the opener from it; the
    // opener replaces the host, and after one frame the version check dialog is looked up among
    // root's children, or null if there is none.
    CVersionCheckDialog* StartOnline(testhttp::TestHttpServer& server) {
        UseServer(server);
        auto* host = root->AddChild(std::make_unique<CJDialog>(root.get(), "Options"), ::Place::Centered, nullptr,
                                    kDefaultGap, kDefaultGap, PlaceFlags::None);
        CVersionCheckOpener opener(host);
        opener.Invoke();
        root->Update(0.02f);  // the host goes
        return FindChildOf<CVersionCheckDialog>(root.get());
    }
    // Addresses handed to the open-document hook, in the order the buttons opened them.
    std::vector<std::string> opened;
};

TEST_F(VersionCheckTest, OfflineListsTheInstalledModulesAlone) {
    // The second argument false keeps the dialog offline: no download starts, so every status cell
    // is empty and no row gets a button.
    CVersionCheckDialog dialog(nullptr, false);
    EXPECT_EQ(onlinetest::RowOf(&dialog, "Name"), (std::vector<std::string>{"Name", "Version", ""}));
    // The game's row shows "1.4 Build 67", not the "0.9" its file holds, because
    // ApplyGameModuleVersion in SetUp put the game's own version in its place.
    EXPECT_EQ(onlinetest::RowOf(&dialog, "Caromble"), (std::vector<std::string>{"Caromble", "1.4 Build 67", ""}));
    EXPECT_EQ(onlinetest::RowOf(&dialog, "Space Pack"), (std::vector<std::string>{"Space Pack", "1.1", ""}));
    // One slot for each loaded module: the game, Space Pack and Old Pack.
    EXPECT_EQ(dialog.GetRowButtons().size(), 3u) << "the module whose file does not load has no row";
    for (CJButton* button : dialog.GetRowButtons()) {
        EXPECT_EQ(button, nullptr);
    }
}

TEST_F(VersionCheckTest, OnlineShowsEveryStateAndTheRowButtonsOpenTheRedirectAddress) {
    // Channel 31 is stored as the partner; it shows up as "handel=31_" in the first request's
    // target.
    ASSERT_TRUE(platform::RegistrySetDword(platform::RegistryHive::CurrentUser, kAffiliateKeyPath, "ChannelID", 31));
    ASSERT_TRUE(platform::RegistrySetString(platform::RegistryHive::CurrentUser, kAffiliateKeyPath, "ChannelName",
                                            "Corner Shop"));
    const auto certificates = testhttp::MakeTestCertificates(testenv::TestFolder() / "certificates");
    testhttp::TestHttpServer server(certificates.serverChain, certificates.serverKey);
    server.SetListReply(ListText(kServerList));
    // The server's certificate chain comes from the test authority, so only trusting that
    // authority lets the TLS download succeed.
    platform::SetHttpTrustedCaFileForTests(certificates.authority.string());
    CJWindowWatch dialog(StartOnline(server));
    ASSERT_TRUE(dialog);
    auto* check = static_cast<CVersionCheckDialog*>(dialog.Get());
    // Stops when the dialog is gone or its list window exists; the ASSERT_TRUE that follows tells
    // these two apart.
    ASSERT_TRUE(StepUntil([&] { return !dialog || check->GetListWindow() != nullptr; }));
    ASSERT_TRUE(dialog);

    EXPECT_EQ(onlinetest::RowOf(check, "Caromble"), (std::vector<std::string>{"Caromble", "1.4 Build 67", "Current"}));
    // Space Pack is installed at build 3 and the served list has build 4 (see the first test), so
    // its row offers an update.
    EXPECT_EQ(onlinetest::RowOf(check, "Space Pack"),
              (std::vector<std::string>{"Space Pack", "1.1", "Update Available"}))
        << "matched by the entry's file-name part; the installed version shown";
    // Moon Pack is on the server but not installed, so its version cell is empty.
    EXPECT_EQ(onlinetest::RowOf(check, "Moon Pack"), (std::vector<std::string>{"Moon Pack", "", "Add On Available"}));
    EXPECT_EQ(onlinetest::RowOf(check, "Old Pack"),
              (std::vector<std::string>{"Old Pack", "0.1", "Pre-Initial Release"}));
    EXPECT_NE(FindText(check, "Distributed by Corner Shop"), nullptr);
    const auto requests = server.Requests();
    // requests[0] is the call to the redirect script that carries the partner; at least one more
    // request follows to fetch the list.
    ASSERT_GE(requests.size(), 2u);
    EXPECT_NE(requests[0].target.find("handel=31_"), std::string::npos) << "the partner in the redirect address";

    // Online there are four rows: the three installed modules plus Moon Pack; index 1 is Space
    // Pack's button.
    ASSERT_EQ(check->GetRowButtons().size(), 4u);
    CJButton* update = check->GetRowButtons()[1];
    ASSERT_NE(update, nullptr);
    check->Notify(update, WindowNotice::Invoked);
    check->Notify(update, WindowNotice::Invoked);
    ASSERT_EQ(opened.size(), 2u) << "each press opens the browser; the dialog stays";
    // rfind with position 0 is a prefix test: the opened address must begin with the redirect
    // script and the encoded https target.
    EXPECT_EQ(opened[0].rfind("https://updates.caromble.example/redirect?dest_url=https%3A%2F%2F", 0), 0u);
    // The dot in the file name is escaped as %2E, as in the client's own redirect-address test.
    EXPECT_NE(opened[0].find("space%2Ezip"), std::string::npos);
    EXPECT_TRUE(dialog);
}

TEST_F(VersionCheckTest, FailedChecksEndInTheFailureBox) {
    const auto certificates = testhttp::MakeTestCertificates(testenv::TestFolder() / "certificates");
    platform::SetHttpTrustedCaFileForTests(certificates.authority.string());
    // "refused" stops the server before the check starts, "oversized" serves one byte over
    // kModuleListReplyLimit, "cancelled" cancels the client at once, and "timed out" sends the
    // headers and then goes silent.
    const struct {
        const char* name;
        std::string list;  // served at the list's address
        bool stopped;
        bool cancel;
        bool silent;  // the list's headers, then nothing: the silence time-out, shortened, ends it
    } cases[] = {
        {"refused", "", true, false, false},
        {"oversized", std::string(kModuleListReplyLimit + 1, 'x'), false, false, false},
        {"cancelled", ListText(kServerList), false, true, false},
        {"timed out", ListText(kServerList), false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testhttp::TestHttpServer server(certificates.serverChain, certificates.serverKey);
        server.SetListReply(c.list);
        server.SetListSilent(c.silent);
        // Set on every pass, so the shortened silence time-outs of one case never carry over into
        // the next.
        platform::SetHttpTimeoutsForTests(c.silent ? testhttp::kSilenceOnly : platform::kHttpTimeouts);
        if (c.stopped) {
            server.Stop();
        }
        CJWindowWatch dialog(StartOnline(server));
        ASSERT_TRUE(dialog);
        if (c.cancel) {
            // The cancel comes right after the dialog opens, before any frame has stepped the
            // transfer.
            GetWinInetClient().Cancel();
        }
        CJWindow* box = nullptr;
        // The assignment inside the lambda keeps the box found on the final step, so it can be
        // closed below.
        ASSERT_TRUE(StepUntil([&] { return (box = FindText(root.get(), "Unable to Connect to Server")) != nullptr; }));
        EXPECT_TRUE(dialog) << "it waits for the box";
        (void)box->Close();
        ASSERT_TRUE(StepUntil([&] { return !dialog; })) << "then closes itself";
    }
}

TEST_F(VersionCheckTest, ClosingWhileTheTransferRunsCancelsItFirst) {
    testhttp::TestHttpServer server;
    // A silent server keeps the transfer running, so the dialog is closed mid-transfer in both
    // passes.
    server.SetListSilent(true);
    UseServer(server);
    for (const bool placed : {false, true}) {
        SCOPED_TRACE(placed ? "wait dialog over the parent" : "before the first frame");
        auto* dialog = root->AddChild(std::make_unique<CVersionCheckDialog>(root.get(), true), ::Place::Centered,
                                      nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
        if (placed) {
            root->Update(0.02f);
        }
        // Before the first frame the wait dialog is still a child of the version dialog; after one
        // frame it sits in root, in front of its parent.
        CJWindowWatch wait(FindChildOf<CWebWaitDialog>(placed ? root.get() : static_cast<CJWindow*>(dialog)));
        ASSERT_TRUE(wait) << "in the parent once the dialog stands there";
        EXPECT_FALSE(GetWinInetClient().Poll()) << "running";
        // Deleting the dialog must cancel the transfer first: Poll reports it ended right away,
        // and without success.
        dialog->DeleteSelf();
        EXPECT_TRUE(GetWinInetClient().Poll()) << "ended with the dialog, before its stream went";
        EXPECT_FALSE(GetWinInetClient().Succeeded());
        EXPECT_FALSE(wait) << "the wait dialog went with it, never to show its list";
        root->Update(0.02f);
    }
}

}  // namespace
