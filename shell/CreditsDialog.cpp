// The credits dialog.
#include "shell/CreditsDialog.h"

// The file name is not read here; the dialog gets only a fixed 400 by 300 rect and a close button.
CCreditsDialog::CCreditsDialog(CJWindow* parent, const char* /*fileName*/) : CJDialog(parent, "Credits") {
    SetRect(CRect{0, 0, 400, 300});
    AddCloseButton();
}

CCreditsDialog::~CCreditsDialog() = default;

void CCreditsDialog::Notify(CJWindow* child, int code) { CJDialog::Notify(child, code); }
