// The process-wide mouse record: pointer position, buttons, double clicks and wheel, fed by the
// message pump, and the choice between the system arrow and the pointer the game draws.
#pragma once

#include <cstdint>

#include "engine/blit/pixel/Rect.h"

class CFrameInterface;
class CSequence;

class CMouse {
public:
    static constexpr uint32_t kLeft = 1;
    static constexpr uint32_t kRight = 2;
    static constexpr uint32_t kMiddle = 4;

    static CMouse& Get();

    // Fed by the pump.
    void OnMove(int32_t newX, int32_t newY) {
        x = newX;
        y = newY;
    }
    void OnButtonDown(uint32_t button) {
        buttons |= button;
        pressedSinceUpdate |= button;
    }
    void OnButtonUp(uint32_t button) { buttons &= ~button; }
    void OnDoubleClick(uint32_t button) {
        doubleClicks |= button;
        OnButtonDown(button);
    }
    void OnWheel(int32_t units) { wheel += static_cast<float>(units) * 0.008333334f; }

    void GetPosition(int32_t& outX, int32_t& outY) const {
        outX = x;
        outY = y;
    }
    CPoint GetPoint() const { return {x, y}; }
    CPointF GetPointF() const { return {static_cast<float>(x), static_cast<float>(y)}; }
    // Stores the position and moves the system pointer there.
    void SetPosition(int32_t newX, int32_t newY);
    int32_t GetX() const { return x; }
    int32_t GetY() const { return y; }
    // The buttons an update sees: those held, and those pressed before the update began even when
    // released again before it (a quick tap), so every reader in one update sees the same press.
    uint32_t GetButtons() const { return buttons | pressedForUpdate; }
    uint32_t GetHeldButtons() const { return buttons; }
    // Called as each update begins: the presses recorded since the previous one become this
    // update's; presses arriving during the update wait for the next.
    void BeginUpdate() {
        pressedForUpdate = pressedSinceUpdate;
        pressedSinceUpdate = 0;
    }
    // No button held or recorded (a fresh start).
    void ForgetButtons() {
        buttons = 0;
        pressedSinceUpdate = 0;
        pressedForUpdate = 0;
    }
    uint32_t GetDoubleClicks() const { return doubleClicks; }
    float GetWheel() const { return wheel; }
    // No wheel turn recorded (a fresh start).
    void ForgetWheel() { wheel = 0.0f; }
    int TakeWheelSteps();
    bool TakeDoubleClick(uint32_t mask);

    CSequence* SetPointerSequence(CSequence* sequence);
    CSequence* GetPointerSequence() const { return sequence; }
    void ForceSystemCursor() { forceSystemCursor = true; }
    void AllowDrawnPointer() { forceSystemCursor = false; }
    bool IsSystemCursorForced() const { return forceSystemCursor; }
    bool ShowPointer();
    bool HidePointer();
    bool SetPointerVisible(bool on);
    bool IsVisible() const { return visible; }
    void ApplyCursor();

    // Advances the pointer's animation; past the last frame it starts again.
    void AnimatePointer(float seconds);
    // Draws the pointer's current frame at the mouse position while the pointer is visible.
    void DrawPointer(CFrameInterface* frame) const;
    // The rectangle the drawn pointer covers; false when none is drawn.
    bool GetPointerRect(CRect* rect) const;
    float GetAnimationPosition() const { return animationPosition; }

private:
    CSequence* sequence = nullptr;
    float animationPosition = 0.0f;
    bool forceSystemCursor = false;
    bool visible = false;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t buttons = 0;
    uint32_t pressedSinceUpdate = 0;
    uint32_t pressedForUpdate = 0;
    uint32_t doubleClicks = 0;
    float wheel = 0.0f;
};
