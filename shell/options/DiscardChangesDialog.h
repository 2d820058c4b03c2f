// The question the controls dialog asks before it throws changed bindings away: " &Yes " puts its
// controls back as they were when it opened and deletes it.
#pragma once

#include "engine/ui/JDialog.h"

class CJButton;
class CPlayerControls;

class CDiscardChangesDialog : public CJDialog {
public:
    CDiscardChangesDialog(CJWindow* parent, CJWindow* controlsDialog, CPlayerControls* controls);
    ~CDiscardChangesDialog() override;

    void Notify(CJWindow* child, WindowNotice code) override;

    CJButton* GetYesButton() const { return yesButton; }
    CJButton* GetNoButton() const { return noButton; }

private:
    CJButton* yesButton = nullptr;
    CJButton* noButton = nullptr;
    // The controls dialog may go first; the watch then reads null and the controls stay as they are.
    CJWindowWatch owner;
    CPlayerControls* controls;
};
