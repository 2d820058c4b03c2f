// The small modal window in front of the game while a transfer runs: a message, a spinner and
// Cancel. It steps the transfer once a frame and, when it ends, runs its completion or shows the
// failure box, then closes.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/ui/JCallback.h"
#include "engine/ui/JFrameWindow.h"

class CJButton;

class CWebWaitDialog : public CJFrameWindow {
public:
    // The completion runs once, only for a transfer that succeeded; the failure text is kept by the
    // creator. The parent only lends its theme: the creator hands the dialog over, usually through
    // AddChildCentred or OpenModal.
    CWebWaitDialog(const char* title, const char* message, CJWindow* parent, std::unique_ptr<CJCallback> completion,
                   const char* failureText);
    ~CWebWaitDialog() override;

    void Update(float seconds) override;
    void Draw(CFrameInterface* surface) override;
    bool OnKeyDown(TypedKey key) override;
    void Notify(CJWindow* child, WindowNotice code) override;

    // Lays the dialog out around the message.
    void SetMessage(const char* message);

    CJButton* GetCancelButton() const { return cancelButton; }
    int GetSpinnerX() const { return spinnerX; }
    int GetSpinnerY() const { return spinnerY; }

private:
    std::unique_ptr<CJCallback> completion;
    int32_t spinnerX = 0;
    int32_t spinnerY = 0;
    int32_t spinner = 0;
    // The spinner's picture as last drawn: the dialog is drawn again when the clock turns it.
    const CFrame* spinnerDrawn = nullptr;
    CJButton* cancelButton = nullptr;
    const char* failureText = nullptr;
};

// Places a window laid out anew centred in front of its parent's other children; one not yet
// added to its parent stays as it is.
void CentreInFrontOfParent(CJWindow* window);
