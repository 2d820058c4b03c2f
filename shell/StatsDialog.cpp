// The statistics dialog.
#include "shell/StatsDialog.h"

#include "game/GameInterface.h"

CStatsDialog::CStatsDialog(CJWindow* parent, int /*difficulty*/, CGameStats* /*highlight*/, const char* resultText)
    : CJDialog(parent, resultText != nullptr ? resultText : "Statistics") {
    SetRect(CRect{0, 0, 640, 480});
    AddCloseButton();
}

CStatsDialog::~CStatsDialog() = default;

bool CStatsDialog::Close() {
    const bool closed = CJDialog::Close();
    // A finished game leaves the game idle under the dialog: closing it goes back to the menu.
    CGameInterface* game = GetGameInterface();
    if (closed && game != nullptr && !game->IsPlaying()) {
        game->GoToMainMenu();
    }
    return closed;
}

void CStatsDialog::Notify(CJWindow* child, int code) { CJDialog::Notify(child, code); }
