// The root window: dispatch of synthetic mouse and key input, double clicks, mouse repeat on the
// driven clock, tool-tips, suspended input and display-size changes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/input/TypedCodes.h"
#include "engine/ui/JButton.h"
#include "engine/ui/ScreenWindow.h"
#include "platform/Clock.h"
#include "tests/engine/ui/WindowTestSupport.h"

namespace {

using uitest::CProbe;
using uitest::WindowTest;

// Each test gets a 640 x 480, 16-bit screen window over the test font, with the platform clock
// driven by the test instead of real time.
class ScreenWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        platform::DriveClock(1000, 1000);
        screenFrame.Create(640, 480, 16);
        screen = std::make_unique<CScreenWindow>(&screenFrame, font.get());
    }
    void TearDown() override {
        // The screen window is destroyed before the clock is released and before the base fixture
        // tears down, since the window uses both.
        screen.reset();
        platform::ReleaseClock();
        WindowTest::TearDown();
    }

    // Children are added with the parent's size kept and then placed by SetRect, so each probe
    // sits exactly at the given rectangle.
    CProbe* Add(const char* name, const CRect& place) {
        auto* probe = screen->AddChild(std::make_unique<CProbe>(&log, name), Place::Keep, nullptr, 0, 0,
                                       PlaceFlags::KeepParentSize);
        probe->SetRect(place);
        return probe;
    }

    // Moves the driven counter forward by ms and runs one update, which is where queued mouse and
    // key input is dispatched.
    void Tick(int ms) {
        platform::AdvanceCounter(static_cast<uint64_t>(ms));
        screen->Update(1.0f / 60.0f);
    }

    // The log without the per-update entries.
    std::vector<std::string> Events() const {
        std::vector<std::string> events;
        for (const std::string& e : log) {
            if (e.find(":update") == std::string::npos) {
                events.push_back(e);
            }
        }
        return events;
    }

    CFrame screenFrame;
    std::unique_ptr<CScreenWindow> screen;
    std::vector<std::string> log;
};

TEST_F(ScreenWindowTest, DoubleClickTakenWithoutKeepSendsNoPress) {
    CProbe* target = Add("target", CRect(0, 0, 100, 100));
    target->takesDouble = true;
    target->takesPress = true;
    CMouse::Get().OnMove(10, 10);
    // The probe takes the double click without asking to keep it, so no press follows it.
    CMouse::Get().OnDoubleClick(platform::MouseButton::Left);
    Tick(10);
    EXPECT_EQ(Events(), (std::vector<std::string>{"target:double"}));
}

TEST_F(ScreenWindowTest, DoubleClickTakenWithKeepContinuesAsAPress) {
    CProbe* target = Add("target", CRect(0, 0, 100, 100));
    target->takesDouble = true;
    target->keepDouble = true;
    target->takesPress = true;
    CMouse::Get().OnMove(10, 10);
    CMouse::Get().OnDoubleClick(platform::MouseButton::Left);
    Tick(10);
    // With keepDouble set the double click goes on as an ordinary press, and the window holds the
    // press afterwards.
    EXPECT_EQ(Events(), (std::vector<std::string>{"target:double", "target:down(front)"}));
    EXPECT_TRUE(target->HoldsPress());
}

TEST_F(ScreenWindowTest, DoubleClickNobodyTakesIsAPressThenARelease) {
    CProbe* target = Add("target", CRect(0, 0, 100, 100));
    target->takesPress = true;
    CMouse::Get().OnMove(10, 10);
    CMouse::Get().OnDoubleClick(platform::MouseButton::Left);
    Tick(10);
    // When no window takes the double click, it reaches the probe as a double and then as a press.
    EXPECT_EQ(Events(), (std::vector<std::string>{"target:double", "target:down(front)"}));
    // Its held bit was cleared: released in the next update although the button is still down.
    Tick(10);
    EXPECT_EQ(Events().back(), "target:up");
}

