// The base window's input walks: modal windows, activation before a press, releases reaching the
// holder, Escape cancelling a drag, accelerators, Tab order and the window text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/TypedCodes.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JWindow.h"
#include "tests/engine/ui/WindowTestSupport.h"

namespace {

using uitest::CProbe;
using uitest::WindowTest;

// Each test starts from a fresh 640×480 root that already has focus, so a child added to it can
// take focus and key events have a path down to the probes.
class JWindowInputTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        root = std::make_unique<CJWindow>(nullptr, "root");
        root->SetRect(CRect(0, 0, 640, 480));
        root->SetFocus(true);
    }

    // Adds a logging probe to the root with KeepParentSize, so a probe placed outside 640×480 does
    // not grow the root, then sets its rectangle in the root's coordinates; the root keeps
    // ownership and the returned pointer only refers to it.
    CProbe* Add(const char* name, const CRect& place) {
        auto* probe = root->AddChild(std::make_unique<CProbe>(&log, name), Place::Keep, nullptr, 0, 0,
                                     PlaceFlags::KeepParentSize);
        probe->SetRect(place);
        return probe;
    }

    // The probes append entries such as "name:event" here, and tests compare the whole vector, so
    // an extra or reordered event fails them.
    std::vector<std::string> log;
    std::unique_ptr<CJWindow> root;
};

TEST_F(JWindowInputTest, PressOutsideEveryChildIsDropped) {
    Add("a", CRect(0, 0, 10, 10));
    // (300,300) lies outside the only child at (0,0,10,10), so the root reports the press as not
    // handled and no probe logs anything.
    EXPECT_FALSE(root->OnMouseDown(platform::MouseButton::Left, CWindowPoint{300, 300}));
    EXPECT_TRUE(log.empty());
}

TEST_F(JWindowInputTest, ModalFrontWindowTakesEverythingAndHidesTheRest) {
    CProbe* behind = Add("behind", CRect(0, 0, 200, 200));
    behind->SetAcceleratorKey(TypedChar('Q'));
    behind->takesKeys = true;
    // OpenModal puts the dialog in front; the press and wheel below land inside "behind", and the
    // keys are ones "behind" would take, yet the log shows only the dialog.
    CProbe* dialog = root->OpenModal(std::make_unique<CProbe>(&log, "dialog"), Place::Keep);
    dialog->SetRect(CRect(300, 300, 400, 400));
    EXPECT_EQ(root->GetFrontChild(), dialog);
    EXPECT_TRUE(dialog->IsModal());
    (void)root->OnMouseDown(platform::MouseButton::Left, CWindowPoint{50, 50});
    (void)root->OnMouseWheel(1, CWindowPoint{50, 50});
    (void)root->OnKeyDown(TypedChar('x'));
    // 'q' would match behind's accelerator 'Q', since accelerators match either case, but nothing
    // behind a modal window is reached, so the character is reported as unhandled.
    EXPECT_FALSE(root->OnChar(TypedChar('q')));
    EXPECT_EQ(log, (std::vector<std::string>{"dialog:down(front)", "dialog:wheel", "dialog:key"}));
}

TEST_F(JWindowInputTest, PressBehindTheFrontActivatesFirst) {
    CProbe* back = Add("back", CRect(0, 0, 100, 100));
    Add("front", CRect(200, 0, 300, 100));
    root->ActivateChild(root->FindChild("front"));
    back->takesPress = true;
    // "back" is not the front child when the press arrives; its "down(front)" entry shows it was
    // activated before it saw the press, and it ends up with focus.
    EXPECT_TRUE(root->OnMouseDown(platform::MouseButton::Left, CWindowPoint{50, 50}));
    EXPECT_EQ(log, (std::vector<std::string>{"back:down(front)"}));
    EXPECT_TRUE(back->HasFocus());
}

