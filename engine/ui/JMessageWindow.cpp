// The message box (staged).
#include "engine/ui/JMessageWindow.h"

#include "engine/core/LocalizedString.h"
#include "engine/graphics/Font.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JStaticText.h"

namespace {
const CLocalizedString g_okText("OK", "The message box's default button");
}  // namespace

CJMessageWindow::CJMessageWindow(CJWindow* parent, const CString& title, const CString& text, CJWindow* owner,
                                 const CString& buttonText, CJCallback* callback)
    : CJFrameWindow(parent, title) {
    Build(parent, text, owner, buttonText, callback);
}

void CJMessageWindow::Build(CJWindow*, const CString& text, CJWindow* owner, const CString& buttonText,
                            CJCallback* callback) {
    SetModal(true);
    CString shown = text;
    if (GetFont() != nullptr && GetFont()->GetMultiLineTextWidth(text.GetText()) > 500) {
        shown = GetFont()->WrapText(text.GetText(), 500);
    }
    AddChild(new CJStaticText(this, shown), 1, nullptr, kDefaultGap, kDefaultGap, 0);
    firstButton = new CJButton(this, buttonText.IsNotEmpty() ? buttonText : g_okText.GetText());
    if (callback != nullptr) {
        firstButton->SetCallback(callback);
    }
    AddChild(firstButton, 12, nullptr, kDefaultGap, kDefaultGap, 0);
    firstButton->SetAcceleratorKey(13);
    if (owner != nullptr) {
        owner->AddChild(this, 6, nullptr, kDefaultGap, kDefaultGap, 0);
        owner->ActivateChild(this);
    }
}

void CJMessageWindow::Notify(CJWindow* child, int code) {
    if (code == kNotifyCommand) {
        (void)Close();
        return;
    }
    CJFrameWindow::Notify(child, code);
}