TEST_F(ScreenWindowTest, HeldButtonRepeatsOnTheDrivenClockInsideTheWindow) {
    struct CRepeater : CProbe {
        using CProbe::CProbe;
        bool OnMouseDown(platform::MouseButton button, const CWindowPoint& point) override {
            Record("down");
            // Asks for a first repeat after 300 ms and then one every 50 ms while the button stays
            // down.
            StartMouseRepeat(300, 50);
            return true;
        }
    };
    auto* repeater = screen->AddChild(std::make_unique<CRepeater>(&log, "r"), Place::Keep, nullptr, 0, 0,
                                      PlaceFlags::KeepParentSize);
    repeater->SetRect(CRect(0, 0, 100, 100));
    CMouse::Get().OnMove(10, 10);
    CMouse::Get().OnButtonDown(platform::MouseButton::Left);
    Tick(0);
    EXPECT_EQ(Events(), (std::vector<std::string>{"r:down"}));
    EXPECT_EQ(screen->GetRepeatWindow(platform::MouseButton::Left), repeater);
    // A repeat fires only once the counter is strictly past its fire time, so at exactly 300 ms
    // nothing is sent.
    Tick(300);  // not yet later than the fire time
    EXPECT_EQ(Events().size(), 1u);
    Tick(1);
    EXPECT_EQ(Events().back(), "r:repeat");
    EXPECT_TRUE(repeater->HasMouseRepeatFired());
    // 49 ms more is not yet past the next fire time; 2 ms beyond that is.
    Tick(49);
    EXPECT_EQ(Events().size(), 2u);
    Tick(2);
    EXPECT_EQ(Events().size(), 3u);
    // Outside the window the timing goes on but nothing is sent.
    CMouse::Get().OnMove(300, 300);
    // The pointer is outside the window, so this repeat is timed but not sent; back inside, the
    // next one arrives again.
    Tick(60);
    EXPECT_EQ(Events().size(), 3u);
    CMouse::Get().OnMove(10, 10);
    Tick(60);
    EXPECT_EQ(Events().back(), "r:repeat");
    // A window deleted while its button is held leaves no record behind.
    repeater->DeleteSelf();
    EXPECT_EQ(screen->GetRepeatWindow(platform::MouseButton::Left), nullptr);
    Tick(100);
    CMouse::Get().OnButtonUp(platform::MouseButton::Left);
    Tick(10);
}

TEST_F(ScreenWindowTest, RepeatTimesCompareAcrossTheTickWrap) {
    // 5 counts as after 0xFFFFF0, so the counter is compared as one that wraps around and not by
    // raw value; equal times are not after each other.
    EXPECT_TRUE(IsToolkitTimeAfter(5, 0xFFFFF0u));
    EXPECT_FALSE(IsToolkitTimeAfter(0xFFFFF0u, 5));
    EXPECT_FALSE(IsToolkitTimeAfter(100, 100));
    EXPECT_TRUE(IsToolkitTimeAfter(101, 100));
}

TEST_F(ScreenWindowTest, ToolTipsKeepTheirPlaceWrapAndStayOnScreen) {
    CJButton* button = screen->AddChild(std::make_unique<CJButton>(screen.get(), "Go"), Place::Keep, nullptr, 0, 0,
                                        PlaceFlags::KeepParentSize);
    // The button fills the bottom-right corner, so the tip has to be pulled back inside the 640 x
    // 480 screen.
    button->SetRect(CRect(600, 450, 640, 480));
    // Character 3 of the text is marked for underlining; with six-pixel glyphs it runs from 18 to
    // 24.
    button->SetToolTip("Starts the game", 3);
    CMouse::Get().OnMove(620, 460);
    Tick(10);
    EXPECT_STREQ(screen->GetToolTipText().GetText(), "Starts the game");
    const CRect first = screen->GetToolTipBox();
    EXPECT_LE(first.right, 639);
    EXPECT_LE(first.bottom, 479);
    EXPECT_TRUE(screen->IsToolTipUnderlined());
    EXPECT_EQ(screen->GetUnderlineFrom(), 18);
    EXPECT_EQ(screen->GetUnderlineTo(), 24);
    // Moving within the same button keeps the tip where it first appeared.
    CMouse::Get().OnMove(625, 465);
    Tick(10);
    EXPECT_EQ(screen->GetToolTipBox(), first);
    // Leaving the button for the bare screen hides it.
    CMouse::Get().OnMove(100, 100);
    Tick(10);
    EXPECT_TRUE(screen->GetToolTipText().IsEmpty());
    // A long text wraps at 0.8 of the screen width; the key position is held to the text.
    std::string longText = "xxxxxxxxxx";
    for (int i = 0; i < 59; ++i) {
        longText += " xxxxxxxxxx";
    }
    // Key position 5000 lies past the end of the text; the underline end is held to the text's
    // full width.
    screen->LayoutToolTip(button, 5000, longText.c_str(), 0, 0);
    EXPECT_LE(screen->GetToolTipBox().Width(), 512);
    EXPECT_GT(screen->GetToolTipBox().Height(), 15 * 5);
    EXPECT_EQ(screen->GetUnderlineTo(), font->GetTextWidth(longText.c_str()));
    // Showing an empty text hides the tip.
    screen->ShowToolTip(button, "", 0, 0);
    EXPECT_TRUE(screen->GetToolTipText().IsEmpty());
}

