// The controls dialog.
#include "shell/ControlsDialog.h"

namespace {
// Live controls dialogs: each constructor raises it and each destructor lowers it.
int g_openControlsDialogs = 0;
}  // namespace

CControlsDialog::CControlsDialog(CJWindow* parent, CPlayerControls* controls)
    : CJDialog(parent, "Controls"), controls(controls) {
    ++g_openControlsDialogs;
    SetRect(CRect{0, 0, 400, 300});
    AddCloseButton();
}

CControlsDialog::~CControlsDialog() { --g_openControlsDialogs; }

void CControlsDialog::Notify(CJWindow* child, int code) { CJDialog::Notify(child, code); }

// True while any constructed dialog is not yet destroyed; two open dialogs need two closes before
// it reads false.
bool IsControlsDialogOpen() { return g_openControlsDialogs > 0; }
