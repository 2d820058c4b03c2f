// A value control: a thumb sliding along a groove picks an integer 0 .. range - 1.
#pragma once

#include <cstdint>

#include "engine/input/TypedCodes.h"
#include "engine/ui/JWindow.h"

class CJSlider : public CJWindow {
public:
    // A step of 0 takes (range + 10) / 20, at least 1.
    CJSlider(CJWindow* parent, uint32_t range, uint32_t step);

    void Draw(CFrameInterface* surface) override;
    void DrawOutline(CFrameInterface* surface, const CColor& color) override;
    bool OnMouse(const CWindowPoint& point, const CWindowPoint& delta, platform::MouseButtons buttons,
                 CSequence** cursor) override;
    bool OnMouseWheel(int steps, const CWindowPoint& point) override;
    bool OnKeyDown(TypedKey key) override;
    CSequence* GetCursor(const CWindowPoint& point) override;

    // Tells the parent (code 1) of a change unless silent.
    virtual void SetValue(uint32_t newValue, bool silent);
    virtual uint32_t GetValue() const { return value; }

    uint32_t GetRange() const { return range; }
    uint32_t GetStep() const { return step; }
    // The thumb in window coordinates.
    CRect GetThumbRect() const;

private:
    // The thumb's travel in pixels; 0 when the track is no wider than the thumb.
    int Travel() const;
    uint32_t LastValue() const { return range > 0 ? range - 1 : 0; }
    bool StepKey(TypedKey key);

    uint32_t value = 0;
    uint32_t range;
    uint32_t step;
};
