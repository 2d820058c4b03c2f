// The message box: building, its keys and closing on a click.
#include "engine/ui/JMessageWindow.h"
#include "engine/input/TypedCodes.h"

#include "engine/core/LocalizedString.h"
#include "engine/graphics/Font.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JStaticText.h"

namespace {
// This is the button label used when no button text is given.
const CLocalizedString g_okText("OK", "The message box's default button");
// Text whose multi-line width exceeds this is word-wrapped to it.
constexpr int kWrapWidth = 500;
}  // namespace

CJMessageWindow::CJMessageWindow(const char* title, const char* text, CJWindow* parent) : CJFrameWindow(parent, title) {
    // This constructor makes a single OK button with no callback.
    Build(CString(text), CString(), nullptr);
}

CJMessageWindow::CJMessageWindow(CJWindow* parent, const CString& title, const CString& text, const CString& buttonText,
                                 std::unique_ptr<CJCallback> callback)
    : CJFrameWindow(parent, title) {
    Build(text, buttonText, std::move(callback));
}

void CJMessageWindow::Build(const CString& text, const CString& buttonText, std::unique_ptr<CJCallback> callback) {
    // The text goes in first at the top-left, so the button placed CenteredBelowPrevious ends up
    // centred under it.
    SetModal(true);
    CString shown = text;
    if (GetFont() != nullptr && GetFont()->GetMultiLineTextWidth(text.GetText()) > kWrapWidth) {
        shown = GetFont()->WrapText(text.GetText(), kWrapWidth);
    }
    AddChild(std::make_unique<CJStaticText>(this, shown), Place::TopLeft, nullptr, kDefaultGap, kDefaultGap,
             PlaceFlags::None);
    // An empty button text falls back to the OK label.
    auto button = std::make_unique<CJButton>(this, buttonText.IsNotEmpty() ? buttonText : CString(g_okText.GetText()));
    if (callback != nullptr) {
        button->SetCallback(std::move(callback));
    }
    firstButton =
        AddChild(std::move(button), Place::CenteredBelowPrevious, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    firstButton->SetAcceleratorKey(TypedKey::Enter);
}

CJButton* CJMessageWindow::AddButton(const char* text, std::unique_ptr<CJCallback> callback) {
    auto owned = std::make_unique<CJButton>(this, text);
    if (callback != nullptr) {
        owned->SetCallback(std::move(callback));
    }
    // The button is added at the top-left and then lined up in a row with firstButton, which Build
    // sets in both constructors.
    CJButton* button = AddChild(std::move(owned), Place::TopLeft, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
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
    // Enter and Escape that nothing else used send Invoked for firstButton to Notify, which closes
    // the box.
    if (key == TypedKey::Enter || key == TypedKey::Escape) {
        Notify(firstButton, WindowNotice::Invoked);
        return true;
    }
    return false;
}

void CJMessageWindow::Notify(CJWindow* child, WindowNotice code) {
    // Invoked from any child closes the box. Other notices go to the base.
    if (code == WindowNotice::Invoked) {
        (void)Close();
        return;
    }
    CJFrameWindow::Notify(child, code);
}
