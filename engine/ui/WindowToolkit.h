// The toolkit-wide state every window shares: the default font, theme and bevel width, the window
// textures and the lists they come from, the bevel shades, the keyboard-navigation flag, the
// user-interface sounds and the millisecond clock of the toolkit.
#pragma once

#include <cstdint>

#include "engine/graphics/Color.h"

class CFont;
class CFrame;
class CResourceList;
class CSkinTheme;

// The font's height value and the toolkit's layout unit, height / 5 (0 without a font).
int FontHeightOf(const CFont* font);
int LayoutUnitOf(const CFont* font);

// The font of windows created from now on (the root window's font, the application's set-up).
void SetDefaultWindowFont(CFont* font);
CFont* GetDefaultWindowFont();

// The theme of windows created without a parent theme: the classic theme until the game sets its
// own skin.
void SetDefaultTheme(CSkinTheme* theme);
CSkinTheme* GetDefaultTheme();

// The bevel width of windows created from now on; -1 until the first window sets it.
int GetDefaultBevelWidth();
void SetDefaultBevelWidth(int pixels);

// The "Frames" list (list boxes) and the "User Interface Textures" list (the window textures).
void SetWindowTextureList(CResourceList* frameList, CResourceList* textureList);
CResourceList* GetWindowFrameList();
CResourceList* GetWindowTextureList();

enum class WindowTexture { kWindow, kTitleTile, kInactiveWindow, kInactiveTitleTile };
// Looked up once, by the first window; null when the list or the entry is missing.
CFrame* GetWindowTexture(WindowTexture which);

// The bevel shades: white at alpha 24 and 48, black at alpha 128 and 160, and on 8-bit displays
// lightness remap tables for the grey levels 40, 80, 200 and 245.
struct BevelShades {
    CColor white24;
    CColor white48;
    CColor black128;
    CColor black160;
    const uint8_t* remap40 = nullptr;
    const uint8_t* remap80 = nullptr;
    const uint8_t* remap200 = nullptr;
    const uint8_t* remap245 = nullptr;
};
const BevelShades& GetBevelShades();

// Set by Tab navigation, cleared by every mouse press the root dispatches; focus rectangles show
// only while it is set.
void SetKeyboardNavigation(bool on);
bool IsKeyboardNavigation();

// The first window loads the sounds, looks up the textures and builds the shades.
bool IsFirstWindowCreated();
void PrepareToolkitOnFirstWindow();

// Plays a user-interface sound by its name below "Sounds".
void PlayWindowSound(const char* name);
// The sounds played so far, for tests: how many, and the name of the last.
uint32_t GetWindowSoundCount();
const char* GetLastWindowSound();

// The toolkit's millisecond clock: the 24-bit tick. Times compare by their difference on it.
uint32_t GetToolkitTime();
// Whether now lies after then on the 24-bit tick (the difference taken modulo 2^24, the upper
// half counting as before).
bool IsToolkitTimeAfter(uint32_t now, uint32_t then);

// Restores the state a fresh program starts with (tests).
void ResetWindowToolkit();
