// The main menu dialog.
#include "shell/MainMenuDialog.h"

#include "engine/core/MessageBoxes.h"
#include "engine/ui/JButton.h"
#include "shell/Game.h"
#include "shell/StatsDialog.h"

namespace {
// This holds the last constructed main menu. A destructor clears it only if it still points at
// that dialog, so destroying an older menu leaves a newer one registered.
CMainMenuDialog* g_openMainMenu = nullptr;
}  // namespace

CMainMenuDialog::CMainMenuDialog(CJWindow* parent) : CJDialog(parent, "") {
    g_openMainMenu = this;
    SetRect(CRect{0, 0, 640, 480});
    SetMovable(false);
    // The command buttons; until the player selection and new-game dialogs exist, "&Play Game"
    // starts a game at the normal difficulty from the first round.
    playButton = new CJButton(this, "&Play Game");
    // Play sits at a pixel offset of 357, 27. The other two buttons stack below it one unit apart,
    // and all three are made equally wide.
    AddChild(playButton, Place::TopLeftSpaced, nullptr, 357, 27, PlaceFlags::PixelOffsets);
    statisticsButton = new CJButton(this, "&Statistics");
    AddChild(statisticsButton, Place::BelowPrevious, playButton, 0, 1, PlaceFlags::None);
    exitButton = new CJButton(this, "E&xit Game");
    AddChild(exitButton, Place::BelowPrevious, statisticsButton, 0, 1, PlaceFlags::None);
    EqualizeWidths(playButton, exitButton);
    ActivateChild(playButton);
    SetDefaultButton(playButton);
}

CMainMenuDialog::~CMainMenuDialog() {
    if (g_openMainMenu == this) {
        g_openMainMenu = nullptr;
    }
}

void CMainMenuDialog::Draw(CFrameInterface* surface) { CJWindow::Draw(surface); }

void CMainMenuDialog::Update(float seconds) { CJDialog::Update(seconds); }

void CMainMenuDialog::Notify(CJWindow* child, int code) {
    if (code != kNotifyCommand) {
        CJDialog::Notify(child, code);
        return;
    }
    if (child == playButton) {
        // The game is looked up before Close and may be null, in which case the menu only closes.
        CGame* game = GetGame();
        (void)Close();
        if (game != nullptr) {
            game->StartNewGame(1, 0);
        }
    } else if (child == statisticsButton) {
        OpenSubDialog(new CStatsDialog(nullptr, -1, nullptr, nullptr), true);
    } else if (child == exitButton) {
        (void)Close();
        // Exit closes the menu and then asks the program to close.
        PostCloseMessage();
    } else {
        CJDialog::Notify(child, code);
    }
}

CMainMenuDialog* GetOpenMainMenu() { return g_openMainMenu; }

void CloseMainMenu() {
    // This does nothing when no main menu is registered.
    if (g_openMainMenu != nullptr) {
        (void)g_openMainMenu->Close();
    }
}
