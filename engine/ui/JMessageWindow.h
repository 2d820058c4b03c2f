// A modal message box: a word-wrapped text and a row of buttons. Any button click, Enter and
// Escape close it; Enter clicks the first button.
#pragma once

#include <memory>

#include "engine/input/TypedCodes.h"
#include "engine/ui/JCallback.h"
#include "engine/ui/JFrameWindow.h"

class CJMessageWindow : public CJFrameWindow {
public:
    // Adds itself to the parent, centred, and activates itself there.
    CJMessageWindow(const char* title, const char* text, CJWindow* parent);
    // The caller adds the box unless an owner is given, which adds it centred and activates it.
    CJMessageWindow(CJWindow* parent, const CString& title, const CString& text, CJWindow* owner,
                    const CString& buttonText, std::unique_ptr<CJCallback> callback);

    bool OnKeyDown(TypedKey key) override;
    void Notify(CJWindow* child, int code) override;

    // Another button in the row; the buttons share one width in a centred row. Takes the callback.
    CJButton* AddButton(const char* text, std::unique_ptr<CJCallback> callback);
    CJButton* GetFirstButton() const { return firstButton; }

private:
    void Build(CJWindow* parent, const CString& text, CJWindow* owner, const CString& buttonText,
               std::unique_ptr<CJCallback> callback);

    CJButton* firstButton = nullptr;
};
