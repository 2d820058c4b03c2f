// What the keyboard's ring of typed characters holds: the characters the player typed, and small
// control codes for the keys without a character of their own, which the message pump puts beside
// them and the window toolkit and the game read.
#pragma once

#include <cstdint>

enum class TypedKey : uint32_t {
    None = 0,
    SelectAll = 1,  // Ctrl+A
    F5 = 2,
    ControlC = 3,
    ControlD = 4,
    Home = 5,
    Up = 6,
    PageUp = 7,
    Backspace = 8,
    // Tab types its character; Tab while a Ctrl key is down gives the same code.
    Tab = 9,
    Down = 10,
    Left = 11,
    Right = 12,
    Enter = 13,
    End = 14,
    PageDown = 15,
    Insert = 16,
    Delete = 17,
    ContextMenu = 18,
    F1 = 19,
    F4 = 20,
    F7 = 21,
    ControlV = 22,
    F8 = 23,
    ControlX = 24,
    F10 = 25,
    F11 = 26,
    Escape = 27,
    F6 = 28,
    F9 = 29,
    F12 = 30,
    Space = 32,
    Asterisk = '*',
    Plus = '+',
    Minus = '-',
    Slash = '/',
    Tilde = 126,
    // Never typed: a dialog offers it to press its default button.
    DefaultButton = 250,
};

// The typed key of a character.
constexpr TypedKey TypedChar(char c) { return static_cast<TypedKey>(static_cast<unsigned char>(c)); }
// The character or control code of a typed key.
constexpr uint32_t CodeOf(TypedKey key) { return static_cast<uint32_t>(key); }
