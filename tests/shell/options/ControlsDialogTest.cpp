// The controls dialog on a root window with injected keys, clicks and SDL virtual joysticks on the
// driven clock: its pages, captures, Delete, the device list, force feedback, OK and CANCEL.
#include "shell/options/ControlsDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Settings.h"
#include "engine/input/ForceFeedback.h"
#include "engine/input/Joystick.h"
#include "engine/input/PlayerControls.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JDropList.h"
#include "engine/ui/JStaticText.h"
#include "engine/ui/JTabControl.h"
#include "platform/ForceDevice.h"
#include "platform/Joystick.h"
#include "shell/options/BindingButton.h"
#include "shell/options/DiscardChangesDialog.h"
#include "tests/engine/ui/ControlTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VirtualJoystick.h"

namespace {

// Key codes as the keyboard state takes them; the saved strings below show kKeyA as 30, kKeyP as
// 25 and kKeyX as 45.
constexpr int32_t kSpace = 57;
constexpr int32_t kKeyA = 30;
constexpr int32_t kKeyP = 25;
constexpr int32_t kKeyX = 45;
constexpr int32_t kDelete = 339;
constexpr int32_t kEscape = 1;
constexpr const char* kSection = "NO JOYSTICK Control Configuration";

// The settings file is read back as written, so a test can tell whether OK or Reset stored
// anything.
std::string ReadSetting(const char* section, const char* key) {
    char buffer[512] = "";
    ReadIniString(SettingsLocation.fileName, section, key, buffer, sizeof buffer);
    return buffer;
}

// The text CPlayerControls itself gives for an action, against which each button's shown text is
// compared.
std::string Describe(const CPlayerControls& controls, uint32_t i) {
    CString text;
    controls.DescribeBinding(i, &text);
    return text.GetText();
}

// An action's binding in the form it is saved in: key, modifier, joystick button mask and mouse
// mask. For example, "30,0,1,1" matches Binding{kKeyA, 0, 1, 1}.
struct Binding {
    int32_t key;
    int32_t modifier;
    uint32_t joystickMask;
    uint32_t mouseMask;
    bool operator==(const Binding&) const = default;
};

Binding BindingOf(const CPlayerControls& controls, uint32_t i) {
    const CPlayerControls::Action& a = controls.GetAction(i);
    // The mouse part is turned into its stored mask, so Left is 1 in the expectations.
    return {a.key, a.modifier, a.joystickMask, a.mouse.ToStored()};
}

// A rumble device that records whether its effects play.
class FakeRumble : public platform::ForceDevice {
public:
    // Each created effect gets the next index in playing, starting off.
    int CreateEffect(float, uint32_t) override {
        playing.push_back(false);
        return static_cast<int>(playing.size() - 1);
    }
    void DestroyEffect(int) override {}
    // Returns the assigned true, so every start succeeds and marks its effect playing.
    bool StartEffect(int effect, int) override { return playing[static_cast<size_t>(effect)] = true; }
    bool StopEffect(int effect) override {
        playing[static_cast<size_t>(effect)] = false;
        return true;
    }
    bool GetEffectStatus(int effect, bool& now) override {
        now = playing[static_cast<size_t>(effect)];
        return true;
    }
    std::vector<bool> playing;
};

class ControlsDialogTest : public uitest::ControlTest {
protected:
    // Mouse buttons left over from an earlier test are forgotten so they cannot reach the dialog.
    void SetUp() override {
        ControlTest::SetUp();
        CMouse::Get().ForgetButtons();
    }
    void TearDown() override {
        // The force feedback hook is cleared before the base teardown, since some tests register a
        // local CForceFeedback.
        SetForceFeedbackForTests(nullptr);
        ControlTest::TearDown();
    }

    // Three actions on two pages: Shoot on Space, joystick button 1 and the left mouse button;
    // Timeout on P; Fire on X, on a page of its own.
    std::unique_ptr<CPlayerControls> MakeControls() {
        auto controls = std::make_unique<CPlayerControls>(true, 0, -1, 3);
        controls->DefineAction(0, "General", "Shoot", CPlayerControls::kOnce, 0, 0, 0);
        controls->DefineAction(1, "General", "Timeout", CPlayerControls::kOnce, 0, 0, 0);
        controls->DefineAction(2, "Weapons", "Fire", CPlayerControls::kOnce, 0, 0, 0);
        controls->SetBinding(0, kSpace, 0, 1, platform::MouseButton::Left);
        controls->SetBinding(1, kKeyP, 0, 2, {});
        controls->SetBinding(2, kKeyX, 0, 0, {});
        // Defaults are stored before the settings are loaded, so Reset returns to exactly these
        // bindings. LoadBindings also takes the joystick from "Controler ID Number": written as 3,
        // it gives joystick 2.
        controls->StoreAsDefaults();
        controls->LoadBindings(nullptr);
        return controls;
    }

