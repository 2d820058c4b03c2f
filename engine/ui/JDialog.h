// A frame that stays in place, with default and cancel buttons, keyboard navigation and the
// replaced-window chain: a dialog may stand in for another window, kept hidden, which it gives
// back when it is destroyed.
#pragma once

#include <memory>

#include "engine/input/TypedCodes.h"
#include "engine/ui/JFrameWindow.h"

class CJDialog : public CJFrameWindow {
public:
    CJDialog(CJWindow* parent, const char* text);
    CJDialog(CJWindow* parent, const CString& text);
    ~CJDialog() override;

    bool OnKeyDown(TypedKey key) override;
    void DiscardReplacedWindows() override;
    bool IsDialog() const override { return true; }

    // Other takes this dialog's place; this one is kept, hidden, and comes back when other goes.
    // Each returns other as a view, or nothing when this dialog has no parent to hand it to.
    CJDialog* OpenSubDialog(std::unique_ptr<CJDialog> other, ::Place placement);
    // Other takes over the window this one replaced; this one goes at its next update.
    CJDialog* ReplaceWith(std::unique_ptr<CJDialog> other, ::Place placement);
    // As ReplaceWith, but this dialog is destroyed at once: nothing of it may be touched after.
    CJDialog* SwitchTo(std::unique_ptr<CJDialog> other, ::Place placement);
    // Closes the whole chain.
    void Cancel();

    template <typename Dialog>
    Dialog* OpenSubDialog(std::unique_ptr<Dialog> other, ::Place placement) {
        return static_cast<Dialog*>(OpenSubDialog(std::unique_ptr<CJDialog>(std::move(other)), placement));
    }
    template <typename Dialog>
    Dialog* ReplaceWith(std::unique_ptr<Dialog> other, ::Place placement) {
        return static_cast<Dialog*>(ReplaceWith(std::unique_ptr<CJDialog>(std::move(other)), placement));
    }
    template <typename Dialog>
    Dialog* SwitchTo(std::unique_ptr<Dialog> other, ::Place placement) {
        return static_cast<Dialog*>(SwitchTo(std::unique_ptr<CJDialog>(std::move(other)), placement));
    }

    CJWindow* GetReplacedWindow() const { return replacedWindow.get(); }
    void SetDefaultButton(CJWindow* button) { defaultButton = button; }
    void SetCancelButton(CJWindow* button) { cancelButton = button; }
    CJWindow* GetDefaultButton() const { return defaultButton; }
    CJWindow* GetCancelButton() const { return cancelButton; }

private:
    void Build();
    // Hands the window this dialog replaced on to other; other's own is destroyed.
    void HandOver(CJDialog* other);
    void TakeReplaced(std::unique_ptr<CJWindow> window, const CRect& where);

    // Unlinked and hidden while this dialog stands in for it.
    std::unique_ptr<CJWindow> replacedWindow;
    CJWindow* defaultButton = nullptr;
    CJWindow* cancelButton = nullptr;
    CRect replacedRect;
};
