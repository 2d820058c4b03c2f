// A modal message box with a text and a row of buttons. Staged: the box that ShowMessage opens,
// with its text and first button; Enter, Escape and more buttons arrive with the controls.
#pragma once

#include "engine/ui/JFrameWindow.h"

class CJCallback;

class CJMessageWindow : public CJFrameWindow {
public:
    // The caller adds the box unless an owner is given, which adds it centred and activates it.
    CJMessageWindow(CJWindow* parent, const CString& title, const CString& text, CJWindow* owner,
                    const CString& buttonText, CJCallback* callback);

    void Notify(CJWindow* child, int code) override;
    CJButton* GetFirstButton() const { return firstButton; }

private:
    void Build(CJWindow* parent, const CString& text, CJWindow* owner, const CString& buttonText, CJCallback* callback);

    CJButton* firstButton = nullptr;
};
