/*
 * Checks that TranslateScancode turns SDL scancodes into set-one scan codes and virtual keys, and
 * that KeyName turns those scan codes back into names. A table of single keys, arithmetic runs
 * over letters, digits and function keys, and a sweep over every SDL scancode each test the same
 * translation from a different side. The sweep also fixes the rules for unmapped and out-of-range
 * input: both codes are zero. Keypad keys are tested a second time with the num-lock argument
 * false, where only the virtual key changes.
 */
#include "platform/Keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

namespace vk = platform::vk;
using platform::TranslateScancode;

// Right-hand and keypad twins share the low byte with their main keys and add 0x100 to it: LCTRL
// gives 0x1D and RCTRL 0x11D, Return 0x1C and KP_ENTER 0x11C. Both twins give the same virtual
// key. Letters and digits are written as char or hex literals beside vk constants, so virtual keys
// for them must equal their uppercase ASCII codes.
TEST(KeysTest, TranslatesToSetOneScanCodesAndVirtualKeys) {
    struct Case {
        SDL_Scancode sdl;
        uint32_t scanCode;
        uint32_t virtualKey;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01, vk::Escape},
        {SDL_SCANCODE_1, 0x02, 0x31},
        {SDL_SCANCODE_0, 0x0B, vk::Digit0},
        {SDL_SCANCODE_TAB, 0x0F, vk::Tab},
        {SDL_SCANCODE_Q, 0x10, 'Q'},
        {SDL_SCANCODE_A, 0x1E, vk::LetterA},
        {SDL_SCANCODE_Z, 0x2C, 'Z'},
        {SDL_SCANCODE_M, 0x32, 'M'},
        {SDL_SCANCODE_RETURN, 0x1C, vk::Return},
        {SDL_SCANCODE_KP_ENTER, 0x11C, vk::Return},
        {SDL_SCANCODE_LCTRL, 0x1D, vk::Control},
        {SDL_SCANCODE_RCTRL, 0x11D, vk::Control},
        {SDL_SCANCODE_LSHIFT, 0x2A, vk::Shift},
        {SDL_SCANCODE_RSHIFT, 0x36, vk::Shift},
        {SDL_SCANCODE_LALT, 0x38, vk::Menu},
        {SDL_SCANCODE_RALT, 0x138, vk::Menu},
        {SDL_SCANCODE_SPACE, 0x39, vk::Space},
        {SDL_SCANCODE_CAPSLOCK, 0x3A, vk::Capital},
        {SDL_SCANCODE_F1, 0x3B, vk::F1},
        {SDL_SCANCODE_F10, 0x44, vk::F10},
        {SDL_SCANCODE_F11, 0x57, vk::F11},
        {SDL_SCANCODE_F12, 0x58, vk::F12},
        {SDL_SCANCODE_NUMLOCKCLEAR, 0x145, vk::NumLock},
        {SDL_SCANCODE_PAUSE, 0x45, vk::Pause},
        {SDL_SCANCODE_SCROLLLOCK, 0x46, vk::Scroll},
        {SDL_SCANCODE_PRINTSCREEN, 0x137, vk::Snapshot},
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
        {SDL_SCANCODE_KP_DIVIDE, 0x135, vk::Divide},
        {SDL_SCANCODE_KP_MULTIPLY, 0x37, vk::Multiply},
        {SDL_SCANCODE_KP_MINUS, 0x4A, vk::Subtract},
        {SDL_SCANCODE_KP_PLUS, 0x4E, vk::Add},
        {SDL_SCANCODE_KP_7, 0x47, vk::Numpad0 + 7},
        {SDL_SCANCODE_KP_0, 0x52, vk::Numpad0},
        {SDL_SCANCODE_KP_PERIOD, 0x53, vk::Decimal},
        {SDL_SCANCODE_MINUS, 0x0C, vk::OemMinus},
        {SDL_SCANCODE_EQUALS, 0x0D, vk::OemPlus},
        {SDL_SCANCODE_LEFTBRACKET, 0x1A, vk::OemOpenBracket},
        {SDL_SCANCODE_RIGHTBRACKET, 0x1B, vk::OemCloseBracket},
        {SDL_SCANCODE_SEMICOLON, 0x27, vk::OemSemicolon},
        {SDL_SCANCODE_APOSTROPHE, 0x28, vk::OemQuote},
        {SDL_SCANCODE_GRAVE, 0x29, vk::OemTilde},
        {SDL_SCANCODE_BACKSLASH, 0x2B, vk::OemBackslash},
        {SDL_SCANCODE_COMMA, 0x33, vk::OemComma},
        {SDL_SCANCODE_PERIOD, 0x34, vk::OemPeriod},
        {SDL_SCANCODE_SLASH, 0x35, vk::OemSlash},
        {SDL_SCANCODE_NONUSBACKSLASH, 0x56, vk::Oem102},
        {SDL_SCANCODE_BACKSPACE, 0x0E, vk::Back},
    };
    for (const Case& c : cases) {
        const platform::KeyCodes codes = TranslateScancode(c.sdl);
        // The scancode's name tells which table row failed.
        EXPECT_EQ(codes.scanCode, c.scanCode) << SDL_GetScancodeName(c.sdl);
        EXPECT_EQ(codes.virtualKey, c.virtualKey) << SDL_GetScancodeName(c.sdl);
    }
}

