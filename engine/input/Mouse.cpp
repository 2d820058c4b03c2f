// Mouse record and cursor choice.
#include "engine/input/Mouse.h"

#include <cmath>

#include "engine/graphics/Frame.h"
#include "engine/graphics/Sequence.h"
#include "platform/Window.h"

CMouse& CMouse::Get() {
    static CMouse mouse;
    return mouse;
}

int CMouse::TakeWheelSteps() {
    // The wheel value is truncated toward zero and the fraction is kept: 2.7 gives 2 and leaves
    // 0.7, and -1.5 gives -1 and leaves -0.5.
    int steps = static_cast<int>(wheel);
    wheel -= static_cast<float>(steps);
    return steps;
}

bool CMouse::TakeDoubleClick(platform::MouseButton button) {
    if (!doubleClicks.Has(button)) {
        return false;
    }
    doubleClicks = doubleClicks.Without(button);
    // The button is also cleared from the held set.
    buttons = buttons.Without(button);
    return true;
}

CSequence* CMouse::SetPointerSequence(CSequence* newSequence) {
    CSequence* previous = sequence;
    sequence = newSequence;
    // The position is kept only when the new sequence has a frame at it; the test is written
    // negated so that a position that is not a number also resets.
    if (sequence == nullptr || !(static_cast<float>(sequence->GetFrameCount()) > animationPosition)) {
        animationPosition = 0.0f;
    }
    return previous;
}

void CMouse::SetPosition(int32_t newX, int32_t newY) {
    x = newX;
    y = newY;
    platform::WarpPointer(newX, newY);
}

void CMouse::AnimatePointer(float seconds) {
    if (sequence == nullptr || sequence->GetFrameCount() <= 1) {
        return;
    }
    // Past the end the position restarts at 0 rather than keeping the overshoot: with 4 frames,
    // 3.5 plus 1 frame gives 0, not 0.5.
    animationPosition += sequence->GetFramesPerSecond() * seconds;
    // A rate that is negative or not a number restarts as well.
    if (!(animationPosition >= 0.0f && animationPosition < static_cast<float>(sequence->GetFrameCount()))) {
        animationPosition = 0.0f;
    }
}

namespace {

CFrame* CurrentFrame(const CSequence* sequence, float position) {
    if (sequence == nullptr) {
        return nullptr;
    }
    // The fractional position is floored to a frame index, so 2.9 shows frame 2.
    return sequence->GetFrame(static_cast<int>(std::floor(position)));
}

}  // namespace

void CMouse::DrawPointer(CFrameInterface* frame) const {
    if (frame == nullptr || !visible) {
        return;
    }
    if (CFrame* picture = CurrentFrame(sequence, animationPosition)) {
        (void)frame->BlitAt(picture, x, y, sequence->GetBlitType());
    }
}

CMouse::PointerLook CMouse::GetPointerLook() const {
    const CFrame* picture = visible ? CurrentFrame(sequence, animationPosition) : nullptr;
    return picture != nullptr ? PointerLook{picture, x, y} : PointerLook{};
}

bool CMouse::GetPointerRect(CRect* rect) const {
    CFrame* picture = visible ? CurrentFrame(sequence, animationPosition) : nullptr;
    if (picture == nullptr || rect == nullptr) {
        return false;
    }
    // The bounds are relative to the pointer's origin and are then shifted to the mouse position.
    picture->GetBounds(rect);
    rect->Offset(x, y);
    return true;
}

bool CMouse::ShowPointer() {
    bool previous = visible;
    visible = true;
    ApplyCursor();
    return previous;
}

bool CMouse::HidePointer() {
    bool previous = visible;
    visible = false;
    ApplyCursor();
    return previous;
}

bool CMouse::SetPointerVisible(bool on) {
    bool previous = visible;
    // Unlike ShowPointer and HidePointer, this reapplies the cursor only when visibility changes.
    if (previous != on) {
        visible = on;
        ApplyCursor();
    }
    return previous;
}

void CMouse::ApplyCursor() {
    // The system arrow shows when it is forced, or when a visible pointer has no sequence to draw;
    // a hidden pointer hides the arrow unless it is forced.
    bool arrow = forceSystemCursor || (visible && sequence == nullptr);
    platform::ShowSystemCursor(arrow);
}
