// SDL scancode -> Windows set-1 scan code and virtual key, as one table indexed by scancode.
#include "platform/Keys.h"

#include <SDL.h>

#include <array>

namespace platform {
namespace {

// One table row: an SDL scancode, its set-1 scan code with 0x100 marking extended keys, and a
// virtual key that is 0 where the key has none.
struct Entry {
    SDL_Scancode sdl;
    uint32_t scanCode;
    uint32_t virtualKey;
};

// Rows may share a scan code and virtual key, as the two backslash keys, both mute keys and both
// home keys do. Row order matters only for kReverse, where the first row with a scan code names
// it. Keys with virtual key 0 still translate to their scan code and still have a name.
constexpr Entry kEntries[] = {
    // Main block, row by row.
    {SDL_SCANCODE_ESCAPE, 0x01, vk::Escape},
    {SDL_SCANCODE_1, 0x02, vk::Digit0 + 1},
    {SDL_SCANCODE_2, 0x03, vk::Digit0 + 2},
    {SDL_SCANCODE_3, 0x04, vk::Digit0 + 3},
    {SDL_SCANCODE_4, 0x05, vk::Digit0 + 4},
    {SDL_SCANCODE_5, 0x06, vk::Digit0 + 5},
    {SDL_SCANCODE_6, 0x07, vk::Digit0 + 6},
    {SDL_SCANCODE_7, 0x08, vk::Digit0 + 7},
    {SDL_SCANCODE_8, 0x09, vk::Digit0 + 8},
    {SDL_SCANCODE_9, 0x0A, vk::Digit0 + 9},
    {SDL_SCANCODE_0, 0x0B, vk::Digit0},
    {SDL_SCANCODE_MINUS, 0x0C, vk::OemMinus},
    {SDL_SCANCODE_EQUALS, 0x0D, vk::OemPlus},
    {SDL_SCANCODE_BACKSPACE, 0x0E, vk::Back},
    {SDL_SCANCODE_TAB, 0x0F, vk::Tab},
    {SDL_SCANCODE_Q, 0x10, vk::LetterA + ('Q' - 'A')},
    {SDL_SCANCODE_W, 0x11, vk::LetterA + ('W' - 'A')},
    {SDL_SCANCODE_E, 0x12, vk::LetterA + ('E' - 'A')},
    {SDL_SCANCODE_R, 0x13, vk::LetterA + ('R' - 'A')},
    {SDL_SCANCODE_T, 0x14, vk::LetterA + ('T' - 'A')},
    {SDL_SCANCODE_Y, 0x15, vk::LetterA + ('Y' - 'A')},
    {SDL_SCANCODE_U, 0x16, vk::LetterA + ('U' - 'A')},
    {SDL_SCANCODE_I, 0x17, vk::LetterA + ('I' - 'A')},
    {SDL_SCANCODE_O, 0x18, vk::LetterA + ('O' - 'A')},
    {SDL_SCANCODE_P, 0x19, vk::LetterA + ('P' - 'A')},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, vk::OemOpenBracket},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, vk::OemCloseBracket},
    {SDL_SCANCODE_RETURN, 0x1C, vk::Return},
    {SDL_SCANCODE_LCTRL, 0x1D, vk::Control},
    {SDL_SCANCODE_A, 0x1E, vk::LetterA + ('A' - 'A')},
    {SDL_SCANCODE_S, 0x1F, vk::LetterA + ('S' - 'A')},
    {SDL_SCANCODE_D, 0x20, vk::LetterA + ('D' - 'A')},
    {SDL_SCANCODE_F, 0x21, vk::LetterA + ('F' - 'A')},
    {SDL_SCANCODE_G, 0x22, vk::LetterA + ('G' - 'A')},
    {SDL_SCANCODE_H, 0x23, vk::LetterA + ('H' - 'A')},
    {SDL_SCANCODE_J, 0x24, vk::LetterA + ('J' - 'A')},
    {SDL_SCANCODE_K, 0x25, vk::LetterA + ('K' - 'A')},
    {SDL_SCANCODE_L, 0x26, vk::LetterA + ('L' - 'A')},
    {SDL_SCANCODE_SEMICOLON, 0x27, vk::OemSemicolon},
    {SDL_SCANCODE_APOSTROPHE, 0x28, vk::OemQuote},
    {SDL_SCANCODE_GRAVE, 0x29, vk::OemTilde},
    {SDL_SCANCODE_LSHIFT, 0x2A, vk::Shift},
    {SDL_SCANCODE_BACKSLASH, 0x2B, vk::OemBackslash},
    // The ISO key left of Return sits where the US backslash does.
    {SDL_SCANCODE_NONUSHASH, 0x2B, vk::OemBackslash},
    {SDL_SCANCODE_Z, 0x2C, vk::LetterA + ('Z' - 'A')},
    {SDL_SCANCODE_X, 0x2D, vk::LetterA + ('X' - 'A')},
    {SDL_SCANCODE_C, 0x2E, vk::LetterA + ('C' - 'A')},
    {SDL_SCANCODE_V, 0x2F, vk::LetterA + ('V' - 'A')},
    {SDL_SCANCODE_B, 0x30, vk::LetterA + ('B' - 'A')},
    {SDL_SCANCODE_N, 0x31, vk::LetterA + ('N' - 'A')},
    {SDL_SCANCODE_M, 0x32, vk::LetterA + ('M' - 'A')},
    {SDL_SCANCODE_COMMA, 0x33, vk::OemComma},
    {SDL_SCANCODE_PERIOD, 0x34, vk::OemPeriod},
    {SDL_SCANCODE_SLASH, 0x35, vk::OemSlash},
    {SDL_SCANCODE_RSHIFT, 0x36, vk::Shift},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, vk::Multiply},
    {SDL_SCANCODE_LALT, 0x38, vk::Menu},
    {SDL_SCANCODE_SPACE, 0x39, vk::Space},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, vk::Capital},
    {SDL_SCANCODE_F1, 0x3B, vk::F1},
    {SDL_SCANCODE_F2, 0x3C, vk::F2},
    {SDL_SCANCODE_F3, 0x3D, vk::F3},
    {SDL_SCANCODE_F4, 0x3E, vk::F4},
    {SDL_SCANCODE_F5, 0x3F, vk::F5},
    {SDL_SCANCODE_F6, 0x40, vk::F6},
    {SDL_SCANCODE_F7, 0x41, vk::F7},
    {SDL_SCANCODE_F8, 0x42, vk::F8},
    {SDL_SCANCODE_F9, 0x43, vk::F9},
    {SDL_SCANCODE_F10, 0x44, vk::F10},
    // Pause arrives with the E1 prefix, which Windows reports as plain 0x45; Num Lock is the
    // extended 0x45.
    {SDL_SCANCODE_PAUSE, 0x45, vk::Pause},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x145, vk::NumLock},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, vk::Scroll},
    // Keypad (Num Lock on; see KeypadNavigation below).
    {SDL_SCANCODE_KP_7, 0x47, vk::Numpad0 + 7},
    {SDL_SCANCODE_KP_8, 0x48, vk::Numpad0 + 8},
    {SDL_SCANCODE_KP_9, 0x49, vk::Numpad0 + 9},
    {SDL_SCANCODE_KP_MINUS, 0x4A, vk::Subtract},
    {SDL_SCANCODE_KP_4, 0x4B, vk::Numpad0 + 4},
    {SDL_SCANCODE_KP_5, 0x4C, vk::Numpad0 + 5},
    {SDL_SCANCODE_KP_6, 0x4D, vk::Numpad0 + 6},
    {SDL_SCANCODE_KP_PLUS, 0x4E, vk::Add},
    {SDL_SCANCODE_KP_1, 0x4F, vk::Numpad0 + 1},
    {SDL_SCANCODE_KP_2, 0x50, vk::Numpad0 + 2},
    {SDL_SCANCODE_KP_3, 0x51, vk::Numpad0 + 3},
    {SDL_SCANCODE_KP_0, 0x52, vk::Numpad0},
    {SDL_SCANCODE_KP_PERIOD, 0x53, vk::Decimal},
    {SDL_SCANCODE_SYSREQ, 0x54, vk::Snapshot},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, vk::Oem102},
    {SDL_SCANCODE_F11, 0x57, vk::F11},
    {SDL_SCANCODE_F12, 0x58, vk::F12},
    {SDL_SCANCODE_KP_EQUALS, 0x59, 0},
    {SDL_SCANCODE_F13, 0x64, vk::F13 + 0},
    {SDL_SCANCODE_F14, 0x65, vk::F13 + 1},
    {SDL_SCANCODE_F15, 0x66, vk::F13 + 2},
    {SDL_SCANCODE_F16, 0x67, vk::F13 + 3},
    {SDL_SCANCODE_F17, 0x68, vk::F13 + 4},
    {SDL_SCANCODE_F18, 0x69, vk::F13 + 5},
    {SDL_SCANCODE_F19, 0x6A, vk::F13 + 6},
    {SDL_SCANCODE_F20, 0x6B, vk::F13 + 7},
    {SDL_SCANCODE_F21, 0x6C, vk::F13 + 8},
    {SDL_SCANCODE_F22, 0x6D, vk::F13 + 9},
    {SDL_SCANCODE_F23, 0x6E, vk::F13 + 10},
    {SDL_SCANCODE_F24, 0x76, vk::F24},
    // Japanese and Brazilian keys.
    {SDL_SCANCODE_INTERNATIONAL2, 0x70, 0},
    {SDL_SCANCODE_INTERNATIONAL1, 0x73, 0},
    {SDL_SCANCODE_INTERNATIONAL4, 0x79, vk::Convert},
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B, vk::NonConvert},
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D, 0},
    {SDL_SCANCODE_KP_COMMA, 0x7E, 0},
    // Extended keys (E0 prefix).
    {SDL_SCANCODE_AUDIOPREV, 0x110, vk::MediaPrevTrack},
    {SDL_SCANCODE_AUDIONEXT, 0x119, vk::MediaNextTrack},
    {SDL_SCANCODE_KP_ENTER, 0x11C, vk::Return},
    {SDL_SCANCODE_RCTRL, 0x11D, vk::Control},
    {SDL_SCANCODE_AUDIOMUTE, 0x120, vk::VolumeMute},
    {SDL_SCANCODE_MUTE, 0x120, vk::VolumeMute},
    {SDL_SCANCODE_CALCULATOR, 0x121, vk::LaunchApp2},
    {SDL_SCANCODE_AUDIOPLAY, 0x122, vk::MediaPlayPause},
    {SDL_SCANCODE_AUDIOSTOP, 0x124, vk::MediaStop},
    {SDL_SCANCODE_VOLUMEDOWN, 0x12E, vk::VolumeDown},
    {SDL_SCANCODE_VOLUMEUP, 0x130, vk::VolumeUp},
    {SDL_SCANCODE_AC_HOME, 0x132, vk::BrowserHome},
    {SDL_SCANCODE_WWW, 0x132, vk::BrowserHome},
    {SDL_SCANCODE_KP_DIVIDE, 0x135, vk::Divide},
    {SDL_SCANCODE_PRINTSCREEN, 0x137, vk::Snapshot},
    {SDL_SCANCODE_RALT, 0x138, vk::Menu},
    {SDL_SCANCODE_HOME, 0x147, vk::Home},
    {SDL_SCANCODE_UP, 0x148, vk::Up},
    {SDL_SCANCODE_PAGEUP, 0x149, vk::Prior},
    {SDL_SCANCODE_LEFT, 0x14B, vk::Left},
    {SDL_SCANCODE_RIGHT, 0x14D, vk::Right},
    {SDL_SCANCODE_END, 0x14F, vk::End},
    {SDL_SCANCODE_DOWN, 0x150, vk::Down},
    {SDL_SCANCODE_PAGEDOWN, 0x151, vk::Next},
    {SDL_SCANCODE_INSERT, 0x152, vk::Insert},
    {SDL_SCANCODE_DELETE, 0x153, vk::Delete},
    {SDL_SCANCODE_LGUI, 0x15B, vk::LWin},
    {SDL_SCANCODE_RGUI, 0x15C, vk::RWin},
    {SDL_SCANCODE_APPLICATION, 0x15D, vk::Apps},
    {SDL_SCANCODE_POWER, 0x15E, 0},
    {SDL_SCANCODE_SLEEP, 0x15F, vk::Sleep},
    {SDL_SCANCODE_AC_SEARCH, 0x165, vk::BrowserSearch},
    {SDL_SCANCODE_AC_BOOKMARKS, 0x166, vk::BrowserFavorites},
    {SDL_SCANCODE_AC_REFRESH, 0x167, vk::BrowserRefresh},
    {SDL_SCANCODE_AC_STOP, 0x168, vk::BrowserStop},
    {SDL_SCANCODE_AC_FORWARD, 0x169, vk::BrowserForward},
    {SDL_SCANCODE_AC_BACK, 0x16A, vk::BrowserBack},
    {SDL_SCANCODE_COMPUTER, 0x16B, vk::LaunchApp1},
    {SDL_SCANCODE_MAIL, 0x16C, vk::LaunchMail},
    {SDL_SCANCODE_MEDIASELECT, 0x16D, vk::LaunchMediaSelect},
};

