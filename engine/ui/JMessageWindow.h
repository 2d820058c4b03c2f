// A modal message box: a word-wrapped text and a row of buttons. Any button click, Enter and
// Escape close it; Enter clicks the first button.
#pragma once

#include <memory>

#include "engine/input/TypedCodes.h"
#include "engine/ui/JCallback.h"
#include "engine/ui/JFrameWindow.h"

class CJMessageWindow : public CJFrameWindow {
public:
    // The caller hands the box to its owner, usually through AddChildCentred or OpenModal.
    CJMessageWindow(const char* title, const char* text, CJWindow* parent);
    CJMessageWindow(CJWindow* parent, const CString& title, const CString& text, const CString& buttonText,
                    std::unique_ptr<CJCallback> callback);

    bool OnKeyDown(TypedKey key) override;
    void Notify(CJWindow* child, WindowNotice code) override;

    // Another button in the row; the buttons share one width in a centred row. Takes the callback.
    CJButton* AddButton(const char* text, std::unique_ptr<CJCallback> callback);
    CJButton* GetFirstButton() const { return firstButton; }

private:
    void Build(const CString& text, const CString& buttonText, std::unique_ptr<CJCallback> callback);

    CJButton* firstButton = nullptr;
};
