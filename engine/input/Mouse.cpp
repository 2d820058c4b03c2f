// Mouse record and cursor choice.
#include "engine/input/Mouse.h"

#include "platform/Window.h"

CMouse& CMouse::Get() {
    static CMouse mouse;
    return mouse;
}

int CMouse::TakeWheelSteps() {
    int steps = static_cast<int>(wheel);
    wheel -= static_cast<float>(steps);
    return steps;
}

bool CMouse::TakeDoubleClick(uint32_t mask) {
    if ((doubleClicks & mask) == 0) {
        return false;
    }
    doubleClicks &= ~mask;
    buttons &= ~mask;
    return true;
}

CSequence* CMouse::SetPointerSequence(CSequence* newSequence) {
    CSequence* previous = sequence;
    sequence = newSequence;
    // The frame count check comes with sequences; until then a new sequence restarts the animation.
    animationPosition = 0.0f;
    return previous;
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
    if (previous != on) {
        visible = on;
        ApplyCursor();
    }
    return previous;
}

void CMouse::ApplyCursor() {
    bool arrow = forceSystemCursor || (visible && sequence == nullptr);
    platform::ShowSystemCursor(arrow);
}

// The drawn pointer arrives with the pointer animation; until then the system arrow shows.
void CMouse::DrawPointer(CFrameInterface*) const {}

// Moving the system pointer arrives with the pointer's own work; the stored position is what the
// windows read.
void CMouse::SetPosition(int32_t newX, int32_t newY) {
    x = newX;
    y = newY;
}