// Built at compile time as an array indexed by SDL scancode, so a translation is one lookup.
// Scancodes with no row keep {0, 0}. For example, SDL_SCANCODE_Q's slot holds 0x10 and vk::LetterA
// + 16, that is 0x51.
constexpr auto kTable = [] {
    std::array<KeyCodes, SDL_NUM_SCANCODES> table{};
    for (const Entry& entry : kEntries) {
        table[entry.sdl] = KeyCodes{entry.scanCode, entry.virtualKey};
    }
    return table;
}();

// The keypad's second meaning with Num Lock off, by scan code 0x47..0x53.
constexpr uint32_t KeypadNavigation(uint32_t scanCode) {
    // Only the keypad digit and point keys map here. 0x4A (minus), 0x4E (plus) and every code
    // outside 0x47..0x53, such as the extended keypad Enter 0x11C, fall to 0, so TranslateScancode
    // keeps their own virtual key.
    switch (scanCode) {
        case 0x47: return vk::Home;
        case 0x48: return vk::Up;
        case 0x49: return vk::Prior;
        case 0x4B: return vk::Left;
        // Keypad 5 has no navigation key of its own and gives vk::Clear.
        case 0x4C: return vk::Clear;
        case 0x4D: return vk::Right;
        case 0x4F: return vk::End;
        case 0x50: return vk::Down;
        case 0x51: return vk::Next;
        case 0x52: return vk::Insert;
        case 0x53: return vk::Delete;
        default: return 0;
    }
}

