// The process-wide mouse record: pointer position, buttons, double clicks and wheel, fed by the
// message pump, and the choice between the system arrow and the pointer the game draws.
#pragma once

#include <cstdint>

#include "engine/blit/pixel/Rect.h"
#include "platform/MouseButton.h"

class CFrame;
class CFrameInterface;
class CSequence;

class CMouse {
public:
    static CMouse& Get();

    // Fed by the pump.
    void OnMove(int32_t newX, int32_t newY) {
        x = newX;
        y = newY;
    }
    void OnButtonDown(platform::MouseButton button) {
        buttons |= button;
        pressedSinceUpdate |= button;
    }
    void OnButtonUp(platform::MouseButton button) { buttons = buttons.Without(button); }
    void OnDoubleClick(platform::MouseButton button) {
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
    platform::MouseButtons GetButtons() const { return buttons | pressedForUpdate; }
    platform::MouseButtons GetHeldButtons() const { return buttons; }
    // Called as each update begins: the presses recorded since the previous one become this
    // update's; presses arriving during the update wait for the next.
    void BeginUpdate() {
        pressedForUpdate = pressedSinceUpdate;
        pressedSinceUpdate = {};
    }
    // No button held or recorded (a fresh start).
    void ForgetButtons() {
        buttons = {};
        pressedSinceUpdate = {};
        pressedForUpdate = {};
    }
    platform::MouseButtons GetDoubleClicks() const { return doubleClicks; }
    float GetWheel() const { return wheel; }
    // No wheel turn recorded (a fresh start).
    void ForgetWheel() { wheel = 0.0f; }
    int TakeWheelSteps();
    // Whether the button was double-clicked; the double click and the button's hold are taken.
    bool TakeDoubleClick(platform::MouseButton button);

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
    // What DrawPointer would draw now: the picture (null for none) and where.
    struct PointerLook {
        const CFrame* picture = nullptr;
        int32_t x = 0;
        int32_t y = 0;
        bool operator==(const PointerLook&) const = default;
    };
    PointerLook GetPointerLook() const;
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
    platform::MouseButtons buttons;
    platform::MouseButtons pressedSinceUpdate;
    platform::MouseButtons pressedForUpdate;
    platform::MouseButtons doubleClicks;
    float wheel = 0.0f;
};
