// The dialog: keys and the replaced-window chain.
#include "engine/ui/JDialog.h"
#include "engine/input/TypedCodes.h"

CJDialog::CJDialog(CJWindow* parent, const char* text) : CJFrameWindow(parent, text) { Build(); }

CJDialog::CJDialog(CJWindow* parent, const CString& text) : CJFrameWindow(parent, text) { Build(); }

void CJDialog::Build() {
    movable = false;
    replacedWindow = nullptr;
    defaultButton = nullptr;
    cancelButton = nullptr;
}

CJDialog::~CJDialog() {
    CJWindow* window = replacedWindow;
    replacedWindow = nullptr;
    if (window == nullptr) {
        return;
    }
    if (CJWindow* parent = GetParent()) {
        parent->AddChildFront(window, Place::Keep, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
        window->SetRect(replacedRect);
        window->Show(true, false);
    } else {
        delete window;
    }
}

void CJDialog::DiscardReplacedWindows() {
    if (replacedWindow == nullptr) {
        return;
    }
    replacedWindow->DiscardReplacedWindows();
    delete replacedWindow;
    replacedWindow = nullptr;
}

void CJDialog::Cancel() {
    DiscardReplacedWindows();
    (void)Close();
}

void CJDialog::TakeReplaced(CJWindow* window, const CRect& where) {
    if (replacedWindow != nullptr && replacedWindow != window) {
        replacedWindow->DiscardReplacedWindows();
        delete replacedWindow;
    }
    replacedWindow = window;
    replacedRect = where;
}

void CJDialog::OpenSubDialog(CJDialog* other, bool centred) {
    if (other == nullptr) {
        return;
    }
    other->SetModal(IsModal());
    CJWindow* host = GetParent();
    if (host != nullptr) {
        host->RemoveChild(this);
        host->AddChildFront(other, centred ? Place::Centered : Place::Keep, nullptr, kDefaultGap, kDefaultGap,
                            PlaceFlags::None);
    }
    other->TakeReplaced(this, GetRect());
    Show(false, false);
}

void CJDialog::HandOver(CJDialog* other) {
    other->SetModal(IsModal());
    other->TakeReplaced(replacedWindow, replacedRect);
    if (replacedWindow != nullptr) {
        replacedWindow->Show(false, false);
    }
    replacedWindow = nullptr;
}

void CJDialog::ReplaceWith(CJDialog* other, bool centred) {
    if (other == nullptr) {
        return;
    }
    HandOver(other);
    RequestClose();
    if (CJWindow* host = GetParent()) {
        host->AddChildFront(other, centred ? Place::Centered : Place::Keep, nullptr, kDefaultGap, kDefaultGap,
                            PlaceFlags::None);
    }
}

void CJDialog::SwitchTo(CJDialog* other, bool centred) {
    if (other == nullptr) {
        return;
    }
    HandOver(other);
    // This dialog is gone after Close: only locals are used from here on.
    CJWindowWatch host(GetParent());
    (void)Close();
    if (host) {
        host.Get()->AddChildFront(other, centred ? Place::Centered : Place::Keep, nullptr, kDefaultGap, kDefaultGap,
                                  PlaceFlags::None);
    } else {
        delete other;
    }
}

bool CJDialog::OnKeyDown(TypedKey key) {
    CJWindowWatch self(this);
    if (CJFrameWindow::OnKeyDown(key) || !self) {
        return true;
    }
    switch (key) {
        case TypedKey::Up:
        case TypedKey::Left: return FocusPreviousTabStop();
        case TypedKey::Down:
        case TypedKey::Right: return FocusNextTabStop();
        case TypedKey::Enter: {
            if (!HasChildren()) {
                return false;
            }
            if (GetFrontChild()->Activate() || !self) {
                return true;
            }
            return defaultButton != nullptr && defaultButton->Activate();
        }
        case TypedKey::DefaultButton: return defaultButton != nullptr && defaultButton->Activate();
        case TypedKey::Escape: return cancelButton != nullptr && cancelButton->Activate();
        default: return false;
    }
}