// Scan code -> the first SDL scancode the table gives it.
constexpr auto kReverse = [] {
    // The 512 entries cover every scan code, with extended ones reaching 0x1FF, and 0 means no
    // key. Only the first row for a scan code is stored, so 0x2B gives SDL_SCANCODE_BACKSLASH
    // rather than NONUSHASH, and 0x120 gives AUDIOMUTE rather than MUTE.
    std::array<uint16_t, 512> reverse{};
    for (const Entry& entry : kEntries) {
        if (reverse[entry.scanCode] == 0) {
            reverse[entry.scanCode] = static_cast<uint16_t>(entry.sdl);
        }
    }
    return reverse;
}();

}  // namespace

// Reverses the translation for display: the scan code goes to the first SDL scancode that gives
// it, then to SDL's own name for that key. For example, 0x01 gives SDL's name for
// SDL_SCANCODE_ESCAPE.
std::string KeyName(uint32_t scanCode) {
    // Codes of 512 or more, and codes that no row gives such as 0x55, return empty before anything
    // is indexed or named.
    if (scanCode >= kReverse.size() || kReverse[scanCode] == 0) {
        return {};
    }
    // A null name from SDL is turned into an empty string.
    const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(kReverse[scanCode]));
    return name != nullptr ? name : "";
}