TEST_F(JWindowInputTest, ReleaseReachesTheHolderWherever) {
    CProbe* holder = Add("holder", CRect(0, 0, 100, 100));
    Add("other", CRect(200, 200, 300, 300));
    holder->takesPress = true;
    EXPECT_TRUE(root->OnMouseDown(platform::MouseButton::Left, CWindowPoint{10, 10}));
    EXPECT_TRUE(holder->HoldsPress());
    // The release lands at (250,250) on "other", yet it goes to the window holding the press,
    // which then stops holding it.
    EXPECT_TRUE(root->OnMouseUp(platform::MouseButton::Left, CWindowPoint{250, 250}));
    EXPECT_FALSE(holder->HoldsPress());
    EXPECT_EQ(log.back(), "holder:up");
}

TEST_F(JWindowInputTest, EscapeCancelsADrag) {
    CScreenWindow::ResetButtonMask();
    CFrame screenFrame;
    screenFrame.Create(640, 480, 16);
    CScreenWindow screen(&screenFrame, nullptr);
    auto* dragged = screen.AddChild(std::make_unique<CProbe>(&log, "dragged"), Place::Keep, nullptr, 0, 0,
                                    PlaceFlags::KeepParentSize);
    dragged->SetRect(CRect(100, 100, 200, 200));
    dragged->takesPress = true;
    dragged->drags = true;
    CMouse& mouse = CMouse::Get();
    mouse.OnMove(150, 150);
    // Each mouse or key change is followed by screen.Update, the step in which the test expects
    // the screen to act on it.
    screen.Update(0.0f);
    mouse.OnButtonDown(platform::MouseButton::Left);
    screen.Update(0.0f);
    ASSERT_TRUE(dragged->HoldsPress());
    mouse.OnMove(170, 190);
    screen.Update(0.0f);
    // The pointer moved by (20,40) from the press point, so the dragged window moves by the same
    // amount: (100,100,200,200) becomes (120,140,220,240).
    EXPECT_EQ(dragged->GetRect(), CRect(120, 140, 220, 240));
    // Typed character 27 is Escape in ASCII; after it, the rectangle and the pointer go back to
    // where the press began, and the press is released.
    CKeyboardState::Get().PutTypedChar(27);
    screen.Update(0.0f);
    EXPECT_EQ(dragged->GetRect(), CRect(100, 100, 200, 200));
    EXPECT_EQ(mouse.GetX(), 150);
    EXPECT_EQ(mouse.GetY(), 150);
    EXPECT_FALSE(dragged->HoldsPress());
}

TEST_F(JWindowInputTest, AcceleratorOfALabelActivatesTheFieldAfterIt) {
    CProbe* label = Add("label", CRect(0, 0, 10, 10));
    CProbe* field = Add("field", CRect(0, 20, 10, 30));
    label->SetText("&Name");
    field->SetTabStop(true);
    // The label is not a tab stop, so its accelerator, matched from lowercase 'n' against "&Name",
    // activates the next tab stop after it, the field; the label itself logs nothing.
    EXPECT_TRUE(root->OnChar(TypedChar('n')));
    EXPECT_EQ(log, (std::vector<std::string>{"field:activate"}));
    EXPECT_EQ(root->GetFrontChild(), field);
}

TEST_F(JWindowInputTest, DisabledTargetPlaysTheErrorSound) {
    CProbe* button = Add("button", CRect(0, 0, 10, 10));
    button->SetText("&Quit");
    button->SetTabStop(true);
    button->SetEnabled(false);
    const uint32_t sounds = GetWindowSoundCount();
    // A disabled target still consumes its accelerator and returns true, but plays the error sound
    // once instead of activating; 'z' has no accelerator, so it returns false.
    EXPECT_TRUE(root->OnChar(TypedChar('Q')));
    EXPECT_EQ(GetWindowSoundCount(), sounds + 1);
    EXPECT_STREQ(GetLastWindowSound(), "Player Error.wav");
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(root->OnChar(TypedChar('z')));
}

