// The message box: building, its keys and closing on a click.
#include "engine/ui/JMessageWindow.h"
#include "engine/input/TypedCodes.h"

#include "engine/core/LocalizedString.h"
#include "engine/graphics/Font.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JStaticText.h"

namespace {
const CLocalizedString g_okText("OK", "The message box's default button");
constexpr int kWrapWidth = 500;
}  // namespace

CJMessageWindow::CJMessageWindow(const char* title, const char* text, CJWindow* parent) : CJFrameWindow(parent, title) {
    Build(parent, CString(text), parent, CString(), nullptr);
}

CJMessageWindow::CJMessageWindow(CJWindow* parent, const CString& title, const CString& text, CJWindow* owner,
                                 const CString& buttonText, CJCallback* callback)
    : CJFrameWindow(parent, title) {
    Build(parent, text, owner, buttonText, callback);
}

void CJMessageWindow::Build(CJWindow*, const CString& text, CJWindow* owner, const CString& buttonText,
                            CJCallback* callback) {
    SetModal(true);
    CString shown = text;
    if (GetFont() != nullptr && GetFont()->GetMultiLineTextWidth(text.GetText()) > kWrapWidth) {
        shown = GetFont()->WrapText(text.GetText(), kWrapWidth);
    }
    AddChild(new CJStaticText(this, shown), 1, nullptr, kDefaultGap, kDefaultGap, 0);
    firstButton = new CJButton(this, buttonText.IsNotEmpty() ? buttonText : CString(g_okText.GetText()));
    if (callback != nullptr) {
        firstButton->SetCallback(callback);
    }
    AddChild(firstButton, 12, nullptr, kDefaultGap, kDefaultGap, 0);
    firstButton->SetAcceleratorKey(TypedKey::Enter);
    if (owner != nullptr) {
        owner->AddChild(this, 6, nullptr, kDefaultGap, kDefaultGap, 0);
        owner->ActivateChild(this);
    }
}

CJButton* CJMessageWindow::AddButton(const char* text, CJCallback* callback) {
    auto* button = new CJButton(this, text);
    if (callback != nullptr) {
        button->SetCallback(callback);
    }
    AddChild(button, 1, nullptr, kDefaultGap, kDefaultGap, 0);
    ArrangeButtonRow(firstButton, button, 0);
    return button;
}

bool CJMessageWindow::OnKeyDown(TypedKey key) {
    // Each step may close the box: nothing of it is touched once it is gone.
    CJWindowWatch self(this);
    if (CJFrameWindow::OnKeyDown(key) || !self) {
        return true;
    }
    if (OnChar(key) || !self) {
        return true;
    }
    if (key == TypedKey::Enter || key == TypedKey::Escape) {
        Notify(firstButton, kNotifyCommand);
        return true;
    }
    return false;
}

void CJMessageWindow::Notify(CJWindow* child, int code) {
    if (code == kNotifyCommand) {
        (void)Close();
        return;
    }
    CJFrameWindow::Notify(child, code);
}
