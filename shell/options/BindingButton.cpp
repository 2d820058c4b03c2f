// The binding button: capture, blinking while it runs, and Delete.
#include "shell/options/BindingButton.h"

#include "engine/input/PlayerControls.h"
#include "engine/ui/JStaticText.h"
#include "engine/ui/ScreenWindow.h"
#include "engine/ui/WindowToolkit.h"
#include "platform/Clock.h"

namespace {
// The checked look blinks 512 ms on, 512 ms off.
constexpr uint32_t kBlinkBit = 512;
}  // namespace

CBindingButton::CBindingButton(CJWindow* parent) : CJButton(parent, "") { SetTextAlignment(Justify::Right); }

CBindingButton::~CBindingButton() {
    if (!capturing) {
        return;
    }
    // Left running, the capture would keep the controls from playing and the root from taking input.
    if (controls != nullptr) {
        controls->CancelCapture(action);
    }
    if (CScreenWindow* screen = GetScreenWindow()) {
        screen->ResumeInput();
    }
}

void CBindingButton::Bind(CPlayerControls* newControls, uint32_t i) {
    controls = newControls;
    action = i;
    SetText(controls != nullptr ? controls->GetActionName(i) : "");
    RefreshBindingText();
}

void CBindingButton::RefreshBindingText() {
    if (bindingText == nullptr) {
        return;
    }
    CString text;
    if (controls != nullptr) {
        controls->DescribeBinding(action, &text);
    }
    bindingText->SetTextKeepSize(text.GetText());
}

void CBindingButton::Click() {
    if (controls == nullptr) {
        return;
    }
    SetKeyboardNavigation(true);
    capturing = true;
    // The next input goes to the capture, not to the windows.
    if (CScreenWindow* screen = GetScreenWindow()) {
        screen->SuspendInput();
    }
    CJButton::Click();
}

void CBindingButton::PollCapture() {
    if (!capturing || controls == nullptr) {
        return;
    }
    bool cancelled = false;
    if (!controls->CaptureBinding(action, &cancelled)) {
        RefreshBindingText();
        return;
    }
    if (CScreenWindow* screen = GetScreenWindow()) {
        screen->ResumeInput();
    }
    capturing = false;
    SetChecked(false);
    RefreshBindingText();
    if (!cancelled) {
        // A new binding may have taken its input from another action: the dialog refreshes them all.
        NotifyParent(WindowNotice::Changed);
    }
}

void CBindingButton::Draw(CFrameInterface* surface) {
    PollCapture();
    if (capturing) {
        SetChecked((platform::TickCount() & kBlinkBit) != 0);
        // The capture is read as the button draws: it draws every frame until the capture ends.
        Invalidate();
    }
    CJButton::Draw(surface);
}

bool CBindingButton::OnKeyDown(TypedKey key) {
    if (controls != nullptr && (key == TypedKey::Delete || key == TypedKey::Backspace)) {
        controls->SetBinding(action, 0, 0, 0, {});
        RefreshBindingText();
        return true;
    }
    return CJButton::OnKeyDown(key);
}