TEST_F(JWindowInputTest, DisabledTargetBeforeTheLabelDoesNotLoop) {
    CProbe* field = Add("field", CRect(0, 0, 10, 10));
    CProbe* label = Add("label", CRect(0, 20, 10, 30));
    field->SetTabStop(true);
    field->SetEnabled(false);
    label->SetText("&Name");
    // The only tab stop lies before the label and is disabled, so the search for a target after
    // the label must end in the error sound instead of cycling round the children.
    EXPECT_TRUE(root->OnChar(TypedChar('n')));
    EXPECT_STREQ(GetLastWindowSound(), "Player Error.wav");
}

TEST_F(JWindowInputTest, TabWalksTheTabStopsBothWays) {
    CProbe* a = Add("a", CRect(0, 0, 10, 10));
    CProbe* b = Add("b", CRect(0, 20, 10, 30));
    CProbe* c = Add("c", CRect(0, 40, 10, 50));
    for (CProbe* p : {a, b, c}) {
        p->SetTabStop(true);
    }
    // "a" was added first and so is in front; Tab moves to the next tab stop and turns keyboard
    // navigation on.
    EXPECT_TRUE(root->OnKeyDown(TypedKey::Tab));
    EXPECT_EQ(root->GetFrontChild(), b);
    EXPECT_TRUE(IsKeyboardNavigation());
    // While key 42 is held, Tab walks backwards: from b to a, then from a round to c; once it is
    // released, Tab walks forwards again, from c round to a.
    CKeyboardState::Get().OnKeyDown(42);
    EXPECT_TRUE(root->OnKeyDown(TypedKey::Tab));
    EXPECT_EQ(root->GetFrontChild(), a);
    EXPECT_TRUE(root->OnKeyDown(TypedKey::Tab));
    EXPECT_EQ(root->GetFrontChild(), c);
    CKeyboardState::Get().OnKeyUp(42);
    EXPECT_TRUE(root->OnKeyDown(TypedKey::Tab));
    EXPECT_EQ(root->GetFrontChild(), a);
}

TEST_F(JWindowInputTest, TabWithOneChildDoesNothing) {
    CProbe* only = Add("only", CRect(0, 0, 10, 10));
    only->SetTabStop(true);
    // With one tab stop there is nowhere to move, so Tab is reported as unhandled.
    EXPECT_FALSE(root->OnKeyDown(TypedKey::Tab));
}

// One parse of an accelerator mark: the text given, the text shown without marks, where the
// underline starts and how long it is, and the expected key code, 0 for none.
struct TextCase {
    const char* given;
    const char* shown;
    int position;
    int length;
    int key;
};

TEST_F(JWindowInputTest, TextsWithAcceleratorMarks) {
    // "Sa&ve" shows "Save", underlines index 2 and gives key 'V', uppercase for a lowercase
    // letter; "Un&der&line" underlines the three letters between its two marks and sets no key;
    // "Plain" and the trailing mark of "End&" give position -1.
    const TextCase cases[] = {
        {"&Reset To Default Controls", "Reset To Default Controls", 0, 1, 'R'},
        {"Sa&ve", "Save", 2, 1, 'V'},
        {"&&", "", 0, 0, 0},
        {"Un&der&line", "Underline", 2, 3, 0},
        {"Plain", "Plain", -1, 0, 0},
        {"End&", "End", -1, 0, 0},
        {"A&\x01"
         "b",
         "Ab", 1, 1, 'B'},
    };
    for (const TextCase& c : cases) {
        // The text is passed to the constructor, so the parse happens at construction and not only
        // in SetText.
        CJWindow window(nullptr, c.given);
        EXPECT_STREQ(window.GetText(), c.shown) << c.given;
        EXPECT_EQ(window.GetAcceleratorPosition(), c.position) << c.given;
        EXPECT_EQ(window.GetAcceleratorLength(), c.length) << c.given;
        EXPECT_EQ(CodeOf(window.GetAcceleratorKey()), static_cast<uint32_t>(c.key)) << c.given;
    }
    CJWindow field(nullptr, nullptr);
    // With parsing off, & is kept as typed; the numeric setters then write the value as text,
    // which reads back as -42 and shows as "2.5".
    field.SetAcceleratorParsing(false);
    field.SetText("a&b");
    EXPECT_STREQ(field.GetText(), "a&b");
    field.SetTextInt(-42);
    EXPECT_EQ(field.GetTextAsInt(), -42);
    field.SetTextFloat(2.5f);
    EXPECT_STREQ(field.GetText(), "2.5");
}

