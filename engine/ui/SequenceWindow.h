// A window that shows a looping sequence, for the partner logo and sequences in dialogs.
#pragma once

#include "engine/core/String.h"
#include "engine/ui/JWindow.h"

class CSequence;
class CSequenceResourceList;

class CSequenceWindow : public CJWindow {
public:
    // Disabled (mouse presses pass it by), sized to the box from (0, 0) to the bounds' corner.
    CSequenceWindow(CJWindow* parent, CSequence* sequence, const char* text);
    // The named sequence of the list (the global one when null); a missing name is fatal.
    CSequenceWindow(CJWindow* parent, const char* name, CSequenceResourceList* list);
    ~CSequenceWindow() override;

    void Update(float seconds) override;
    void Draw(CFrameInterface* surface) override;
    bool UpdateToolTip(const CWindowPoint& point) override;

    void SetToolTipText(const char* tip) { toolTip = tip != nullptr ? tip : ""; }
    // The frame index shown now (the position rounded to the nearest integer).
    int GetShownFrameIndex() const;
    float GetPosition() const { return position; }

private:
    void Start(CSequence* shown);

    CString toolTip;
    CSequence* sequence = nullptr;
    float position = 0.0f;
    float rate = 0.0f;
};