// A value of 1, in 0.25 s steps from 0.25 s, is a 0.5 s delay before repeating starts.
int KeyboardDelaySetting() { return 1; }

// 31 is the fastest value in the 0..31 range.
int KeyboardSpeedSetting() { return 31; }

// Scancodes outside 0..SDL_NUM_SCANCODES-1, negative ones included, give {0, 0} before the table
// is indexed.
KeyCodes TranslateScancode(int sdlScancode, bool numLock) {
    if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES) {
        return {};
    }
    // Copied by value, so the change below never touches kTable.
    KeyCodes codes = kTable[static_cast<size_t>(sdlScancode)];
    // With Num Lock off only the virtual key changes. SDL_SCANCODE_KP_8 looks up {0x48,
    // vk::Numpad0 + 8 = 0x68}, KeypadNavigation(0x48) gives vk::Up (0x26), and the result is
    // {0x48, 0x26}.
    if (!numLock) {
        // The switch is on the translated scan code, so only rows in 0x47..0x53 can change. An
        // unknown key, with scan code 0, stays {0, 0}, and keys with no navigation meaning come
        // back unchanged.
        if (const uint32_t navigation = KeypadNavigation(codes.scanCode); navigation != 0) {
            codes.virtualKey = navigation;
        }
    }
    return codes;
}

}  // namespace platform
