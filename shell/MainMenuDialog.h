// The main menu: a frameless full-screen dialog over the main menu picture.
#pragma once

#include "engine/ui/JDialog.h"

class CJButton;

class CMainMenuDialog : public CJDialog {
public:
    explicit CMainMenuDialog(CJWindow* parent);
    ~CMainMenuDialog() override;

    // Children only: the menu picture under it is the game's background.
    void Draw(CFrameInterface* surface) override;
    void Update(float seconds) override;
    void Notify(CJWindow* child, int code) override;

private:
    CJButton* playButton = nullptr;
    CJButton* statisticsButton = nullptr;
    CJButton* exitButton = nullptr;
};

// The main menu that is open, or null.
CMainMenuDialog* GetOpenMainMenu();
// Closes the main menu that is open, if any.
void CloseMainMenu();
