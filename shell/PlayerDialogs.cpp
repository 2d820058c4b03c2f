// The player dialogs.
#include "shell/PlayerDialogs.h"

CSelectPlayerDialog::CSelectPlayerDialog(CJWindow* parent) : CJDialog(parent, "Select Player") {
    SetRect(CRect{0, 0, 400, 300});
    AddCloseButton();
}

CSelectPlayerDialog::~CSelectPlayerDialog() = default;

void CSelectPlayerDialog::Notify(CJWindow* child, int code) { CJDialog::Notify(child, code); }
