// Choosing the player who plays next, and creating or editing a player.
#pragma once
#include "engine/ui/JDialog.h"

class CSelectPlayerDialog : public CJDialog {
public:
    explicit CSelectPlayerDialog(CJWindow* parent);
    ~CSelectPlayerDialog() override;
    void Notify(CJWindow* child, int code) override;
};
