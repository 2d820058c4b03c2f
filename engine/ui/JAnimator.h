// An invisible child that slides its parent into place at 400 pixels per second on each axis and
// deletes itself on arrival.
#pragma once

#include "engine/ui/JWindow.h"

class CJAnimator : public CJWindow {
public:
    // Unlinked: the caller adds it to the window to slide, then starts the slide.
    CJAnimator();

    void Update(float seconds) override;

    // The parent jumps by (dx, dy) and slides back to where it stood.
    void StartSlide(int dx, int dy);

private:
    float targetX = 0.0f;
    float targetY = 0.0f;
    float currentX = 0.0f;
    float currentY = 0.0f;
    float speed = 400.0f;
};