TEST(KeysTest, LettersAndDigitsFollowTheirVirtualKeyRuns) {
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(TranslateScancode(SDL_SCANCODE_A + i).virtualKey, vk::LetterA + static_cast<uint32_t>(i));
    }
    // SDL orders 1 to 9 before 0 for both the number row and the keypad, so only 1 to 9 run on
    // from their first key. Their zero keys are checked in the table above.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(TranslateScancode(SDL_SCANCODE_1 + i).virtualKey, vk::Digit0 + 1 + static_cast<uint32_t>(i));
        EXPECT_EQ(TranslateScancode(SDL_SCANCODE_KP_1 + i).virtualKey, vk::Numpad0 + 1 + static_cast<uint32_t>(i));
    }
    // Only F1 to F10 are checked, because F11 and F12 break the scan-code run: they give 0x57 and
    // 0x58, not 0x45 and 0x46.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(TranslateScancode(SDL_SCANCODE_F1 + i).virtualKey, vk::F1 + static_cast<uint32_t>(i));
        EXPECT_EQ(TranslateScancode(SDL_SCANCODE_F1 + i).scanCode, 0x3Bu + static_cast<uint32_t>(i));
    }
}

// With num lock off, keypad keys give the navigation key printed on them, and KP_5 gives Clear.
// KP_PLUS and the plain arrow key keep the same virtual key either way.
TEST(KeysTest, KeypadGivesNavigationKeysWithNumLockOff) {
    struct Case {
        SDL_Scancode sdl;
        uint32_t virtualKey;
    };
    const Case cases[] = {
        {SDL_SCANCODE_KP_7, vk::Home},   {SDL_SCANCODE_KP_8, vk::Up},          {SDL_SCANCODE_KP_9, vk::Prior},
        {SDL_SCANCODE_KP_4, vk::Left},   {SDL_SCANCODE_KP_5, vk::Clear},       {SDL_SCANCODE_KP_6, vk::Right},
        {SDL_SCANCODE_KP_1, vk::End},    {SDL_SCANCODE_KP_2, vk::Down},        {SDL_SCANCODE_KP_3, vk::Next},
        {SDL_SCANCODE_KP_0, vk::Insert}, {SDL_SCANCODE_KP_PERIOD, vk::Delete}, {SDL_SCANCODE_KP_PLUS, vk::Add},
        {SDL_SCANCODE_UP, vk::Up},
    };
    for (const Case& c : cases) {
        const platform::KeyCodes on = TranslateScancode(c.sdl, true);
        const platform::KeyCodes off = TranslateScancode(c.sdl, false);
        EXPECT_EQ(off.virtualKey, c.virtualKey) << SDL_GetScancodeName(c.sdl);
        // Num lock changes only the virtual key. The scan code stays that of the physical key.
        EXPECT_EQ(off.scanCode, on.scanCode) << SDL_GetScancodeName(c.sdl);
    }
}

