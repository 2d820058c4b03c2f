// A scroll bar with a float position between a minimum and a maximum; an owner window's scroll
// offset follows it. Staged: the range, the position, the owner and the wheel; the arrows, the
// track, the thumb and their drawing arrive with the controls.
#pragma once

#include "engine/ui/JWindow.h"

class CJScrollBar : public CJWindow {
public:
    CJScrollBar(CJWindow* parent, bool vertical);

    bool OnMouseWheel(int steps, const CWindowPoint& point) override;

    void SetRange(float minimum, float maximum);
    void SetPosition(float position, bool silent);
    // The window whose scroll offset follows the bar.
    void Configure(CJWindow* owner);

    bool IsVertical() const { return vertical != 0; }
    float GetMinimum() const { return minimum; }
    float GetMaximum() const { return maximum; }
    float GetPosition() const { return position; }
    CJWindow* GetOwner() const { return owner; }

private:
    void MoveTo(float newPosition);

    int32_t vertical;
    float minimum = 0.0f;
    float maximum = 1000.0f;
    float position = 0.0f;
    float arrowStep = 1.0f;
    float pageStep = 10.0f;
    CJWindow* owner = nullptr;
};