// A tip asked for at the last column or row is moved in far enough that its two-pixel frame and
// the end of its text are drawn on the screen.
TEST_F(ScreenWindowTest, ToolTipAtTheScreenEdgeKeepsFrameAndTextOnScreen) {
    CJButton* button = screen->AddChild(std::make_unique<CJButton>(screen.get(), "X"), Place::Keep, nullptr, 0, 0,
                                        PlaceFlags::KeepParentSize);
    // The button sits at the top-right, so each case below needs the tip moved in from the right
    // edge.
    button->SetRect(CRect(620, 0, 640, 20));
    const char* tip = "Closes the window";
    const int textWidth = font->GetTextWidth(tip);
    struct Case {
        int x;
        int y;
    };
    // The cases are the last column, the bottom-right corner and the top-left corner of the
    // screen.
    for (const Case& c : {Case{639, 200}, Case{639, 479}, Case{0, 0}}) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.y);
        screen->HideToolTip();
        screen->ShowToolTip(button, tip, c.x, c.y);
        const CRect box = screen->GetToolTipBox();
        // The box keeps the full text width wherever it is moved, so no end of the text is cut.
        EXPECT_EQ(box.Width(), textWidth);
        EXPECT_GE(box.left - 2, 0);
        EXPECT_GE(box.top - 2, 0);
        EXPECT_LE(box.right + 2, 640);
        EXPECT_LE(box.bottom + 2, 480);
        if (c.x == 639) {
            // Asked for at the last column, the tip is pushed against the right edge with its
            // two-pixel frame ending exactly at 640.
            EXPECT_EQ(box.right + 2, 640);
        }
        // The frame's right column is drawn in the same colour as its left one.
        screenFrame.Fill(CColor(0, 0, 0, 255));
        screen->DrawIfShown();
        const int frameRight = box.right + 1;
        const int row = box.top + 1;
        ASSERT_LT(frameRight, 640);
        // Compares one 16-bit pixel (two bytes) of the frame's right column with the same row of
        // its left column.
        EXPECT_EQ(
            std::memcmp(screenFrame.PixelAddress(frameRight, row), screenFrame.PixelAddress(box.left - 2, row), 2), 0);
    }
}

TEST_F(ScreenWindowTest, AltLetterGoesToTheAcceleratorsFirst) {
    CProbe* focused = Add("focused", CRect(0, 0, 10, 10));
    focused->takesKeys = true;
    // The "&" marks S as this window's accelerator letter; the window is a tab stop.
    CProbe* labelled = Add("labelled", CRect(20, 0, 30, 10));
    labelled->SetText("&Save");
    labelled->SetTabStop(true);
    // With no other key down, the typed 's' goes to the window that takes keys.
    CKeyboardState::Get().PutTypedChar('s');
    Tick(1);
    EXPECT_EQ(Events(), (std::vector<std::string>{"focused:key"}));
    log.clear();
    // With key 56 held the same 's' goes to the accelerators first and activates the window
    // labelled "&Save"; the key is let up after, so the state does not reach other tests.
    CKeyboardState::Get().OnKeyDown(56);
    CKeyboardState::Get().PutTypedChar('s');
    Tick(1);
    EXPECT_EQ(Events(), (std::vector<std::string>{"labelled:activate"}));
    CKeyboardState::Get().OnKeyUp(56);
}

TEST_F(ScreenWindowTest, KeysNobodyTakesReachTheApplicationThenTheClipboard) {
    // The handler is a lambda without captures, so it reaches the result through a static
    // variable.
    static TypedKey handled = TypedKey::None;
    SetApplicationKeyHandler([](TypedKey key) {
        handled = key;
        return key == TypedChar('k');
    });
    CKeyboardState::Get().PutTypedChar('k');
    Tick(1);
    EXPECT_EQ(handled, TypedChar('k'));
    SetApplicationKeyHandler(nullptr);
    // With no handler and no window taking it, the key is not handled.
    EXPECT_FALSE(screen->OnKeyDown(TypedKey::ControlX));
}