    CControlsDialog* Open(CPlayerControls* controls) {
        auto* dialog = screen->OpenPopup(std::make_unique<CControlsDialog>(nullptr, controls), Place::Centered);
        screen->ActivateChild(dialog);
        // The watch lets Dialog() return null once the dialog has deleted itself, which is how the
        // tests see it closed.
        watch.Set(dialog);
        return dialog;
    }
    CControlsDialog* Dialog() const { return static_cast<CControlsDialog*>(watch.Get()); }

    // One update and one drawing of the root, as a frame of the game runs them.
    void Frame(int ms = 16) {
        // Tick advances the driven clock by ms; drawing follows, as the dialog does some of its
        // work while drawn.
        Tick(ms);
        screen->DrawIfShown();
    }
    void ClickOn(const CJWindow* window) {
        const CRect& place = window->GetAbsoluteRect();
        // The click lands on the window's centre in screen coordinates; a draw follows so the
        // result shows as it would in a frame.
        Click((place.left + place.right) / 2, (place.top + place.bottom) / 2);
        screen->DrawIfShown();
    }
    void TapKey(int32_t code) {
        Hold(static_cast<uint32_t>(code));
        // Press and release are seen in separate frames, as the capture needs.
        Frame();
        Release(static_cast<uint32_t>(code));
        Frame();
    }
    // A click on the tab of the page.
    void ShowPage(int page) {
        CJTabControl* tabs = Dialog()->GetTabControl();
        // GetTabRect is relative to the tab control, so it is shifted by the control's screen
        // position before the click.
        const CRect tab = tabs->GetTabRect(page).Moved(tabs->GetAbsoluteRect().left, tabs->GetAbsoluteRect().top);
        Click((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
        ASSERT_EQ(tabs->GetSelectedPage(), page);
    }
    std::string BindingText(uint32_t i) const { return Dialog()->GetBindingButton(i)->GetBindingText()->GetText(); }
    std::vector<std::string> DeviceTexts() const {
        std::vector<std::string> texts;
        for (int i = 0; i < Dialog()->GetDeviceCount(); ++i) {
            texts.emplace_back(Dialog()->GetDeviceText(i).GetText());
        }
        return texts;
    }
    void ChooseDevice(int entry) {
        CJDropList* list = Dialog()->GetDeviceList();
        list->SelectByData(entry, true);
        // After selecting the entry, the dialog is sent the Changed notice, the point where it
        // applies the device; the tests check the stored ID after this.
        Dialog()->Notify(list, WindowNotice::Changed);
    }

    CJWindowWatch watch;
};

TEST_F(ControlsDialogTest, PagesButtonsAndBindingTexts) {
    auto controls = MakeControls();
    CControlsDialog* dialog = Open(controls.get());
    EXPECT_STREQ(dialog->GetText(), "Controls Configuration");
    EXPECT_TRUE(IsControlsDialogOpen());
    CJTabControl* tabs = dialog->GetTabControl();
    // Pages come from the actions' groups in order: General holds Shoot and Timeout, and Weapons
    // holds Fire.
    ASSERT_EQ(tabs->GetPageCount(), 2);
    EXPECT_STREQ(tabs->GetPage(0)->GetText(), "General");
    EXPECT_STREQ(tabs->GetPage(1)->GetText(), "Weapons");
    EXPECT_EQ(tabs->GetSelectedPage(), 0);
    EXPECT_TRUE(tabs->GetPage(0)->IsShown());
    EXPECT_FALSE(tabs->GetPage(1)->IsShown());
    EXPECT_LE(tabs->GetHeight(), 300);

    ASSERT_EQ(dialog->GetBindingButtonCount(), 3u);
    const char* names[] = {"Shoot", "Timeout", "Fire"};
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        CBindingButton* button = dialog->GetBindingButton(i);
        EXPECT_STREQ(button->GetText(), names[i]);
        EXPECT_EQ(button->GetTextAlignment(), Justify::Right);
        // Buttons 0 and 1 sit on page 0, and button 2 on page 1.
        EXPECT_EQ(button->GetParent(), tabs->GetPage(i < 2 ? 0 : 1));
        CJStaticText* text = button->GetBindingText();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetParent(), button->GetParent());
        EXPECT_TRUE(text->HasOutline());
        EXPECT_EQ(text->GetRect().top, button->GetRect().top);
        // Each binding text starts at or right of its button's right edge, on the same top line.
        EXPECT_GT(text->GetRect().left, button->GetRect().right - 1);
        EXPECT_EQ(BindingText(i), Describe(*controls, i));
        EXPECT_FALSE(BindingText(i).empty());
    }
    // One width per page; the second button below the first, left-aligned.
    EXPECT_EQ(dialog->GetBindingButton(0)->GetWidth(), dialog->GetBindingButton(1)->GetWidth());
    EXPECT_EQ(dialog->GetBindingButton(0)->GetRect().left, dialog->GetBindingButton(1)->GetRect().left);
    EXPECT_GT(dialog->GetBindingButton(1)->GetRect().top, dialog->GetBindingButton(0)->GetRect().bottom - 1);
    // The binding texts all have the 31-X template's width.
    EXPECT_EQ(dialog->GetBindingButton(0)->GetBindingText()->GetWidth(),
              dialog->GetBindingButton(2)->GetBindingText()->GetWidth());

