// The question the controls dialog asks before it throws changed bindings away.
#pragma once

#include "engine/ui/JDialog.h"

class CControlsDialog;
class CJButton;

class CDiscardChangesDialog : public CJDialog {
public:
    CDiscardChangesDialog(CJWindow* parent, CControlsDialog* controlsDialog);
    ~CDiscardChangesDialog() override;

    void Notify(CJWindow* child, WindowNotice code) override;

    CJButton* GetYesButton() const { return yesButton; }
    CJButton* GetNoButton() const { return noButton; }

private:
    CJButton* yesButton = nullptr;
    CJButton* noButton = nullptr;
    // The controls dialog may go first; the watch then reads null.
    CJWindowWatch owner;
};
