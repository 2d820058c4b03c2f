// The typed codes of keys without a character of their own: small control codes that the message
// pump puts in the keyboard's ring of typed characters beside the characters, and that the window
// toolkit reads from it.
#pragma once

namespace typedcode {

inline constexpr int kNone = 0;
inline constexpr int kF5 = 2;
inline constexpr int kHome = 5;
inline constexpr int kUp = 6;
inline constexpr int kPageUp = 7;
// Tab while a Ctrl key is down; a plain Tab types its character.
inline constexpr int kControlTab = 9;
inline constexpr int kDown = 10;
inline constexpr int kLeft = 11;
inline constexpr int kRight = 12;
inline constexpr int kEnd = 14;
inline constexpr int kPageDown = 15;
inline constexpr int kInsert = 16;
inline constexpr int kDelete = 17;
inline constexpr int kContextMenu = 18;
inline constexpr int kF1 = 19;
inline constexpr int kF4 = 20;
inline constexpr int kF7 = 21;
inline constexpr int kF8 = 23;
inline constexpr int kF10 = 25;
inline constexpr int kF11 = 26;
inline constexpr int kF6 = 28;
inline constexpr int kF9 = 29;
inline constexpr int kF12 = 30;

}  // namespace typedcode
