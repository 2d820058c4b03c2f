// The version check dialog.
#include "shell/VersionCheck.h"

CVersionCheckDialog::CVersionCheckDialog(CJWindow* parent, bool /*online*/) : CJDialog(parent, "Check for Updates") {
    SetRect(CRect{0, 0, 400, 300});
    AddCloseButton();
}

CVersionCheckDialog::~CVersionCheckDialog() = default;

void CVersionCheckDialog::Notify(CJWindow* child, int code) { CJDialog::Notify(child, code); }

void CVersionCheckDialog::ShowModuleList() {}

void CVersionCheckOpener::Invoke() {
    auto* dialog = new CVersionCheckDialog(nullptr, true);
    host->ReplaceWith(dialog, true);
}