TEST_F(ScreenWindowTest, ClipboardKeysMakeTheirRequests) {
    struct CClipboardProbe : CProbe {
        using CProbe::CProbe;
        bool Cut() override { return Note("cut"); }
        bool Copy() override { return Note("copy"); }
        bool Paste() override { return Note("paste"); }
        bool Delete() override { return Note("delete"); }
        bool Note(const char* what) {
            Record(what);
            return true;
        }
    };
    screen->AddChild(std::make_unique<CClipboardProbe>(&log, "field"), Place::Keep, nullptr, 0, 0,
                     PlaceFlags::KeepParentSize);
    struct KeyCase {
        TypedKey key;
        uint32_t held;
        const char* request;
    };
    // Each case gives a key, a key code held down while it is sent (0 for none) and the request
    // the field must get; Insert and Delete change their request by the held code.
    const KeyCase cases[] = {{TypedKey::ControlX, 0, "field:cut"},  {TypedKey::ControlC, 0, "field:copy"},
                             {TypedKey::ControlD, 0, "field:copy"}, {TypedKey::ControlV, 0, "field:paste"},
                             {TypedKey::Insert, 42, "field:paste"}, {TypedKey::Insert, 29, "field:copy"},
                             {TypedKey::Delete, 54, "field:cut"},   {TypedKey::Delete, 0, "field:delete"}};
    for (const KeyCase& c : cases) {
        log.clear();
        // The held code is pressed only for the duration of the call and let up right after, so no
        // case sees another's held key.
        if (c.held != 0) {
            CKeyboardState::Get().OnKeyDown(c.held);
        }
        EXPECT_TRUE(screen->OnKeyDown(c.key)) << CodeOf(c.key);
        if (c.held != 0) {
            CKeyboardState::Get().OnKeyUp(c.held);
        }
        EXPECT_EQ(log.back(), c.request) << CodeOf(c.key);
    }
    log.clear();
    // Insert with nothing held makes no request, so the key goes unhandled.
    EXPECT_FALSE(screen->OnKeyDown(TypedKey::Insert));
}

TEST_F(ScreenWindowTest, SuspendedInputStopsDispatchAndUpdates) {
    CProbe* probe = Add("probe", CRect(0, 0, 100, 100));
    // The close request is only carried out by an update, so it shows whether updates run while
    // input is suspended.
    probe->RequestClose();
    screen->SuspendInput();
    CKeyboardState::Get().PutTypedChar('x');
    Tick(10);
    EXPECT_TRUE(log.empty());
    // While suspended, neither the typed key nor the pending close was processed.
    EXPECT_TRUE(screen->HasChildren());
    screen->ResumeInput();
    // Resuming drops the input queued during the suspension instead of dispatching it.
    EXPECT_EQ(CKeyboardState::Get().GetTypedCount(), 0u);
    Tick(10);
    EXPECT_FALSE(screen->HasChildren());
}

TEST_F(ScreenWindowTest, NewDisplaySizeRelaysTheTree) {
    // Recreating the screen frame at a new size is enough: the next draw picks up the size and
    // lays the tree out again.
    screenFrame.Create(800, 600, 16);
    screen->DrawIfShown();
    EXPECT_EQ(screen->GetRect(), CRect(0, 0, 800, 600));
}

TEST_F(ScreenWindowTest, PressClearsKeyboardNavigation) {
    SetKeyboardNavigation(true);
    // A mouse press turns keyboard navigation off; the button is released after, so the mouse
    // state does not carry over.
    CMouse::Get().OnButtonDown(platform::MouseButton::Left);
    Tick(1);
    EXPECT_FALSE(IsKeyboardNavigation());
    CMouse::Get().OnButtonUp(platform::MouseButton::Left);
    Tick(1);
}

}  // namespace

