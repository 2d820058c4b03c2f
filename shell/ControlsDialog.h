// The controls dialog: one player's bindings.
#pragma once

#include "engine/ui/JDialog.h"

class CPlayerControls;

class CControlsDialog : public CJDialog {
public:
    CControlsDialog(CJWindow* parent, CPlayerControls* controls);
    ~CControlsDialog() override;

    void Notify(CJWindow* child, int code) override;
    // The set the dialog edits.
    CPlayerControls* GetControls() const { return controls; }

private:
    CPlayerControls* controls;
};

// Whether a controls dialog is open.
bool IsControlsDialogOpen();
