// The dialog: keys and the replaced-window chain.
#include "engine/ui/JDialog.h"
#include "engine/input/TypedCodes.h"

CJDialog::CJDialog(CJWindow* parent, const char* text) : CJFrameWindow(parent, text) { Build(); }

CJDialog::CJDialog(CJWindow* parent, const CString& text) : CJFrameWindow(parent, text) { Build(); }

void CJDialog::Build() {
    movable = false;
    defaultButton = nullptr;
    cancelButton = nullptr;
}

CJDialog::~CJDialog() {
    // Without a parent the replaced window goes with this dialog.
    CJWindow* parent = GetParent();
    // The replaced window is put back in front on the parent at its saved rect and shown.
    if (replacedWindow == nullptr || parent == nullptr) {
        return;
    }
    CJWindow* window = parent->AddChildFront(std::move(replacedWindow), Place::Keep, nullptr, kDefaultGap, kDefaultGap,
                                             PlaceFlags::None);
    window->SetRect(replacedRect);
    window->Show(true, false);
}

void CJDialog::DiscardReplacedWindows() {
    if (replacedWindow == nullptr) {
        return;
    }
    // Discarding goes down the chain first, so every window held below is destroyed too.
    replacedWindow->DiscardReplacedWindows();
    replacedWindow.reset();
}

void CJDialog::Cancel() {
    DiscardReplacedWindows();
    (void)Close();
}

// A window already held drops its own chain before the assignment destroys it.
void CJDialog::TakeReplaced(std::unique_ptr<CJWindow> window, const CRect& where) {
    if (replacedWindow != nullptr) {
        replacedWindow->DiscardReplacedWindows();
    }
    replacedWindow = std::move(window);
    replacedRect = where;
}

CJDialog* CJDialog::OpenSubDialog(std::unique_ptr<CJDialog> other, ::Place placement) {
    CJWindow* host = GetParent();
    if (other == nullptr || host == nullptr) {
        return nullptr;
    }
    // The other dialog takes this one's modality. This dialog is unlinked from the host and handed
    // to the other, hidden, with its rect. Chain A opens B opens C: C holds B, and B holds A.
    other->SetModal(IsModal());
    const CRect where = GetRect();
    std::unique_ptr<CJWindow> self = host->RemoveChild(this);
    auto* opened = static_cast<CJDialog*>(
        host->AddChildFront(std::move(other), placement, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None));
    opened->TakeReplaced(std::move(self), where);
    Show(false, false);
    return opened;
}

void CJDialog::HandOver(CJDialog* other) {
    other->SetModal(IsModal());
    // The window being handed on is hidden. TakeReplaced discards the other dialog's own chain
    // before taking it.
    if (replacedWindow != nullptr) {
        replacedWindow->Show(false, false);
    }
    other->TakeReplaced(std::move(replacedWindow), replacedRect);
}

CJDialog* CJDialog::ReplaceWith(std::unique_ptr<CJDialog> other, ::Place placement) {
    if (other == nullptr) {
        return nullptr;
    }
    HandOver(other.get());
    // RequestClose defers the deletion, so GetParent below still reads a live dialog.
    RequestClose();
    CJWindow* host = GetParent();
    if (host == nullptr) {
        return nullptr;
    }
    return static_cast<CJDialog*>(
        host->AddChildFront(std::move(other), placement, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None));
}

CJDialog* CJDialog::SwitchTo(std::unique_ptr<CJDialog> other, ::Place placement) {
    if (other == nullptr) {
        return nullptr;
    }
    HandOver(other.get());
    // This dialog is gone after Close: only locals are used from here on.
    CJWindowWatch host(GetParent());
    (void)Close();
    if (!host) {
        return nullptr;
    }
    return static_cast<CJDialog*>(
        host.Get()->AddChildFront(std::move(other), placement, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None));
}

bool CJDialog::OnKeyDown(TypedKey key) {
    CJWindowWatch self(this);
    // The frame sees the key first. If it took the key, or its handling deleted this dialog,
    // nothing more runs.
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
            // Enter goes to the front child's Activate first. Only if that declines and the dialog
            // still exists does the default button get it.
            if (GetFrontChild()->Activate() || !self) {
                return true;
            }
            return defaultButton != nullptr && defaultButton->Activate();
        }
        case TypedKey::DefaultButton: return defaultButton != nullptr && defaultButton->Activate();
        // A missing or disabled cancel button leaves Escape unconsumed.
        case TypedKey::Escape: return cancelButton != nullptr && cancelButton->Activate();
        default: return false;
    }
}
