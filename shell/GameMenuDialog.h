// The pause dialog opened during play by Escape or player 1's "Timeout".
#pragma once

#include "engine/ui/JDialog.h"

class CGameMenuDialog : public CJDialog {
public:
    explicit CGameMenuDialog(CJWindow* parent);
    ~CGameMenuDialog() override;

    void Notify(CJWindow* child, int code) override;
};
