// The statistics dialog: players, high scores and the record of a finished game.
#pragma once

#include "engine/ui/JDialog.h"

class CGameStats;

class CStatsDialog : public CJDialog {
public:
    // Difficulty -1 shows every difficulty; the record is highlighted when given; the text is the
    // finished game's message, or null.
    CStatsDialog(CJWindow* parent, int difficulty, CGameStats* highlight, const char* resultText);
    ~CStatsDialog() override;

    bool Close() override;
    void Notify(CJWindow* child, int code) override;
};
