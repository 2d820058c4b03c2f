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
                                 const CString& buttonText, std::unique_ptr<CJCallback> callback)
    : CJFrameWindow(parent, title) {
    Build(parent, text, owner, buttonText, std::move(callback));
}

void CJMessageWindow::Build(CJWindow*, const CString& text, CJWindow* owner, const CString& buttonText,
                            std::unique_ptr<CJCallback> callback) {
    SetModal(true);
    CString shown = text;
    if (GetFont() != nullptr && GetFont()->GetMultiLineTextWidth(text.GetText()) > kWrapWidth) {
        shown = GetFont()->WrapText(text.GetText(), kWrapWidth);
    }
    AddChild(new CJStaticText(this, shown), Place::TopLeft, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    firstButton = new CJButton(this, buttonText.IsNotEmpty() ? buttonText : CString(g_okText.GetText()));
    if (callback != nullptr) {
        firstButton->SetCallback(std::move(callback));
    }
    AddChild(firstButton, Place::CenteredBelowPrevious, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    firstButton->SetAcceleratorKey(TypedKey::Enter);
    if (owner != nullptr) {
        owner->AddChild(this, Place::Centered, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
        owner->ActivateChild(this);
    }
}

CJButton* CJMessageWindow::AddButton(const char* text, std::unique_ptr<CJCallback> callback) {
    auto* button = new CJButton(this, text);
    if (callback != nullptr) {
        button->SetCallback(std::move(callback));
    }
    AddChild(button, Place::TopLeft, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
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