namespace {

// What a change to a window does to the root's invalidation: every change to what the tree shows
// asks for a draw; setting what is there already asks for none.
TEST_F(ScreenWindowTest, ChangesToTheTreeAskForADrawAndRepeatsOfTheSameDoNot) {
    // The probe and the parent are both children of the screen, so their changes reach the root's
    // invalidation.
    CProbe* probe = Add("probe", CRect(10, 10, 110, 60));
    probe->SetText("label");
    CJWindow* parent = Add("parent", CRect(200, 10, 300, 60));
    // A font of a different size, so setting it counts as a change.
    const std::unique_ptr<CFont> larger = uitest::MakeFont(20);
    // The cases run in order and each builds on the state the last one left, so "the same ..."
    // cases repeat what an earlier case set.
    const struct {
        const char* what;
        std::function<void()> change;
        bool draws;
    } cases[] = {
        {"the same text", [&] { probe->SetText("label"); }, false},
        {"another text", [&] { probe->SetText("other"); }, true},
        {"the same place", [&] { probe->SetRect(CRect(10, 10, 110, 60)); }, false},
        {"a move", [&] { probe->MoveTo(12, 10); }, true},
        {"a new size", [&] { probe->SetSize(90, 50); }, true},
        {"shown as it is", [&] { probe->Show(true, false); }, false},
        {"hidden", [&] { probe->Show(false, false); }, true},
        {"shown again", [&] { probe->Show(true, false); }, true},
        {"enabled as it is", [&] { probe->SetEnabled(true); }, false},
        {"disabled", [&] { probe->SetEnabled(false); }, true},
        {"a text colour", [&] { probe->SetTextColorRgb(1, 2, 3); }, true},
        {"a back colour", [&] { probe->SetBackColorRgb(1, 2, 3); }, true},
        {"the same font", [&] { probe->SetFont(probe->GetFont()); }, false},
        {"another font", [&] { probe->SetFont(larger.get()); }, true},
        {"the same text colour", [&] { probe->SetTextColorRgb(1, 2, 3); }, false},
        {"the front child brought to the front", [&] { screen->ActivateChild(screen->GetFrontChild()); }, false},
        {"another child brought to the front", [&] { screen->ActivateChild(screen->GetBackChild()); }, true},
        {"a child added",
         [&] {
             (void)parent->AddChild(std::make_unique<CJWindow>(parent, "child"), Place::Keep, nullptr, 0, 0,
                                    PlaceFlags::KeepParentSize);
         },
         true},
        {"a child destroyed", [&] { parent->DestroyChild(parent->GetFrontChild()); }, true},
        {"a tool-tip shown", [&] { screen->ShowToolTip(probe, "tip", 20, 20); }, true},
        {"the same tool-tip", [&] { screen->ShowToolTip(probe, "tip", 20, 20); }, false},
        {"the tool-tip hidden", [&] { screen->HideToolTip(); }, true},
        {"no tool-tip hidden", [&] { screen->HideToolTip(); }, false},
    };
    for (const auto& c : cases) {
        // Drawing clears the invalidation, so each case starts from a screen that asks for no
        // draw.
        screen->DrawIfShown();
        ASSERT_FALSE(screen->IsInvalidated()) << c.what;
        c.change();
        EXPECT_EQ(screen->IsInvalidated(), c.draws) << c.what;
    }
}

// Input that reaches the tree asks for a draw; an update without input, or a window outside the
// tree, asks for none.
TEST_F(ScreenWindowTest, InputAsksForADrawAndQuietUpdatesDoNot) {
    (void)Add("probe", CRect(10, 10, 110, 60));
    CMouse& mouse = CMouse::Get();
    // The cases run in order: the held-button case relies on the press in the case before it, and
    // the release is checked on the update after it.
    const struct {
        const char* what;
        std::function<void()> input;
        bool draws;
    } cases[] = {
        {"nothing", [] {}, false},
        {"a pointer move", [&] { mouse.OnMove(50, 50); }, true},
        {"the pointer where it was", [&] { mouse.OnMove(50, 50); }, false},
        {"a button pressed", [&] { mouse.OnButtonDown(platform::MouseButton::Left); }, true},
        {"a button held", [] {}, true},
        {"the button released", [&] { mouse.OnButtonUp(platform::MouseButton::Left); }, true},
        {"after the release", [] {}, false},
        {"a wheel notch", [&] { mouse.OnWheel(120); }, true},
        {"a typed key", [] { CKeyboardState::Get().PutTypedChar('x'); }, true},
    };
    for (const auto& c : cases) {
        screen->DrawIfShown();
        c.input();
        // Input is only dispatched during the update, so invalidation is read after the tick.
        Tick(16);
        EXPECT_EQ(screen->IsInvalidated(), c.draws) << c.what;
    }
    // A window with no parent is outside the screen's tree, so its changes must not mark the
    // screen for a draw.
    CJWindow outside(nullptr, "outside");
    screen->DrawIfShown();
    outside.SetText("changed");
    outside.MoveTo(5, 5);
    EXPECT_FALSE(screen->IsInvalidated());
}

}  // namespace
