// Video options and the display mode chosen at start-up.
#pragma once
#include "engine/ui/JDialog.h"

// Sets the screen's mode from the settings and switches, or from the given mode when width and
// height are not 0. Ends the process when no mode can be set.
void SetStartupDisplayMode(int bits, int width, int height);

// The video options: brightness and what the screen reports of its mode.
class CVideoOptionsDialog : public CJDialog {
public:
    explicit CVideoOptionsDialog(CJWindow* parent);
    ~CVideoOptionsDialog() override;
    void Notify(CJWindow* child, int code) override;
};

// The game's video options: the general ones and the background detail.
class CGameVideoOptionsDialog : public CVideoOptionsDialog {
public:
    explicit CGameVideoOptionsDialog(CJWindow* parent);
    ~CGameVideoOptionsDialog() override;
    void Notify(CJWindow* child, int code) override;
};
