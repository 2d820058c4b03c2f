// The pause dialog.
#include "shell/GameMenuDialog.h"

// A 240 by 200 dialog with a close button. Notify adds nothing to the base dialog's handling.
CGameMenuDialog::CGameMenuDialog(CJWindow* parent) : CJDialog(parent, "Game Menu") {
    SetRect(CRect{0, 0, 240, 200});
    AddCloseButton();
}

CGameMenuDialog::~CGameMenuDialog() = default;

void CGameMenuDialog::Notify(CJWindow* child, int code) { CJDialog::Notify(child, code); }
