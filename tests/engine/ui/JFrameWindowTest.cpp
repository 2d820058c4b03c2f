// Frame windows, dialogs, message boxes and the animator: dragging, the close button, dialog keys,
// the replaced-window chain, message boxes with added buttons and the slide.
#include "engine/input/TypedCodes.h"
#include "engine/ui/JFrameWindow.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/JAnimator.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JDialog.h"
#include "engine/ui/JEditField.h"
#include "engine/ui/JMessageWindow.h"
#include "engine/ui/JStaticText.h"
#include "tests/engine/ui/ControlTestSupport.h"

namespace {

// Runs a function when invoked.
class CRunCallback : public CJCallback {
public:
    // Wraps any callable; Invoke simply runs it, and an empty std::function would throw
    // std::bad_function_call.
    explicit CRunCallback(std::function<void()> run) : body(std::move(run)) {}
    void Invoke() override { body(); }

private:
    std::function<void()> body;
};

class JFrameWindowTest : public uitest::ControlTest {
protected:
    // Adds the window to the screen, which owns it, then applies the given rect and brings it to
    // the front. The returned pointer is only borrowed.
    template <typename T>
    T* Open(std::unique_ptr<T> owned, const CRect& place) {
        T* window = screen->AddChild(std::move(owned), Place::Keep, nullptr, 0, 0, PlaceFlags::KeepParentSize);
        window->SetRect(place);
        screen->ActivateChild(window);
        return window;
    }
    // Integer midpoint of the absolute rect; for example, left 100 and right 300 give x = 200.
    static CWindowPoint Centre(const CJWindow* w) {
        const CRect& r = w->GetAbsoluteRect();
        return CWindowPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void ClickOn(const CJWindow* w) {
        const CWindowPoint p = Centre(w);
        Click(p.x, p.y);
    }
};

TEST_F(JFrameWindowTest, MovableFrameFollowsThePointerAndADialogStays) {
    auto* frame = Open(std::make_unique<CJFrameWindow>(screen.get(), "Frame"), CRect(100, 100, 300, 250));
    // The two moves add up to (+25, +5), so the frame ends at (125, 105, 325, 255); only the total
    // movement counts, not the route.
    Press(150, 200);
    MoveMouse(170, 210);
    MoveMouse(175, 205);
    ReleaseButton();
    EXPECT_EQ(frame->GetRect(), CRect(125, 105, 325, 255));
    auto* dialog = Open(std::make_unique<CJDialog>(screen.get(), "Dialog"), CRect(300, 300, 400, 400));
    // The same kind of press and drag on a dialog must leave its rect unchanged.
    Press(350, 350);
    MoveMouse(360, 360);
    ReleaseButton();
    EXPECT_EQ(dialog->GetRect(), CRect(300, 300, 400, 400));
}

TEST_F(JFrameWindowTest, CloseButtonStaysTopRightAndCloses) {
    auto* frame = Open(std::make_unique<CJFrameWindow>(screen.get(), "Frame"), CRect(100, 100, 300, 250));
    frame->AddCloseButton();
    // The second call adds nothing: the frame still has one child.
    frame->AddCloseButton();
    CJButton* close = frame->GetCloseButton();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(frame->CountChildren(), 1);
    // The button is 13 square, set 2 layout units in from the top and right, in frame coordinates;
    // at width 200 its left edge is 200 - inset - 13.
    const int inset = 2 * frame->GetLayoutUnit();
    EXPECT_EQ(close->GetRect(), CRect(200 - inset - 13, inset, 200 - inset, inset + 13));
    EXPECT_FALSE(close->IsTabStop());
    EXPECT_STREQ(close->GetToolTipText().GetText(), "Close");
    // After the resize the button's right edge follows to 260 - inset, and after MoveTo its
    // absolute right edge is 20 + 260 - inset.
    frame->SetSize(260, 150);
    EXPECT_EQ(close->GetRect().right, 260 - inset);
    frame->MoveTo(20, 30);
    EXPECT_EQ(close->GetAbsoluteRect().right, 20 + 260 - inset);
    CJWindowWatch watch(frame);
    // Clicking the close button destroys the frame.
    ClickOn(close);
    EXPECT_FALSE(watch);
}

TEST_F(JFrameWindowTest, DialogKeysNavigateAndReachDefaultAndCancel) {
    auto* dialog = Open(std::make_unique<CJDialog>(screen.get(), "Dialog"), CRect(100, 100, 400, 300));
    int ok = 0;
    int cancel = 0;
    auto ownedOkButton = std::make_unique<CJButton>(dialog, "OK");
    auto* okButton = ownedOkButton.get();
    okButton->SetCallback(std::make_unique<CRunCallback>([&] { ++ok; }));
    auto ownedCancelButton = std::make_unique<CJButton>(dialog, "Cancel");
    auto* cancelButton = ownedCancelButton.get();
    cancelButton->SetCallback(std::make_unique<CRunCallback>([&] { ++cancel; }));
    auto ownedField = std::make_unique<CJEditField>(dialog, "text");
    auto* field = ownedField.get();
    // The three children stack downward from the top left, with the default gap between them.
    dialog->AddChild(std::move(ownedOkButton), Place::TopLeft, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    dialog->AddChild(std::move(ownedCancelButton), Place::BelowPrevious, nullptr, kDefaultGap, kDefaultGap,
                     PlaceFlags::None);
    dialog->AddChild(std::move(ownedField), Place::BelowPrevious, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    dialog->SetDefaultButton(okButton);
    dialog->SetCancelButton(cancelButton);
    dialog->ActivateChild(field);
    // Escape, which comes next, reaches the Cancel button's callback in the same way.
    Type(13);  // the field declines Enter: the default button clicks
    EXPECT_EQ(ok, 1);
    Type(27);
    EXPECT_EQ(cancel, 1);
    dialog->ActivateChild(field);
    Type(10);  // Down: the next tab stop
    EXPECT_NE(dialog->GetFrontChild(), field);
    // 6 moves back to the previous tab stop, the field.
    Type(6);
    EXPECT_EQ(dialog->GetFrontChild(), field);
    dialog->ActivateChild(cancelButton);
    // 250 clicks the default button even though Cancel has the focus.
    Type(250);
    EXPECT_EQ(ok, 2);
    dialog->SetDefaultButton(nullptr);
    dialog->SetCancelButton(nullptr);
    // With neither button set, both keys go unhandled and return false.
    EXPECT_FALSE(dialog->OnKeyDown(TypedKey::Escape));
    EXPECT_FALSE(dialog->OnKeyDown(TypedKey::DefaultButton));
}

TEST_F(JFrameWindowTest, ChainOpensSwitchesAndRestores) {
    auto* main = Open(std::make_unique<CJDialog>(screen.get(), "Main"), CRect(50, 60, 250, 200));
    auto ownedA = std::make_unique<CJDialog>(screen.get(), "A");
    auto* a = ownedA.get();
    a->SetSize(100, 80);
    // The sub-dialog takes main's place: main is detached from the screen and hidden but kept as
    // a's replaced window, and a comes to the front.
    main->OpenSubDialog(std::move(ownedA), Place::Centered);
    EXPECT_EQ(main->GetParent(), nullptr);
    EXPECT_FALSE(main->IsShown());
    EXPECT_EQ(a->GetReplacedWindow(), main);
    EXPECT_EQ(screen->GetFrontChild(), a);
    auto ownedB = std::make_unique<CJDialog>(screen.get(), "B");
    auto* b = ownedB.get();
    b->SetSize(100, 80);
    CJWindowWatch aWatch(a);
    // SwitchTo destroys a at once and hands main on to b. Closing b then puts main back on the
    // screen, shown, at its old rect and in front.
    a->SwitchTo(std::move(ownedB), Place::Keep);
    EXPECT_FALSE(aWatch);
    EXPECT_EQ(b->GetReplacedWindow(), main);
    EXPECT_EQ(main->GetParent(), nullptr);
    (void)b->Close();
    EXPECT_EQ(main->GetParent(), screen.get());
    EXPECT_TRUE(main->IsShown());
    EXPECT_EQ(main->GetRect(), CRect(50, 60, 250, 200));
    EXPECT_EQ(screen->GetFrontChild(), main);
}

TEST_F(JFrameWindowTest, CancelTakesTheWholeChain) {
    auto* main = Open(std::make_unique<CJDialog>(screen.get(), "Main"), CRect(50, 60, 250, 200));
    CJWindowWatch mainWatch(main);
    auto* a = main->OpenSubDialog(std::make_unique<CJDialog>(screen.get(), "A"), Place::Keep);
    // Cancel destroys the whole chain, main included, so the screen is left with no front child.
    a->Cancel();
    EXPECT_FALSE(mainWatch);
    EXPECT_EQ(screen->GetFrontChild(), nullptr);
}

TEST_F(JFrameWindowTest, ReplaceWithHandsTheChainOnAndClosesAtTheNextUpdate) {
    auto* main = Open(std::make_unique<CJDialog>(screen.get(), "Main"), CRect(50, 60, 250, 200));
    auto* a = main->OpenSubDialog(std::make_unique<CJDialog>(screen.get(), "A"), Place::Keep);
    auto ownedB = std::make_unique<CJDialog>(screen.get(), "B");
    auto* b = ownedB.get();
    CJWindowWatch aWatch(a);
    // Unlike SwitchTo, ReplaceWith keeps a alive until the next Tick. Main moves to b straight
    // away, so a no longer has a replaced window.
    a->ReplaceWith(std::move(ownedB), Place::Centered);
    EXPECT_TRUE(aWatch);
    EXPECT_EQ(a->GetReplacedWindow(), nullptr);
    EXPECT_EQ(b->GetReplacedWindow(), main);
    Tick();
    EXPECT_FALSE(aWatch);
    EXPECT_EQ(main->GetParent(), nullptr);
    (void)b->Close();
    EXPECT_EQ(main->GetParent(), screen.get());
}

TEST_F(JFrameWindowTest, SwitchFromAButtonCommandTouchesNothingFreed) {
    auto* a = Open(std::make_unique<CJDialog>(screen.get(), "A"), CRect(50, 60, 250, 200));
    auto ownedNext = std::make_unique<CJDialog>(screen.get(), "B");
    auto* next = ownedNext.get();
    auto ownedGo = std::make_unique<CJButton>(a, "Go");
    auto* go = ownedGo.get();
    // The callback replaces the very dialog that owns the button. The click must finish without
    // touching a, which is destroyed during it.
    go->SetCallback(
        std::make_unique<CRunCallback>([a, &ownedNext] { a->SwitchTo(std::move(ownedNext), Place::Centered); }));
    a->AddChild(std::move(ownedGo), Place::TopLeft, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    CJWindowWatch aWatch(a);
    ClickOn(go);
    EXPECT_FALSE(aWatch);
    EXPECT_EQ(screen->GetFrontChild(), next);
    auto ownedClosing = std::make_unique<CJButton>(next, "Close");
    auto* closing = ownedClosing.get();
    // a was opened directly and had no replaced window, so closing next leaves nothing to restore.
    closing->SetCallback(std::make_unique<CRunCallback>([next] { (void)next->Close(); }));
    next->AddChild(std::move(ownedClosing), Place::TopLeft, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    ClickOn(closing);
    EXPECT_EQ(screen->GetFrontChild(), nullptr);
}

TEST_F(JFrameWindowTest, DialogWithoutParentDeletesWhatItReplaced) {
    auto* main = Open(std::make_unique<CJDialog>(screen.get(), "Main"), CRect(50, 60, 250, 200));
    CJWindowWatch mainWatch(main);
    auto* a = main->OpenSubDialog(std::make_unique<CJDialog>(screen.get(), "A"), Place::Keep);
    // Taking a out of the screen and destroying it destroys main too, since main was held only as
    // a's replaced window.
    screen->RemoveChild(a).reset();
    EXPECT_FALSE(mainWatch);
}

TEST_F(JFrameWindowTest, ADialogOutsideATreeHasNowhereToHandADialogOver) {
    CJDialog alone(nullptr, "Alone");
    // Both ways of handing over are tried on a dialog with no parent. Each returns null, destroys
    // the dialog it was given and leaves the first dialog shown.
    for (const bool sub : {true, false}) {
        auto other = std::make_unique<CJDialog>(nullptr, "Other");
        CJWindowWatch watch(other.get());
        CJDialog* opened = sub ? alone.OpenSubDialog(std::move(other), Place::Centered)
                               : alone.ReplaceWith(std::move(other), Place::Centered);
        EXPECT_EQ(opened, nullptr) << sub;
        EXPECT_FALSE(watch) << "destroyed, as nothing could show it";
        EXPECT_TRUE(alone.IsShown()) << sub;
    }
}

TEST_F(JFrameWindowTest, MessageBoxRowOfButtonsAndItsKeys) {
    int first = 0;
    int second = 0;
    // A message box is modal. The first button's text and callback come from the constructor, and
    // more are added with AddButton.
    auto* box = screen->AddChildCentred(std::make_unique<CJMessageWindow>(
        screen.get(), "Title", "Question?", "Yes", std::make_unique<CRunCallback>([&] { ++first; })));
    EXPECT_TRUE(box->IsModal());
    CJButton* b2 = box->AddButton("No", std::make_unique<CRunCallback>([&] { ++second; }));
    CJButton* b3 = box->AddButton("Later", nullptr);
    CJButton* b1 = box->GetFirstButton();
    // Every button gets the same width and the same top. The row is centred: the margin before the
    // first button equals the margin after the last.
    EXPECT_EQ(b1->GetWidth(), b2->GetWidth());
    EXPECT_EQ(b2->GetWidth(), b3->GetWidth());
    EXPECT_EQ(b1->GetRect().top, b3->GetRect().top);
    EXPECT_EQ(b1->GetRect().left - 0, box->GetWidth() - b3->GetRect().right);
    CJWindowWatch watch(box);
    // Clicking "No" runs its callback and closes the box.
    ClickOn(b2);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(watch);

    auto* escaped = screen->AddChildCentred(std::make_unique<CJMessageWindow>(
        screen.get(), "T", "Text", "", std::make_unique<CRunCallback>([&] { ++first; })));
    watch.Set(escaped);
    // An empty button text gives "OK". Escape then closes the box without running that button's
    // callback.
    EXPECT_STREQ(escaped->GetFirstButton()->GetText(), "OK");
    Type(27);
    EXPECT_FALSE(watch);
    EXPECT_EQ(first, 0);

    // This form takes only title, text and parent. Enter runs the first button's callback, which
    // is set afterwards, and closes the box.
    auto* entered = screen->AddChildCentred(std::make_unique<CJMessageWindow>("T", "Text", screen.get()));
    watch.Set(entered);
    entered->GetFirstButton()->SetCallback(std::make_unique<CRunCallback>([&] { ++first; }));
    Type(13);
    EXPECT_FALSE(watch);
    EXPECT_EQ(first, 1);
}

TEST_F(JFrameWindowTest, LongMessageWrapsAt500Pixels) {
    std::string words;
    for (int i = 0; i < 30; ++i) {
        words += "word ";
    }
    auto* box =
        screen->AddChildCentred(std::make_unique<CJMessageWindow>(screen.get(), "T", words.c_str(), "", nullptr));
    CJStaticText* label = nullptr;
    // The loop keeps the last static text among the children, which must be the wrapped message.
    for (CJWindow* w = box->GetFrontChild(); w != nullptr; w = w->GetNext()) {
        if (auto* s = dynamic_cast<CJStaticText*>(w)) {
            label = s;
        }
    }
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->IsMultiLine());
    EXPECT_LE(font->GetMultiLineTextWidth(label->GetText()), 500);
    auto* narrow =
        screen->AddChildCentred(std::make_unique<CJMessageWindow>(screen.get(), "T", "short\ntext", "", nullptr));
    // A short text with its own line break is kept exactly as given.
    for (CJWindow* w = narrow->GetFrontChild(); w != nullptr; w = w->GetNext()) {
        if (auto* s = dynamic_cast<CJStaticText*>(w)) {
            EXPECT_STREQ(s->GetText(), "short\ntext");
        }
    }
}

TEST_F(JFrameWindowTest, AnimatorSlidesAtItsSpeedAndLeavesOnArrival) {
    auto* panel = Open(std::make_unique<CJFrameWindow>(screen.get(), "Panel"), CRect(100, 50, 200, 150));
    auto* animator = panel->AddChild(std::make_unique<CJAnimator>(), Place::Keep, nullptr, kDefaultGap, kDefaultGap,
                                     PlaceFlags::None);
    // The panel jumps 540 to the right at once, from 100 to 640, then slides back at 400 per 60
    // updates, about 6.67 a step.
    animator->StartSlide(540, 0);
    EXPECT_EQ(panel->GetRect().left, 640);
    CJWindowWatch watch(animator);
    Tick();
    EXPECT_EQ(panel->GetRect().left, 633);  // 640 - 400 / 60, rounded
    const uint32_t sounds = GetWindowSoundCount();
    int updates = 1;
    // The cap of 200 stops the loop if the animator never leaves; it removes itself when it
    // arrives, which ends the loop.
    while (watch && updates < 200) {
        Tick();
        ++updates;
    }
    EXPECT_FALSE(watch);
    EXPECT_EQ(panel->GetRect().left, 100);
    EXPECT_EQ(panel->GetRect().top, 50);
    EXPECT_EQ(updates, 82);  // 540 pixels at 400/60 a step, then the arrival
    // The arrival plays exactly one sound.
    EXPECT_EQ(GetWindowSoundCount(), sounds + 1);
    EXPECT_STREQ(GetLastWindowSound(), "UI/Button Flip.wav");
}

TEST_F(JFrameWindowTest, DiagonalSlideMovesBothAxesAtFullSpeed) {
    auto* panel = Open(std::make_unique<CJFrameWindow>(screen.get(), "Panel"), CRect(100, 100, 200, 150));
    auto* animator = panel->AddChild(std::make_unique<CJAnimator>(), Place::Keep, nullptr, kDefaultGap, kDefaultGap,
                                     PlaceFlags::None);
    // Starting at (160, 40), one step moves each axis by 7 (400 / 60, rounded), to (153, 47); the
    // diagonal is not split between the axes.
    animator->StartSlide(60, -60);
    Tick();
    EXPECT_EQ(panel->GetRect().left, 153);
    EXPECT_EQ(panel->GetRect().top, 47);
}

}  // namespace
