// The credits: a scrolling list of who made the game.
#pragma once
#include "engine/ui/JDialog.h"

class CCreditsDialog : public CJDialog {
public:
    // Callers pass "Credits.txt".
    CCreditsDialog(CJWindow* parent, const char* fileName);
    ~CCreditsDialog() override;
    void Notify(CJWindow* child, int code) override;
};
