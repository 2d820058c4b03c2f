// The web wait dialog: its layout, the completion for a transfer that succeeds, the failure box for
// one that fails or is cancelled (Cancel or Escape), and a transfer that ends before the first frame.
#include "shell/online/WebWaitDialog.h"

#include <gtest/gtest.h>

#include "engine/graphics/Frame.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JStaticText.h"
#include "engine/ui/ScreenWindow.h"
#include "platform/Clock.h"
#include "tests/shell/online/OnlineDialogTestSupport.h"

namespace {

using onlinetest::CCountingCallback;
using onlinetest::CMemoryStreamHolder;
using onlinetest::FindChildOf;
using onlinetest::FindText;
using onlinetest::kHost;

// Uses the shared online dialog fixture unchanged.
class WebWaitDialogTest : public onlinetest::OnlineDialogTest {};

// The counting callback increments *calls each time the completion runs; the last argument is the
// text shown in the failure box.
CWebWaitDialog* MakeDialog(CJWindow* parent, int* calls) {
    return parent->AddChildCentred(std::make_unique<CWebWaitDialog>(
        "Waiting", "Please Wait...", parent, std::make_unique<CCountingCallback>(calls), "It did not work."));
}

TEST_F(WebWaitDialogTest, EndsWithTheCompletionOrTheFailureBox) {
    testhttp::TestHttpServer server;
    server.SetListReply("the list");
    UseServer(server);
    const struct {
        const char* path;
        bool succeeds;
    } cases[] = {{"/list", true}, {"/404", false}, {"/empty", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CMemoryStreamHolder out;
        int calls = 0;
        // The transfer starts before the dialog is made; the dialog only watches it and ends with
        // it.
        GetWinInetClient().GetAsync((kHost + c.path).c_str(), &out.stream, true, nullptr);
        CJWindowWatch dialog(MakeDialog(root.get(), &calls));
        EXPECT_EQ(root->GetFrontChild(), dialog.Get()) << "centred in front of its parent";
        ASSERT_TRUE(StepUntil([&] { return !dialog; }));
        EXPECT_EQ(calls, c.succeeds ? 1 : 0) << "the completion runs once, only for success";
        CJWindow* box = FindText(root.get(), "Unable to Connect to Server");
        EXPECT_EQ(box != nullptr, !c.succeeds);
        if (box != nullptr) {
            EXPECT_NE(FindText(box, "It did not work."), nullptr) << "the creator's failure text";
            (void)box->Close();
        }
    }
}

TEST_F(WebWaitDialogTest, CancelAndEscapeEndTheTransferAtOnce) {
    testhttp::TestHttpServer server;
    UseServer(server);
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        CMemoryStreamHolder out;
        int calls = 0;
        // /silent never answers, so only Cancel or Escape can end this transfer.
        GetWinInetClient().GetAsync((kHost + "/silent").c_str(), &out.stream, true, nullptr);
        CJWindowWatch dialog(MakeDialog(root.get(), &calls));
        // One frame so that the dialog is placed and shown before the key or the button press
        // arrives.
        root->Update(0.02f);
        ASSERT_TRUE(dialog);
        auto* wait = static_cast<CWebWaitDialog*>(dialog.Get());
        if (escape) {
            EXPECT_TRUE(wait->OnKeyDown(TypedKey::Escape));
        } else {
            wait->Notify(wait->GetCancelButton(), WindowNotice::Invoked);
        }
        EXPECT_TRUE(dialog) << "the next frame closes it";
        root->Update(0.02f);
        EXPECT_FALSE(dialog);
        // A cancelled transfer never runs the completion; it ends in the failure box like any
        // other failure.
        EXPECT_EQ(calls, 0);
        CJWindow* box = FindText(root.get(), "Unable to Connect to Server");
        ASSERT_NE(box, nullptr);
        (void)box->Close();
    }
}

TEST_F(WebWaitDialogTest, EscapeWithTheCancelButtonDisabledDoesNothing) {
    testhttp::TestHttpServer server;
    UseServer(server);
    CMemoryStreamHolder out;
    int calls = 0;
    GetWinInetClient().GetAsync((kHost + "/silent").c_str(), &out.stream, true, nullptr);
    CJWindowWatch dialog(MakeDialog(root.get(), &calls));
    auto* wait = static_cast<CWebWaitDialog*>(dialog.Get());
    // With Cancel disabled, Escape is ignored as well; the test then cancels the client itself so
    // the transfer does not outlive it.
    wait->GetCancelButton()->SetEnabled(false);
    (void)wait->OnKeyDown(TypedKey::Escape);
    EXPECT_FALSE(GetWinInetClient().Poll()) << "the transfer still runs";
    GetWinInetClient().Cancel();
}

// The spinner turns with the clock: each of its turns asks for a draw, and nothing else does.
TEST_F(WebWaitDialogTest, TheSpinnerAsksForADrawWhenItTurns) {
    testhttp::TestHttpServer server;
    UseServer(server);
    // The test drives the clock from here on; AdvanceCounter moves it 5 ms per pass, giving 600
    // passes over 3000 ms.
    platform::DriveClock(1000, 100000);
    CFrame frame;
    frame.Create(800, 600, 16);
    CScreenWindow screen(&frame, font.get());
    CMemoryStreamHolder out;
    int calls = 0;
    GetWinInetClient().GetAsync((kHost + "/silent").c_str(), &out.stream, true, nullptr);
    CJWindowWatch dialog(MakeDialog(&screen, &calls));
    CSequence* spinner = GetSequenceList().GetSequenceByName("Interface/WebSpinner");
    ASSERT_NE(spinner, nullptr);
    ASSERT_GT(spinner->GetFrameCount(), 1);
    screen.Update(0.02f);
    // Drawing clears the invalidation, so each pass sees only the draw requests made during that
    // pass.
    screen.DrawIfShown();
    int turns = 0;
    for (int ms = 0; ms < 3000; ms += 5) {
        const CFrame* before = spinner->GetFrameAtTime();
        platform::AdvanceCounter(5);
        screen.Update(0.005f);
        ASSERT_TRUE(dialog) << "the transfer still runs";
        const bool turned = spinner->GetFrameAtTime() != before;
        // Invalidated exactly when the spinner's frame changed; any other draw request fails here
        // at that ms.
        EXPECT_EQ(screen.IsInvalidated(), turned) << ms;
        turns += turned ? 1 : 0;
        screen.DrawIfShown();
    }
    EXPECT_GT(turns, 1);
    GetWinInetClient().Cancel();
    platform::ReleaseClock();
}

TEST_F(WebWaitDialogTest, LayoutWrapsLongMessagesAndPlacesTheSpinner) {
    // 200 characters with no spaces and no parent; the empty failure text and null callback are
    // never used here.
    CWebWaitDialog alone("Title", std::string(200, 'w').c_str(), nullptr, nullptr, "");
    EXPECT_EQ(alone.GetParent(), nullptr) << "without a parent it is neither placed nor activated";
    CJWindow* label = FindChildOf<CJStaticText>(&alone);
    ASSERT_NE(label, nullptr);
    // The label is at most 500 pixels wide plus its margins on both sides, and taller than two
    // 15-pixel lines.
    EXPECT_LE(label->GetWidth(), 500 + 2 * label->GetMargin()) << "wrapped to 500 pixels";
    EXPECT_GT(label->GetHeight(), 2 * 15) << "over several lines";
    const CRect& cancel = alone.GetCancelButton()->GetRect();
    EXPECT_LT(alone.GetSpinnerY(), cancel.top) << "the spinner sits between the text and Cancel";
    EXPECT_GT(alone.GetSpinnerY(), label->GetRect().bottom);
    EXPECT_EQ(alone.CountChildren(), 2) << "the place holder is gone";

    CWebWaitDialog shortOne("Title", "One line\nand another", nullptr, nullptr, "");
    // Short text that has its own line break is shown exactly as given.
    EXPECT_STREQ(FindChildOf<CJStaticText>(&shortOne)->GetText(), "One line\nand another") << "kept as it is";
}

}  // namespace