// The pairs must be listed with the lower SDL value first. The map keeps the first scancode that
// gave a code, so a clash is looked up as the pair (earlier, later).
TEST(KeysTest, ScanCodesAreInRangeAndDistinct) {
    // Keys that really are one physical position (or one key under two SDL names).
    const std::set<std::pair<int, int>> shared = {
        {SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_NONUSHASH},
        {SDL_SCANCODE_MUTE, SDL_SCANCODE_AUDIOMUTE},
        {SDL_SCANCODE_WWW, SDL_SCANCODE_AC_HOME},
    };
    std::map<uint32_t, int> seen;
    int known = 0;
    for (int sdl = 0; sdl < SDL_NUM_SCANCODES; ++sdl) {
        const platform::KeyCodes codes = TranslateScancode(sdl);
        // A zero scan code means the key is unmapped, and then its virtual key must also be zero.
        if (codes.scanCode == 0) {
            EXPECT_EQ(codes.virtualKey, 0u) << sdl;
            continue;
        }
        ++known;
        // Every scan code must fall below 512.
        EXPECT_LT(codes.scanCode, 512u) << sdl;
        const auto [it, inserted] = seen.emplace(codes.scanCode, sdl);
        if (!inserted) {
            EXPECT_TRUE(shared.count({it->second, sdl}) == 1)
                << SDL_GetScancodeName(static_cast<SDL_Scancode>(it->second)) << " and "
                << SDL_GetScancodeName(static_cast<SDL_Scancode>(sdl)) << " share 0x" << std::hex << codes.scanCode;
        }
    }
    // More than 104 SDL scancodes must map to a key.
    EXPECT_GT(known, 104);
    EXPECT_EQ(TranslateScancode(SDL_SCANCODE_UNKNOWN).scanCode, 0u);
    // Values outside SDL's range, on either side, give zero codes rather than indexing past a
    // table.
    EXPECT_EQ(TranslateScancode(-1).scanCode, 0u);
    EXPECT_EQ(TranslateScancode(SDL_NUM_SCANCODES).virtualKey, 0u);
}

}  // namespace

namespace {

TEST(KeysTest, NamesAreTheReverseOfTheTranslation) {
    EXPECT_EQ(platform::KeyName(0x01), "Escape");
    EXPECT_EQ(platform::KeyName(0x1D), "Left Ctrl");
    EXPECT_EQ(platform::KeyName(0x11D), "Right Ctrl");
    EXPECT_EQ(platform::KeyName(0x153), "Delete");
    // A code that two keys share takes the name of the first one in SDL's order.
    EXPECT_EQ(platform::KeyName(0x2B), "\\");  // the US key wins over the ISO key sharing its code
    EXPECT_EQ(platform::KeyName(0), "");
    // 0x7F and 512 stand for codes that no key gives. Like zero, they give an empty name.
    EXPECT_EQ(platform::KeyName(0x7F), "");
    EXPECT_EQ(platform::KeyName(512), "");
    // Every code the translation gives has a name where SDL names the key (it leaves the ISO and
    // Japanese keys unnamed).
    for (int sdl = 0; sdl < SDL_NUM_SCANCODES; ++sdl) {
        const uint32_t code = platform::TranslateScancode(sdl).scanCode;
        // Keys that SDL leaves unnamed have an empty first character, and they are skipped.
        if (code != 0 && *SDL_GetScancodeName(static_cast<SDL_Scancode>(sdl)) != '\0') {
            EXPECT_FALSE(platform::KeyName(code).empty()) << sdl;
        }
    }
}

}  // namespace
