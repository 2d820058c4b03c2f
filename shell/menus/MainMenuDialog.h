// The main menu: a frameless full-screen dialog over the main menu picture.
#pragma once

#include "engine/ui/JDialog.h"

class CGameHost;
class CMenuArmButton;
class CMenuButton;

class CMainMenuDialog : public CJDialog {
public:
    // The game is handed on to the dialogs the menu opens.
    CMainMenuDialog(CJWindow* parent, CGameHost* game);
    ~CMainMenuDialog() override;

    // Children only: the menu picture under it is the game's background.
    void Draw(CFrameInterface* surface) override;
    // The update reminder, then the dialog's update.
    void Update(float seconds) override;
    void Notify(CJWindow* child, WindowNotice code) override;
    // Shown again after a dialog opened in its place: "Play Game" is the active child again, so
    // Enter plays as it does when the menu first opens.
    void OnShowChanged(bool shown) override;

    CMenuArmButton* GetPlayButton() const { return playButton; }
    CMenuArmButton* GetStatisticsButton() const { return statisticsButton; }
    CMenuArmButton* GetOptionsButton() const { return optionsButton; }
    CMenuArmButton* GetExitButton() const { return exitButton; }
    CMenuButton* GetCreditsArea() const { return creditsArea; }

    // "Check for Updates" in the reminder: the connect dialog in place of the menu.
    void CheckForUpdates();

private:
    void ShowUpdateReminder();

    CMenuArmButton* playButton = nullptr;
    CMenuArmButton* statisticsButton = nullptr;
    CMenuArmButton* optionsButton = nullptr;
    CMenuArmButton* exitButton = nullptr;
    CMenuButton* creditsArea = nullptr;
    CGameHost* game;
};

// The main menu that is open, or null.
CMainMenuDialog* GetOpenMainMenu();
// Closes the main menu that is open, if any.
void CloseMainMenu();
