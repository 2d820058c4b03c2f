// The screen the game is laid out for: the default display mode, the size taken while no screen
// exists yet, and the area the full-screen pictures and the main menu cover.
#pragma once

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
