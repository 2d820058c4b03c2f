// The web wait dialog.
#include "shell/online/WebWaitDialog.h"

#include <algorithm>

#include "engine/blit/BlitType.h"
#include "engine/core/LocalizedString.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/Sequence.h"
#include "engine/ui/JButton.h"
#include "engine/ui/JStaticText.h"
#include "shell/online/WinInetClient.h"

namespace {

const CLocalizedString kCancel("Cancel", nullptr);
const CLocalizedString kUnableToConnect("Unable to Connect to Server", nullptr);

// Messages wider than this are word-wrapped.
constexpr int kWrapWidth = 500;

}  // namespace

void CentreInFrontOfParent(CJWindow* window) {
    CJWindow* parent = window->GetParent();
    if (parent == nullptr) {
        return;
    }
    // A window made with a parent is not linked among its children until it is added.
    for (CJWindow* child = parent->GetFrontChild(); child != nullptr; child = child->GetNext()) {
        if (child == window) {
            // Taking the window out and adding it in front centres it again with its new size.
            parent->AddChildFront(parent->RemoveChild(window), ::Place::Centered, nullptr, kDefaultGap, kDefaultGap,
                                  PlaceFlags::None);
            return;
        }
    }
}

CWebWaitDialog::CWebWaitDialog(const char* title, const char* message, CJWindow* parent,
                               std::unique_ptr<CJCallback> completion, const char* failureText)
    : CJFrameWindow(parent, title), completion(std::move(completion)) {
    // Only the index is kept; the sequence is looked up from it at each layout, update and draw.
    spinner = GetSequenceList().FindOrFail("Interface/WebSpinner", -1);
    SetMessage(message);
    // Only the pointer is stored, so the creator's text must outlive the dialog.
    this->failureText = failureText;
}

CWebWaitDialog::~CWebWaitDialog() = default;

void CWebWaitDialog::SetMessage(const char* message) {
    // The cancel button outlives the new layout.
    std::unique_ptr<CJButton> cancel = RemoveChild(cancelButton);
    // On the first call there is no button yet, so a new one is made.
    if (cancel == nullptr) {
        cancel = std::make_unique<CJButton>(this, kCancel.GetText());
    }
    (void)CloseAllChildren();
    // The size is reset so that the layout starts from nothing. The frame then becomes at least as
    // wide as the title plus 3 and as tall as one line.
    SetSize(0, 0);
    CFont* font = GetFont();
    if (!(GetText()[0] == '\0') && font != nullptr) {
        SetWidth(std::max(GetWidth(), font->GetTextWidth(GetText()) + 3));
        SetHeight(std::max(GetHeight(), font->GetLineHeight()));
    }
    CString text = message != nullptr ? message : "";
    // Only a message wider than the wrap width is wrapped; shorter ones keep their own line
    // breaks.
    if (font != nullptr && font->GetTextWidth(text.GetText()) > kWrapWidth) {
        text = font->WrapText(text.GetText(), kWrapWidth);
    }
    auto ownedLabel = std::make_unique<CJStaticText>(this, text);
    auto* label = ownedLabel.get();
    label->SetAlignment(Justify::Center);
    AddChild(std::move(ownedLabel), ::Place::TopLeft, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);

    CSequence* sequence = GetSequenceList().GetSequence(spinner);
    // An empty button reserves the spinner's room so that Cancel is placed below it. Its centre
    // becomes the point where the spinner is drawn.
    auto ownedPlace = std::make_unique<CJButton>(this, "");
    auto* place = ownedPlace.get();
    if (sequence != nullptr) {
        const CRect& bounds = sequence->GetSequenceBounds();
        // Inverted bounds are clamped to 0, and a missing sequence leaves the button at its
        // default size.
        place->SetSize(std::max(0, bounds.right - bounds.left), std::max(0, bounds.bottom - bounds.top));
    }
    AddChild(std::move(ownedPlace), ::Place::CenteredBelowPrevious, nullptr, kDefaultGap, kDefaultGap,
             PlaceFlags::None);
    const CRect& where = place->GetRect();
    // For example, a rect whose left is 10 and whose width is 32 gives an x of 26.
    spinnerX = where.left + where.Width() / 2;
    spinnerY = where.top + where.Height() / 2;
    cancelButton = AddChild(std::move(cancel), ::Place::CenteredBelowPrevious, nullptr, kDefaultGap, kDefaultGap,
                            PlaceFlags::None);
    // The reserving button is destroyed only after Cancel has been placed, so the gap it made
    // stays.
    DestroyChild(place);

    CentreInFrontOfParent(this);
}

void CWebWaitDialog::Update(float seconds) {
    CJWindow* parent = GetParent();
    if (parent != nullptr && parent->GetFrontChild() != this) {
        // The wait dialog is brought back to the front each frame.
        parent->ActivateChild(this);
    }
    if (CSequence* sequence = GetSequenceList().GetSequence(spinner)) {
        // The dialog is redrawn only when the clock reaches a new spinner picture.
        if (sequence->GetFrameAtTime() != spinnerDrawn) {
            Invalidate();
        }
    }
    CWinInetClient& client = GetWinInetClient();
    // Still running: the dialog updates normally and waits for the next frame.
    if (!client.Poll()) {
        CJWindow::Update(seconds);
        return;
    }
    if (client.Succeeded()) {
        if (completion != nullptr) {
            // The completion runs before Close; for the version check this is ShowModuleList.
            completion->Invoke();
        }
    } else {
        // A cancel also ends here: Finish(true) leaves Succeeded false, so the failure box is
        // shown and then the dialog closes.
        CJWindow* host = parent != nullptr ? parent : this;
        host->ShowMessage(host, CString(kUnableToConnect.GetText()),
                          CString(failureText != nullptr ? failureText : ""));
    }
    (void)Close();
}

void CWebWaitDialog::Draw(CFrameInterface* surface) {
    CJFrameWindow::Draw(surface);
    CSequence* sequence = GetSequenceList().GetSequence(spinner);
    if (sequence == nullptr) {
        return;
    }
    CFrame* frame = sequence->GetFrameAtTime();
    // The frame is recorded even when it is null, so that Update compares against what was
    // actually drawn.
    spinnerDrawn = frame;
    if (frame == nullptr) {
        return;
    }
    CBlitType* type = sequence->GetBlitType();
    (void)surface->BlitAt(frame, spinnerX, spinnerY, type != nullptr ? type : &GetDefaultBlit());
}

bool CWebWaitDialog::OnKeyDown(TypedKey key) {
    if (CJWindow::OnKeyDown(key)) {
        return true;
    }
    // Escape acts only when the base class did not use the key and Cancel is enabled.
    if (key == TypedKey::Escape && cancelButton != nullptr && cancelButton->IsEnabledInTree()) {
        (void)cancelButton->Activate();
        return true;
    }
    return false;
}

void CWebWaitDialog::Notify(CJWindow* child, WindowNotice code) {
    if (code == WindowNotice::Invoked && child == cancelButton) {
        // Cancel only stops the transfer. The next Update then sees it ended without success and
        // closes the dialog.
        GetWinInetClient().Cancel();
        return;
    }
    CJFrameWindow::Notify(child, code);
}
