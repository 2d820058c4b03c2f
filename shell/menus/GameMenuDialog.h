// The pause dialog opened during play by Escape or player 1's "Timeout", with the in-game menu
// and its end and suspend confirmations.
#pragma once

#include "engine/ui/JDialog.h"

class CGameHost;
class CJButton;

class CGameMenuDialog : public CJDialog {
public:
    CGameMenuDialog(CJWindow* parent, CGameHost* game);
    // Clears "Timeout" and "Click to continue" from the message display.
    ~CGameMenuDialog() override;

    void Notify(CJWindow* child, WindowNotice code) override;

    CJButton* GetOptionsButton() const { return optionsButton; }
    CJButton* GetStatisticsButton() const { return statisticsButton; }
    CJButton* GetAbortButton() const { return abortButton; }
    CJButton* GetSuspendButton() const { return suspendButton; }
    CJButton* GetContinueButton() const { return continueButton; }

    // The confirmations' second buttons.
    void EndGame();
    void SuspendGame();

private:
    void Confirm(const char* title, const char* text, const char* confirmText, void (CGameMenuDialog::*confirmed)());

    CJButton* optionsButton = nullptr;
    CJButton* statisticsButton = nullptr;
    CJButton* abortButton = nullptr;
    CJButton* suspendButton = nullptr;
    CJButton* continueButton = nullptr;
    CGameHost* game;
};
