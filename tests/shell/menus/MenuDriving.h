// Driving the game's menus as a player does: one update and draw per frame on the driven clock,
// clicks by the injected pointer, keys typed into the keyboard queue.
#pragma once

#include <cstdint>

#include "engine/input/KeyboardState.h"
#include "engine/input/Mouse.h"
#include "engine/ui/JWindow.h"
#include "engine/ui/ScreenWindow.h"
#include "shell/Game.h"

namespace menutest {

constexpr float kStep = 1.0f / 60.0f;

// One frame as the frame driver runs it.
inline void Step(CGame* game, int frames = 1) {
    for (int i = 0; i < frames; ++i) {
        CMouse::Get().BeginUpdate();
        game->Update(kStep);
        (void)game->Draw();
    }
}

// Moves the pointer onto the window's middle, presses and releases the left button.
inline void Click(CGame* game, const CJWindow* window) {
    const CRect at = window->GetAbsoluteRect();
    CMouse::Get().OnMove((at.left + at.right) / 2, (at.top + at.bottom) / 2);
    Step(game);
    CMouse::Get().OnButtonDown(platform::MouseButton::Left);
    Step(game);
    CMouse::Get().OnButtonUp(platform::MouseButton::Left);
    Step(game);
}

// A key typed into the queue (Enter 13, Escape 27), taken by the next update.
inline void Type(CGame* game, uint8_t code) {
    CKeyboardState::Get().PutTypedChar(code);
    Step(game);
}

inline CJWindow* Front(CGame* game) { return game->GetRootWindow()->GetFrontChild(); }
inline int WindowCount(CGame* game) { return game->GetRootWindow()->CountChildren(); }

}  // namespace menutest
