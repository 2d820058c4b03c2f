// A scroll bar: a float position between a minimum and a maximum, shown with two arrow buttons, a
// track and a proportional thumb. An owner window's scroll offset may follow it.
#pragma once

#include <cstdint>

#include "engine/ui/JWindow.h"

class CJScrollBar : public CJWindow {
public:
    enum Part : int32_t { kNone = 0, kThumb = 1, kDecrement = 2, kIncrement = 3, kPageDown = 4, kPageUp = 5 };

    CJScrollBar(CJWindow* parent, bool vertical);

    void Draw(CFrameInterface* surface) override;
    bool OnMouseDown(platform::MouseButton button, const CWindowPoint& point) override;
    bool OnMouseUp(platform::MouseButton button, const CWindowPoint& point) override;
    bool OnMouseMove(const CWindowPoint& point, const CWindowPoint& delta, CSequence** cursor) override;
    bool OnMouseWheel(int steps, const CWindowPoint& point) override;
    void SetRect(const CRect& newRect) override;
    void SetSize(int width, int height) override;
    CSequence* GetCursor(const CWindowPoint& point) override;

    virtual void DrawTrack(CFrameInterface* surface, const CRect& area, const CColor& light, const CColor& dark,
                           bool sunken);
    virtual void DrawDecrementArrow(CFrameInterface* surface, const CRect& area, int glyph, bool raised);
    virtual void DrawIncrementArrow(CFrameInterface* surface, const CRect& area, int glyph, bool raised);
    virtual void DrawThumb(CFrameInterface* surface, const CRect& area);
    virtual void Layout();
    virtual void UpdateThumb();

    void SetRange(float minimum, float maximum);
    void SetPosition(float position, bool silent);
    // Takes the owner and reads its scroll state.
    void Configure(CJWindow* owner);
    // Cuts a rectangle of the caller's coordinates (the bar's absolute rectangle moved by minus the
    // offset) so that it no longer overlaps the bar; false when nothing was cut.
    bool ClipRect(CRect* area, const CWindowPoint& offset) const;

    void SetSteps(float arrow, float page) {
        arrowStep = arrow;
        pageStep = page;
    }
    void SetAutoHide(bool on) { autoHide = on; }
    bool IsVertical() const { return vertical != 0; }
    float GetMinimum() const { return minimum; }
    float GetMaximum() const { return maximum; }
    float GetPosition() const { return position; }
    float GetArrowStep() const { return arrowStep; }
    float GetPageStep() const { return pageStep; }
    float GetPixelsPerUnit() const { return pixelsPerUnit; }
    int GetPressedPart() const { return pressedPart; }
    CJWindow* GetOwner() const { return owner; }
    const CRect& GetTrackRect() const { return track; }
    const CRect& GetThumbRect() const { return thumb; }
    const CRect& GetDecrementRect() const { return decrement; }
    const CRect& GetIncrementRect() const { return increment; }

private:
    // Moves to a new position from the user: clamps, tells the parent and the owner. False when
    // the bar was deleted on the way.
    bool MoveBy(float newPosition);
    void DrawBox(CFrameInterface* surface, const CRect& area, int glyph, bool raised);
    void KeepAtOwnerEdge();
    void SetOwnerScroll(float value);

    CRect track;
    CRect decrement;
    CRect increment;
    CRect thumb;
    int32_t vertical;
    float minimum = 0.0f;
    float maximum = 1000.0f;
    float position = 0.0f;
    float arrowStep = 1.0f;
    float pageStep = 10.0f;
    float pixelsPerUnit = 0.0f;
    int32_t pressedPart = kNone;
    CJWindow* owner = nullptr;
    bool autoHide = false;
    bool placing = false;
};
