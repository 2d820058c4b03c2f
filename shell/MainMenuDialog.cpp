// The main menu dialog.
#include "shell/MainMenuDialog.h"

namespace {
CMainMenuDialog* g_openMainMenu = nullptr;
}  // namespace

CMainMenuDialog::CMainMenuDialog(CJWindow* parent) : CJDialog(parent, "") {
    g_openMainMenu = this;
    SetRect(CRect{0, 0, 640, 480});
    SetMovable(false);
}

CMainMenuDialog::~CMainMenuDialog() {
    if (g_openMainMenu == this) {
        g_openMainMenu = nullptr;
    }
}

void CMainMenuDialog::Draw(CFrameInterface* surface) { CJWindow::Draw(surface); }

void CMainMenuDialog::Update(float seconds) { CJDialog::Update(seconds); }

void CMainMenuDialog::Notify(CJWindow* child, int code) { CJDialog::Notify(child, code); }

CMainMenuDialog* GetOpenMainMenu() { return g_openMainMenu; }

void CloseMainMenu() {
    if (g_openMainMenu != nullptr) {
        (void)g_openMainMenu->Close();
    }
}