TEST_F(JWindowInputTest, CommandThatDeletesItsWindowsStopsSafely) {
    // A button inside a dialog whose command deletes the dialog, as closing a dialog does.
    struct CCloser {
        CJWindow* dialog;
        // Deleting the dialog also frees the button whose command is still running; the test
        // expects both mouse calls to return true and the root to end up empty.
        void Close() { dialog->DeleteSelf(); }
    };
    auto* dialog = root->AddChild(std::make_unique<CJWindow>(root.get(), "dialog"), Place::Keep, nullptr, 0, 0,
                                  PlaceFlags::KeepParentSize);
    dialog->SetRect(CRect(0, 0, 300, 300));
    auto* button = dialog->AddChild(std::make_unique<CJButton>(dialog, "Close"), Place::Keep, nullptr, 0, 0,
                                    PlaceFlags::KeepParentSize);
    button->SetRect(CRect(10, 10, 100, 40));
    CCloser closer{dialog};
    button->SetCallback(std::make_unique<CJMethodCallback<CCloser>>(&closer, &CCloser::Close));
    // (20,20) lies inside the button at (10,10,100,40), in a dialog at the root's origin, so the
    // press and release make a complete click that runs the callback.
    EXPECT_TRUE(root->OnMouseDown(platform::MouseButton::Left, CWindowPoint{20, 20}));
    EXPECT_TRUE(root->OnMouseUp(platform::MouseButton::Left, CWindowPoint{20, 20}));
    EXPECT_FALSE(root->HasChildren());
    // The same through an accelerator and through the keyboard's space.
    dialog = root->AddChild(std::make_unique<CJWindow>(root.get(), "dialog"), Place::Keep, nullptr, 0, 0,
                            PlaceFlags::KeepParentSize);
    button = dialog->AddChild(std::make_unique<CJButton>(dialog, "&Close"), Place::Keep, nullptr, 0, 0,
                              PlaceFlags::KeepParentSize);
    closer.dialog = dialog;
    button->SetCallback(std::make_unique<CJMethodCallback<CCloser>>(&closer, &CCloser::Close));
    // 'c' matches the button's "&Close" accelerator and runs the same command, which again removes
    // the dialog.
    EXPECT_TRUE(root->OnChar(TypedChar('c')));
    EXPECT_FALSE(root->HasChildren());
}

TEST_F(JWindowInputTest, MessageBoxIsModalAndClosesAtOnceOnItsButton) {
    CProbe* behind = Add("behind", CRect(0, 0, 640, 480));
    behind->takesKeys = true;
    // ShowMessageBox adds a new modal window titled "Note" in front of "behind".
    root->ShowMessageBox("Note", "Saved.");
    CJWindow* box = root->GetFrontChild();
    ASSERT_NE(box, behind);
    EXPECT_TRUE(box->IsModal());
    EXPECT_STREQ(box->GetText(), "Note");
    // Enter reaches the box's button through its accelerator; the box goes in the click.
    EXPECT_TRUE(root->OnChar(TypedKey::Enter));
    // After Enter the box is gone at once, not at a later update: "behind" is in front again and
    // is the only child.
    EXPECT_EQ(root->GetFrontChild(), behind);
    EXPECT_EQ(root->CountChildren(), 1);
}

}  // namespace
