// The animator's slide.
#include "engine/ui/JAnimator.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/WindowToolkit.h"

CJAnimator::CJAnimator() : CJWindow(nullptr, "Animator") {}

// The target is the parent's corner read before the jump, and current is read back after MoveTo,
// so it holds where the parent actually landed. E.g. parent at (100, 50) and StartSlide(0, 30)
// give target (100, 50) and current (100, 80).
void CJAnimator::StartSlide(int dx, int dy) {
    CJWindow* slid = GetParent();
    if (slid == nullptr) {
        return;
    }
    targetX = static_cast<float>(slid->GetRect().left);
    targetY = static_cast<float>(slid->GetRect().top);
    slid->MoveTo(slid->GetRect().left + dx, slid->GetRect().top + dy);
    currentX = static_cast<float>(slid->GetRect().left);
    currentY = static_cast<float>(slid->GetRect().top);
}

void CJAnimator::Update(float seconds) {
    CJWindow* slid = GetParent();
    if (slid == nullptr) {
        return;
    }
    const float dx = targetX - currentX;
    const float dy = targetY - currentY;
    // When the squared distance is under one pixel, the slide ends: the parent snaps to the
    // target.
    if (dx * dx + dy * dy < 1.0f) {
        PlayWindowSound("UI/Button Flip.wav");
        slid->MoveTo(static_cast<int>(std::lround(targetX)), static_cast<int>(std::lround(targetY)));
        // Deleted at once: nothing of this animator is touched after.
        (void)Close();
        return;
    }
    // Each axis moves at most step pixels toward the target, so it never overshoots. At speed 400
    // and 0.016 s, step is 6.4.
    const float step = seconds * speed;
    currentX += std::clamp(dx, -step, step);
    currentY += std::clamp(dy, -step, step);
    slid->MoveTo(static_cast<int>(std::lround(currentX)), static_cast<int>(std::lround(currentY)));
    CJWindow::Update(seconds);
}
