// The credits: a scrolling list of who made the game.
#pragma once
#include "engine/ui/JDialog.h"

class CJButton;
class CJCreditsControl;

class CCreditsDialog : public CJDialog {
public:
    // Callers pass "Credits.txt".
    CCreditsDialog(CJWindow* parent, const char* fileName);
    ~CCreditsDialog() override;
    void Notify(CJWindow* child, WindowNotice code) override;

    CJCreditsControl* GetCreditsControl() const { return credits; }
    CJButton* GetDoneButton() const { return doneButton; }

private:
    CJCreditsControl* credits = nullptr;
    CJButton* doneButton = nullptr;
};
