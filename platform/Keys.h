// Key codes as the engine sees them: Windows set-1 scan codes (extended keys carry 0x100) and
// the engine's virtual-key numbers, with the translation from SDL's scancodes.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

namespace vk {
constexpr uint32_t Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11, Menu = 0x12, Pause = 0x13,
                   Capital = 0x14, Escape = 0x1B, Space = 0x20, Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24,
                   Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28, Snapshot = 0x2C, Insert = 0x2D, Delete = 0x2E,
                   Digit0 = 0x30, LetterA = 0x41, LWin = 0x5B, RWin = 0x5C, Apps = 0x5D, Numpad0 = 0x60,
                   Multiply = 0x6A, Add = 0x6B, Subtract = 0x6D, Decimal = 0x6E, Divide = 0x6F, F1 = 0x70, F2 = 0x71,
                   F3 = 0x72, F4 = 0x73, F5 = 0x74, F6 = 0x75, F7 = 0x76, F8 = 0x77, F9 = 0x78, F10 = 0x79, F11 = 0x7A,
                   F12 = 0x7B, NumLock = 0x90, Scroll = 0x91, OemSemicolon = 0xBA, OemPlus = 0xBB, OemComma = 0xBC,
                   OemMinus = 0xBD, OemPeriod = 0xBE, OemSlash = 0xBF, OemTilde = 0xC0, OemOpenBracket = 0xDB,
                   OemBackslash = 0xDC, OemCloseBracket = 0xDD, OemQuote = 0xDE;
// Keys the engine does not name but still receives.
constexpr uint32_t Clear = 0x0C, Sleep = 0x5F, F13 = 0x7C, F24 = 0x87, VolumeMute = 0xAD, VolumeDown = 0xAE,
                   VolumeUp = 0xAF, MediaNextTrack = 0xB0, MediaPrevTrack = 0xB1, MediaStop = 0xB2,
                   MediaPlayPause = 0xB3, Oem102 = 0xE2, Convert = 0x1C, NonConvert = 0x1D, BrowserBack = 0xA6,
                   BrowserForward = 0xA7, BrowserRefresh = 0xA8, BrowserStop = 0xA9, BrowserSearch = 0xAA,
                   BrowserFavorites = 0xAB, BrowserHome = 0xAC, LaunchMail = 0xB4, LaunchMediaSelect = 0xB5,
                   LaunchApp1 = 0xB6, LaunchApp2 = 0xB7;
}  // namespace vk

struct KeyCodes {
    uint32_t scanCode = 0;    // 0..511, extended keys with 0x100
    uint32_t virtualKey = 0;  // 0 when the key has none
};

// Translation of an SDL scancode (SDL_Scancode value); both 0 for keys we do not know.
// With Num Lock off the keypad's digit and point keys give the navigation keys' virtual keys
// (Home, Up, ..., Clear for 5) while keeping their own scan codes.
KeyCodes TranslateScancode(int sdlScancode, bool numLock = true);

// The display name of a scan code (the reverse of the translation, then SDL's name of that key);
// empty for a code no key gives.
std::string KeyName(uint32_t scanCode);

// The keyboard's auto-repeat settings in the Windows ranges: delay 0..3 (0.25 s steps from 0.25 s)
// and speed 0..31. Linux keeps them per desktop, out of reach, so these are Windows' defaults.
int KeyboardDelaySetting();
int KeyboardSpeedSetting();

}  // namespace platform