    // Below the pages: the switch, the device list, the joystick button, reset, then OK and CANCEL.
    const CJWindow* column[] = {tabs,
                                dialog->GetForceFeedbackSwitch(),
                                dialog->GetDeviceList(),
                                dialog->GetJoystickSetupButton(),
                                dialog->GetResetButton(),
                                dialog->GetOkButton()};
    for (size_t i = 1; i < std::size(column); ++i) {
        // Each window's top is at or below the bottom of the one before, so the column never
        // overlaps.
        EXPECT_GE(column[i]->GetRect().top, column[i - 1]->GetRect().bottom) << i;
    }
    // The texts as shown, with their accelerators taken out.
    EXPECT_STREQ(dialog->GetJoystickSetupButton()->GetText(), " Joystick Setup and Calibration ");
    EXPECT_STREQ(dialog->GetResetButton()->GetText(), "Reset To Default Controls");
    EXPECT_STREQ(dialog->GetOkButton()->GetText(), "    OK    ");
    EXPECT_STREQ(dialog->GetCancelButton()->GetText(), " CANCEL ");
    EXPECT_EQ(dialog->GetCancelButton()->GetRect().top, dialog->GetOkButton()->GetRect().top);
    EXPECT_GT(dialog->GetCancelButton()->GetRect().left, dialog->GetOkButton()->GetRect().right - 1);
    // Being the default button, OK is what Enter presses.
    EXPECT_EQ(dialog->GetDefaultButton(), dialog->GetOkButton());
    EXPECT_NE(dialog->GetCloseButton(), nullptr);
    // The whole dialog fits the screen and draws.
    EXPECT_LE(dialog->GetWidth(), 640);
    EXPECT_LE(dialog->GetHeight(), 480);
    Frame();
    EXPECT_TRUE(dialog->IsFirstDrawn());
}

TEST_F(ControlsDialogTest, ClickedButtonBlinksUntilTheKeyIsTakenAndTakesItFromAnotherAction) {
    auto controls = MakeControls();
    CControlsDialog* dialog = Open(controls.get());
    CBindingButton* timeout = dialog->GetBindingButton(1);
    SetKeyboardNavigation(false);
    // Keyboard navigation is switched off first, so the check after the click shows that starting
    // a capture turns it on.
    ClickOn(timeout);
    EXPECT_TRUE(timeout->IsCapturing());
    EXPECT_TRUE(controls->IsCapturing());
    // While capturing, the screen takes no input, so keys and buttons go to the capture only.
    EXPECT_FALSE(screen->IsInputOn());
    EXPECT_TRUE(IsKeyboardNavigation());
    // 512 ms on, 512 ms off, by the tick.
    for (uint32_t at : {0u, 511u, 512u, 1023u, 1024u, 1536u}) {
        // The tick is set to a whole number of 1024 ms periods plus the offset. A button is
        // checked in the second half of each period: 511 gives off, 512 on, 1023 on, 1024 off,
        // 1536 on.
        platform::SetCounter(1024 * 200 + at);
        screen->DrawIfShown();
        EXPECT_EQ(timeout->IsChecked(), at % 1024 >= 512) << at;
    }
    // Input goes to the capture, not to the windows: a click on CANCEL does nothing.
    ClickOn(dialog->GetCancelButton());
    EXPECT_EQ(Dialog(), dialog);
    EXPECT_EQ(dialog->GetDiscardQuestion(), nullptr);

    // Space, Shoot's key, becomes Timeout's; Shoot loses it and its text follows.
    Hold(kSpace);
    Frame();
    // The capture does not end on the press; it waits for the release.
    EXPECT_TRUE(timeout->IsCapturing());
    Release(kSpace);
    Frame();
    EXPECT_FALSE(timeout->IsCapturing());
    EXPECT_FALSE(controls->IsCapturing());
    EXPECT_TRUE(screen->IsInputOn());
    EXPECT_FALSE(timeout->IsChecked());
    // Only the key pair moves: Timeout keeps its joystick mask 2, and Shoot keeps masks 1 and 1
    // but loses key and modifier to 0.
    EXPECT_EQ(BindingOf(*controls, 1), (Binding{kSpace, 0, 2, 0}));
    EXPECT_EQ(BindingOf(*controls, 0), (Binding{0, 0, 1, 1}));
    EXPECT_EQ(BindingText(1), Describe(*controls, 1));
    EXPECT_EQ(BindingText(0), Describe(*controls, 0));
    EXPECT_EQ(BindingText(0).find(GetKeyName(kSpace).GetText()), std::string::npos);

    // A chord of two keys: the first becomes the modifier.
    ClickOn(dialog->GetBindingButton(0));
    Hold(kKeyA);
    Frame();
    Hold(kKeyX);
    Frame();
    Release(kKeyX);
    Release(kKeyA);
    Frame();
    // The first key held becomes the modifier and the last the key. Shoot's masks stay as they
    // were.
    EXPECT_EQ(BindingOf(*controls, 0), (Binding{kKeyX, kKeyA, 1, 1}));
    // Fire on X keeps its key: only an equal key and modifier pair is taken.
    EXPECT_EQ(BindingOf(*controls, 2), (Binding{kKeyX, 0, 0, 0}));
    EXPECT_EQ(BindingText(0), Describe(*controls, 0));
}

TEST_F(ControlsDialogTest, EscapeEndsTheCaptureAndKeepsTheBinding) {
    auto controls = MakeControls();
    CControlsDialog* dialog = Open(controls.get());
    ShowPage(1);
    ClickOn(dialog->GetBindingButton(2));
    ASSERT_TRUE(dialog->GetBindingButton(2)->IsCapturing());
    Hold(kKeyA);
    Frame();
    Release(kKeyA);
    Hold(kEscape);
    Frame();
    Release(kEscape);
    // Escape ends the capture even though A was seen before it, and Fire stays on X with nothing
    // changed against the snapshot.
    EXPECT_FALSE(dialog->GetBindingButton(2)->IsCapturing());
    EXPECT_TRUE(screen->IsInputOn());
    EXPECT_EQ(BindingOf(*controls, 2), (Binding{kKeyX, 0, 0, 0}));
    EXPECT_EQ(BindingText(2), Describe(*controls, 2));
    EXPECT_FALSE(controls->DiffersFromSnapshot());
    // The Escape went to the capture, not to the dialog.
    Frame();
    EXPECT_EQ(Dialog(), dialog);
    EXPECT_EQ(dialog->GetDiscardQuestion(), nullptr);
}

TEST_F(ControlsDialogTest, VirtualJoystickButtonsAreCaptured) {
    VirtualJoystick pad("Arcade Stick");
    ASSERT_TRUE(pad.ok());
    WriteIniInt(SettingsLocation.fileName, "Options", "Controler ID Number", pad.index + 1);
    auto controls = MakeControls();
    // The ID setting holds pad.index + 1, which the controls read back as pad.index.
    ASSERT_EQ(controls->GetJoystickId(), pad.index);
    CControlsDialog* dialog = Open(controls.get());
    ShowPage(1);
    ClickOn(dialog->GetBindingButton(2));
    pad.SetButton(2, true);
    Frame();
    pad.SetButton(4, true);
    Frame();
    // Holding a second button keeps the capture going; it ends only once all buttons are released.
    EXPECT_TRUE(dialog->GetBindingButton(2)->IsCapturing());
    pad.SetButton(2, false);
    pad.SetButton(4, false);
    Frame();
    EXPECT_FALSE(dialog->GetBindingButton(2)->IsCapturing());
    // Each held button sets its own bit, 1 shifted by the button's number: buttons 2 and 4 give 4
    // | 16. The key X is untouched.
    EXPECT_EQ(BindingOf(*controls, 2), (Binding{kKeyX, 0, 4 | 16, 0}));
    EXPECT_EQ(BindingText(2), Describe(*controls, 2));
    EXPECT_NE(BindingText(2).find("Joy "), std::string::npos);

    // Button 2, Timeout's, moves to Shoot.
    ShowPage(0);
    ClickOn(dialog->GetBindingButton(0));
    pad.SetButton(1, true);
    Frame();
    pad.SetButton(1, false);
    Frame();
    // Button 1 is bit 2. It replaces Shoot's old mask 1 rather than adding to it, and Timeout
    // loses the button, leaving its mask 0.
    EXPECT_EQ(BindingOf(*controls, 0), (Binding{kSpace, 0, 2, 1}));
    EXPECT_EQ(BindingOf(*controls, 1), (Binding{kKeyP, 0, 0, 0}));
    EXPECT_EQ(BindingText(1), Describe(*controls, 1));
}

TEST_F(ControlsDialogTest, DeleteOrBackspaceOnAFocusedButtonClearsWithoutCapture) {
    auto controls = MakeControls();
    CControlsDialog* dialog = Open(controls.get());
    // The key is typed on a focused button, not pressed during a capture, so no capture ever
    // starts.
    for (auto [action, key] : {std::pair{0u, 17}, std::pair{2u, 8}}) {
        SCOPED_TRACE(action);
        CBindingButton* button = dialog->GetBindingButton(action);
        dialog->GetTabControl()->SelectPage(action == 0 ? 0 : 1, true);
        button->GetParent()->ActivateChild(button);
        ASSERT_TRUE(button->HasFocus());
        Type(key);
        EXPECT_FALSE(button->IsCapturing());
        EXPECT_FALSE(controls->IsCapturing());
        // All four parts are cleared, not just the key, and the shown text becomes empty.
        EXPECT_EQ(BindingOf(*controls, action), (Binding{0, 0, 0, 0}));
        EXPECT_EQ(BindingText(action), "");
    }
    // Delete during a capture clears too, and ends it.
    CBindingButton* timeout = dialog->GetBindingButton(1);
    dialog->GetTabControl()->SelectPage(0, true);
    ClickOn(timeout);
    // kDelete pressed while capturing clears the binding just as the typed key does.
    TapKey(kDelete);
    EXPECT_FALSE(timeout->IsCapturing());
    EXPECT_EQ(BindingOf(*controls, 1), (Binding{0, 0, 0, 0}));
}

TEST_F(ControlsDialogTest, OkWritesOnlyWhenTheBindingsChanged) {
    auto controls = MakeControls();
    CControlsDialog* dialog = Open(controls.get());
    ClickOn(dialog->GetOkButton());
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_FALSE(IsControlsDialogOpen());
    // With nothing changed, OK closes without writing any binding to the settings file.
    EXPECT_EQ(ReadSetting(kSection, "General Shoot"), "");
    EXPECT_EQ(ReadSetting(kSection, "Weapons Fire"), "");

    dialog = Open(controls.get());
    ClickOn(dialog->GetBindingButton(0));
    TapKey(kKeyA);
    Type(13);  // Enter presses OK, the default button
    EXPECT_EQ(Dialog(), nullptr);
    // Once anything changed, OK writes every action, not only the changed one: Timeout and Fire
    // appear with their unchanged bindings.
    EXPECT_EQ(ReadSetting(kSection, "General Shoot"), "30,0,1,1");
    EXPECT_EQ(ReadSetting(kSection, "General Timeout"), "25,0,2,0");
    EXPECT_EQ(ReadSetting(kSection, "Weapons Fire"), "45,0,0,0");
    // The new key plays.
    Hold(kKeyA);
    // Update reads the keyboard directly, so the new key sets action 0 without any frame.
    controls->Update(false);
    EXPECT_TRUE(controls->GetCurrentActions().IsSet(0));
    Release(kKeyA);
}

TEST_F(ControlsDialogTest, ClosingWithChangesAsksFirst) {
    struct Case {
        const char* how;
        int closeBy;  // 0 CANCEL, 1 Escape, 2 the close button
        bool yes;
    };
    const Case cases[] = {
        {"CANCEL, No then Yes", 0, true}, {"Escape, No then Yes", 1, true}, {"close button, No", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto controls = MakeControls();
        CControlsDialog* dialog = Open(controls.get());
        // Picks the way of closing for the case; the same lambda is called up to three times per
        // case.
        auto close = [&] {
            if (c.closeBy == 0) {
                ClickOn(Dialog()->GetCancelButton());
            } else if (c.closeBy == 1) {
                Type(27);
            } else {
                ClickOn(Dialog()->GetCloseButton());
            }
        };
        // Without changes the dialog closes at once.
        close();
        EXPECT_EQ(Dialog(), nullptr);
        dialog = Open(controls.get());
        ShowPage(1);
        ClickOn(dialog->GetBindingButton(2));
        TapKey(kKeyA);
        ASSERT_TRUE(controls->DiffersFromSnapshot());
        close();
        ASSERT_EQ(Dialog(), dialog);
        auto* question = dynamic_cast<CDiscardChangesDialog*>(dialog->GetDiscardQuestion());
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(screen->GetFrontChild(), question);
        EXPECT_TRUE(question->IsModal());
        EXPECT_STREQ(question->GetText(), "");
        EXPECT_NE(question->FindChild("Do you really want to lose your changes?"), nullptr);
        EXPECT_STREQ(question->GetYesButton()->GetText(), " Yes ");
        EXPECT_STREQ(question->GetNoButton()->GetText(), " No ");
        EXPECT_EQ(question->GetDefaultButton(), question->GetNoButton());
        // No is both default and cancel, so Enter and Escape inside the question keep the changes.
        EXPECT_EQ(question->GetCancelButton(), question->GetNoButton());
        EXPECT_TRUE(question->GetNoButton()->HasFocus());
        // Centred over the dialog.
        const CRect& over = dialog->GetAbsoluteRect();
        const CRect& box = question->GetAbsoluteRect();
        // The left and right gaps differ by at most 1, which allows for an odd remainder in
        // centring.
        EXPECT_NEAR(box.left - over.left, over.right - box.right, 1);
        // A second close while it asks opens no second question.
        EXPECT_FALSE(dialog->Close());
        EXPECT_EQ(screen->CountChildren(), 2);

        ClickOn(question->GetNoButton());
        EXPECT_EQ(dialog->GetDiscardQuestion(), nullptr);
        EXPECT_EQ(Dialog(), dialog);
        // No keeps the edited binding A on Fire and leaves the dialog open.
        EXPECT_EQ(BindingOf(*controls, 2), (Binding{kKeyA, 0, 0, 0}));
        if (!c.yes) {
            // After No, OK closes with no question, so the close-button case ends here.
            ClickOn(dialog->GetOkButton());
            EXPECT_EQ(Dialog(), nullptr);
            continue;
        }
        close();
        question = dynamic_cast<CDiscardChangesDialog*>(dialog->GetDiscardQuestion());
        ASSERT_NE(question, nullptr);
        ClickOn(question->GetYesButton());
        EXPECT_EQ(Dialog(), nullptr);
        EXPECT_EQ(screen->CountChildren(), 0);
        EXPECT_FALSE(IsControlsDialogOpen());
        // Yes restores the snapshot, so Fire is back on X and nothing is written.
        EXPECT_EQ(BindingOf(*controls, 2), (Binding{kKeyX, 0, 0, 0}));
        EXPECT_EQ(ReadSetting(kSection, "Weapons Fire"), "");
    }
}

TEST_F(ControlsDialogTest, ResetRestoresTheDefaultsWithoutSaving) {
    auto controls = MakeControls();
    controls->SetBinding(0, kKeyA, 0, 0, {});
    // The snapshot now holds A on Shoot, so after Reset the bindings differ from it.
    controls->SnapshotBindings();
    CControlsDialog* dialog = Open(controls.get());
    EXPECT_EQ(BindingText(0), Describe(*controls, 0));
    ClickOn(dialog->GetResetButton());
    // Reset restores the defaults stored in MakeControls, masks included, and writes nothing.
    EXPECT_EQ(BindingOf(*controls, 0), (Binding{kSpace, 0, 1, 1}));
    EXPECT_EQ(BindingText(0), Describe(*controls, 0));
    EXPECT_EQ(ReadSetting(kSection, "General Shoot"), "");
    EXPECT_TRUE(controls->DiffersFromSnapshot());
}

TEST_F(ControlsDialogTest, DeviceListWithoutAJoystickHoldsOnlyTheMouse) {
    auto controls = MakeControls();
    CControlsDialog* dialog = Open(controls.get());
    EXPECT_EQ(DeviceTexts(), std::vector<std::string>{"0: Mouse"});
    // The mouse entry has device id -1, the same value the controls use for no joystick.
    EXPECT_EQ(dialog->GetDeviceId(0), -1);
    EXPECT_EQ(dialog->GetSelectedDevice(), 0);
    EXPECT_EQ(dialog->GetDeviceList()->GetSelectedItem(), 0);
    EXPECT_STREQ(dialog->GetDeviceList()->GetSelectedText(), "0: Mouse");
}

TEST_F(ControlsDialogTest, TheControlsJoystickIsListedAndSelectedWhenUnplugged) {
    // Joystick 2 was chosen earlier and is gone; a pad is plugged in as the system's first.
    WriteIniInt(SettingsLocation.fileName, "Options", "Controler ID Number", 3);
    VirtualJoystick pad("Arcade Stick");
    ASSERT_TRUE(pad.ok());
    ASSERT_EQ(pad.index, 0);
    auto controls = MakeControls();
    ASSERT_EQ(controls->GetJoystickId(), 2);
    CControlsDialog* dialog = Open(controls.get());
    // Each entry shows its device id plus one. The chosen joystick 2, now unplugged, is still
    // listed as "3: No Joystick" so it can stay selected.
    EXPECT_EQ(DeviceTexts(), (std::vector<std::string>{"0: Mouse", "1: Arcade Stick", "3: No Joystick"}));
    EXPECT_EQ(dialog->GetDeviceId(1), 0);
    EXPECT_EQ(dialog->GetDeviceId(2), 2);
    EXPECT_EQ(dialog->GetSelectedDevice(), 2);
    EXPECT_EQ(dialog->GetDeviceList()->GetSelectedItem(), 2);
}

TEST_F(ControlsDialogTest, AJoystickUnpluggedWhileChosenKeepsItsName) {
    auto pad = std::make_unique<VirtualJoystick>("Arcade Stick");
    ASSERT_TRUE(pad->ok());
    WriteIniInt(SettingsLocation.fileName, "Options", "Controler ID Number", pad->index + 1);
    auto controls = MakeControls();
    // The controls read the pad's name before it went away; the dialog still lists it under that
    // name.
    pad.reset();
    ASSERT_EQ(platform::GetJoystickCount(), 0);
    CControlsDialog* dialog = Open(controls.get());
    EXPECT_EQ(DeviceTexts(), (std::vector<std::string>{"0: Mouse", "1: Arcade Stick"}));
    EXPECT_EQ(dialog->GetSelectedDevice(), 1);
}

TEST_F(ControlsDialogTest, ChoosingADeviceSelectsAndStoresIt) {
    VirtualJoystick pad("Arcade Stick");
    ASSERT_TRUE(pad.ok());
    auto controls = MakeControls();
    CControlsDialog* dialog = Open(controls.get());
    ASSERT_EQ(DeviceTexts(), (std::vector<std::string>{"0: Mouse", "1: Arcade Stick"}));
    const std::string before = BindingText(0);
    ChooseDevice(1);
    EXPECT_EQ(dialog->GetSelectedDevice(), 1);
    EXPECT_EQ(controls->GetJoystickId(), pad.index);
    // The choice is stored at once as pad.index + 1, without OK.
    EXPECT_EQ(ReadIniInt(SettingsLocation.fileName, "Options", "Controler ID Number", -1), pad.index + 1);
    // Shoot's joystick button now has a name to show.
    EXPECT_EQ(BindingText(0), Describe(*controls, 0));
    // With a joystick chosen, Shoot's button 0 is described by name, so the text changes.
    EXPECT_NE(BindingText(0), before);
    // The choice stays after CANCEL; the bindings did not change, so nothing asks.
    ClickOn(dialog->GetCancelButton());
    EXPECT_EQ(Dialog(), nullptr);
    // CANCEL does not undo the device choice, because only bindings count as changes.
    EXPECT_EQ(controls->GetJoystickId(), pad.index);

    // Chosen through the pop-up by keys: down, Enter.
    dialog = Open(controls.get());
    EXPECT_EQ(dialog->GetSelectedDevice(), 1);
    dialog->GetDeviceList()->OpenDropDown();
    // With the pad's entry selected and the drop-down open, the typed 6 moves the selection to the
    // mouse and 13 confirms it.
    Type(6);  // up
    Type(13);
    EXPECT_EQ(dialog->GetSelectedDevice(), 0);
    EXPECT_EQ(controls->GetJoystickId(), -1);
    EXPECT_EQ(Dialog(), dialog);
}

TEST_F(ControlsDialogTest, JoystickSetupLooksForDevicesAgain) {
    auto controls = MakeControls();
    CControlsDialog* dialog = Open(controls.get());
    ASSERT_EQ(DeviceTexts(), std::vector<std::string>{"0: Mouse"});
    VirtualJoystick pad("Arcade Stick");
    ASSERT_TRUE(pad.ok());
    // The click scans for devices again and keeps the dialog open; the selection stays on the
    // mouse.
    ClickOn(dialog->GetJoystickSetupButton());
    EXPECT_EQ(Dialog(), dialog);
    EXPECT_EQ(DeviceTexts(), (std::vector<std::string>{"0: Mouse", "1: Arcade Stick"}));
    EXPECT_EQ(dialog->GetSelectedDevice(), 0);
    EXPECT_STREQ(dialog->GetDeviceList()->GetSelectedText(), "0: Mouse");
}

TEST_F(ControlsDialogTest, AJoystickThatChangesIsReadAgainWhileTheDialogDraws) {
    auto pad = std::make_unique<VirtualJoystick>("Arcade Stick");
    ASSERT_TRUE(pad->ok());
    WriteIniInt(SettingsLocation.fileName, "Options", "Controler ID Number", pad->index + 1);
    // Bindings kept for the pad that will take its place.
    WriteIniString(SettingsLocation.fileName, "Flight Pad Control Configuration", "General Shoot", "31,0,8,0");
    auto controls = MakeControls();
    CControlsDialog* dialog = Open(controls.get());
    pad = std::make_unique<VirtualJoystick>("Flight Pad");
    ASSERT_TRUE(pad->ok());
    Frame(1000);
    // After 1000 ms the bindings are unchanged, so the device is not read again on the first
    // frame.
    EXPECT_EQ(BindingOf(*controls, 0), (Binding{kSpace, 0, 1, 1}));
    Frame(1001);
    EXPECT_STREQ(controls->GetDeviceName().GetText(), "Flight Pad");
    // By 2001 ms the dialog has read the new name and loaded "31,0,8,0" from that device's
    // section.
    EXPECT_EQ(BindingOf(*controls, 0), (Binding{31, 0, 8, 0}));
    EXPECT_EQ(BindingText(0), Describe(*controls, 0));
    EXPECT_EQ(Dialog(), dialog);
}

TEST_F(ControlsDialogTest, ForceFeedbackSwitchFollowsTheChosenDevice) {
    testenv::WriteFile(CForceFeedback::kProjectFile, "No Effect\t0\t1\nPlayfield\t0.2\t0\n");
    auto rumbleDevice = std::make_unique<FakeRumble>();
    FakeRumble* rumble = rumbleDevice.get();
    CForceFeedback feedback(nullptr, std::move(rumbleDevice));
    feedback.Initialize();
    ASSERT_TRUE(feedback.IsAvailable());
    SetForceFeedbackForTests(&feedback);
    VirtualJoystick pad("Arcade Stick");
    ASSERT_TRUE(pad.ok());
    const CString padKey = ForceFeedbackKey(pad.index);
    // The key is named by device: "Mouse" for -1, and the number otherwise.
    EXPECT_EQ(std::string(ForceFeedbackKey(-1).GetText()), "Enable ForceFeedback on Device Mouse");
    EXPECT_EQ(std::string(ForceFeedbackKey(3).GetText()), "Enable ForceFeedback on Device 3");

    // The mouse has no force feedback here: the switch is off and cannot be used.
    auto controls = MakeControls();
    CControlsDialog* dialog = Open(controls.get());
    CJChoiceButton* onOff = dialog->GetForceFeedbackSwitch();
    EXPECT_STREQ(onOff->GetText(), "Enable Force-Feedback");
    EXPECT_FALSE(onOff->IsChecked());
    // The switch is disabled for the mouse because the mouse has no force feedback.
    EXPECT_FALSE(onOff->IsEnabled());

    // The pad: its key, default 1, turns the switch and the effects on.
    ChooseDevice(1);
    EXPECT_TRUE(onOff->IsEnabled());
    // The pad's key was never written, so it reads as 1 and the switch comes on checked.
    EXPECT_TRUE(onOff->IsChecked());
    EXPECT_TRUE(feedback.IsEnabled());
    ASSERT_TRUE(feedback.StartEffect("Playfield", controls.get(), CForceFeedback::kPlayerDevice));
    ASSERT_TRUE(rumble->playing.back());

    // Switched off: stored for the pad, and the running effect stops.
    ClickOn(onOff);
    EXPECT_FALSE(onOff->IsChecked());
    EXPECT_EQ(ReadIniInt(SettingsLocation.fileName, "Options", padKey.GetText(), -1), 0);
    EXPECT_FALSE(feedback.IsEnabled());
    // Switching off both stores 0 under the pad's key and stops the effect that was playing.
    EXPECT_FALSE(rumble->playing.back());

    // Back on the mouse: off; the pad's key stays as it was.
    ChooseDevice(0);
    EXPECT_FALSE(onOff->IsEnabled());
    EXPECT_FALSE(onOff->IsChecked());
    EXPECT_FALSE(feedback.IsEnabled());
    // Writing 1 under the mouse's key shows below that the pad reads only its own key.
    WriteIniInt(SettingsLocation.fileName, "Options", "Enable ForceFeedback on Device Mouse", 1);

    // The pad again reads its key: still off. Switched on, it is stored as 1.
    ChooseDevice(1);
    EXPECT_TRUE(onOff->IsEnabled());
    // The pad's stored 0 keeps the switch off when the pad is chosen again.
    EXPECT_FALSE(onOff->IsChecked());
    EXPECT_FALSE(feedback.IsEnabled());
    ClickOn(onOff);
    EXPECT_EQ(ReadIniInt(SettingsLocation.fileName, "Options", padKey.GetText(), -1), 1);
    EXPECT_TRUE(feedback.IsEnabled());
    // Neither the switch nor the device counts as a change of bindings.
    ClickOn(dialog->GetCancelButton());
    EXPECT_EQ(Dialog(), nullptr);
    // A dialog opened on the pad shows its key at once.
    dialog = Open(controls.get());
    // The dialog sets the switch from the chosen device's key as it opens.
    EXPECT_TRUE(dialog->GetForceFeedbackSwitch()->IsEnabled());
    EXPECT_TRUE(dialog->GetForceFeedbackSwitch()->IsChecked());
}

TEST_F(ControlsDialogTest, ADialogClosedDuringACaptureGivesInputBack) {
    auto controls = MakeControls();
    CControlsDialog* dialog = Open(controls.get());
    ClickOn(dialog->GetBindingButton(0));
    Hold(kKeyA);
    Frame();
    ASSERT_TRUE(controls->IsCapturing());
    // Holding A mid-capture keeps input off for the screen until the capture ends.
    ASSERT_FALSE(screen->IsInputOn());
    dialog->DeleteSelf();
    Release(kKeyA);
    // Deleting the dialog ends the capture and turns screen input back on, and the held A is never
    // bound.
    EXPECT_TRUE(screen->IsInputOn());
    EXPECT_FALSE(controls->IsCapturing());
    EXPECT_EQ(BindingOf(*controls, 0), (Binding{kSpace, 0, 1, 1}));
    EXPECT_FALSE(IsControlsDialogOpen());
}

TEST_F(ControlsDialogTest, WithoutControlsTheButtonsDoNothing) {
    auto* button = screen->AddChild(std::make_unique<CBindingButton>(nullptr), Place::TopLeft, nullptr, kDefaultGap,
                                    kDefaultGap, PlaceFlags::None);
    // With no controls bound, the button has no text, a click starts no capture, and OnKeyDown
    // reports Delete as unhandled.
    button->Bind(nullptr, 0);
    EXPECT_STREQ(button->GetText(), "");
    button->Click();
    EXPECT_FALSE(button->IsCapturing());
    EXPECT_TRUE(screen->IsInputOn());
    EXPECT_FALSE(button->OnKeyDown(TypedKey::Delete));
    CControlsDialog* dialog = Open(nullptr);
    // With null controls the dialog makes no binding buttons and lists only the mouse, but it
    // still closes on CANCEL.
    EXPECT_EQ(dialog->GetBindingButtonCount(), 0u);
    EXPECT_EQ(DeviceTexts(), std::vector<std::string>{"0: Mouse"});
    ClickOn(dialog->GetCancelButton());
    EXPECT_EQ(Dialog(), nullptr);
}

}  // namespace
