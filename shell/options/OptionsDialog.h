// The options menu, reached from the main menu and from the pause dialog: the option dialogs,
// help, credits, version information, a demo and the update check.
#pragma once

#include "engine/ui/JDialog.h"

class CGameHost;
class CJButton;

class COptionsDialog : public CJDialog {
public:
    // The game is asked whether it is played (no demo then) and for player 1's controls.
    COptionsDialog(CJWindow* parent, CGameHost* game);
    ~COptionsDialog() override;

    void Notify(CJWindow* child, WindowNotice code) override;

    // Null when the dialog was built during play.
    CJButton* GetDemoButton() const { return demoButton; }
    CJButton* GetButton(const char* text) const;

private:
    CJButton* soundButton = nullptr;
    CJButton* videoButton = nullptr;
    CJButton* controlsButton = nullptr;
    CJButton* helpButton = nullptr;
    CJButton* demoButton = nullptr;
    CJButton* updatesButton = nullptr;
    CJButton* creditsButton = nullptr;
    CJButton* aboutButton = nullptr;
    CJButton* doneButton = nullptr;
    CGameHost* game;
};
