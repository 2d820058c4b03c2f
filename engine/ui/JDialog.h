// A frame that stays in place, with default and cancel buttons, keyboard navigation and the
// replaced-window chain: a dialog may stand in for another window, kept hidden, which it gives
// back when it is destroyed.
#pragma once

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
    void OpenSubDialog(CJDialog* other, bool centred);
    // Other takes over the window this one replaced; this one goes at its next update.
    void ReplaceWith(CJDialog* other, bool centred);
    // As ReplaceWith, but this dialog is deleted at once: nothing of it may be touched after.
    void SwitchTo(CJDialog* other, bool centred);
    // Closes the whole chain.
    void Cancel();

    CJWindow* GetReplacedWindow() const { return replacedWindow; }
    void SetDefaultButton(CJWindow* button) { defaultButton = button; }
    void SetCancelButton(CJWindow* button) { cancelButton = button; }
    CJWindow* GetDefaultButton() const { return defaultButton; }
    CJWindow* GetCancelButton() const { return cancelButton; }

private:
    void Build();
    // Hands the window this dialog replaced on to other; other's own is deleted.
    void HandOver(CJDialog* other);
    void TakeReplaced(CJWindow* window, const CRect& where);

    CJWindow* replacedWindow = nullptr;
    CJWindow* defaultButton = nullptr;
    CJWindow* cancelButton = nullptr;
    CRect replacedRect;
};
