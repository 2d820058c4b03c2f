// Toolkit-wide state.
#include "engine/ui/WindowToolkit.h"

#include <array>
#include <string>

#include "engine/blit/PaletteBlendTables.h"
#include "engine/core/SystemHelpers.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/Palette.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/object/ResourceList.h"
#include "engine/sound/SoundList.h"
#include "engine/ui/SkinTheme.h"

namespace {

// One instance holds every value the functions below share. ResetWindowToolkit puts most fields
// back to these initial values, but it leaves the shades and remap palettes for GetBevelShades to
// rebuild.
struct ToolkitState {
    CFont* defaultFont = nullptr;
    CSkinTheme* defaultTheme = nullptr;
    int defaultBevel = -1;
    CResourceList* frameList = nullptr;
    CResourceList* textureList = nullptr;
    // Indexed by WindowTexture, and all null until PrepareToolkitOnFirstWindow fills them.
    std::array<CFrame*, 4> textures{};
    BevelShades shades;
    bool shadesBuilt = false;
    std::array<CPalette, 4> remaps;
    bool keyboardNavigation = false;
    bool firstWindowCreated = false;
    uint32_t soundCount = 0;
    std::string lastSound;
};

ToolkitState& State() {
    static ToolkitState state;
    return state;
}

CFrame* LookUpTexture(const char* name) {
    CResourceList* list = State().textureList;
    if (list == nullptr) {
        return nullptr;
    }
    // A negative index means the name is not in the list. An entry that is not a CFrame also
    // yields null through dynamic_cast.
    const int index = list->Find(name, -1);
    if (index < 0) {
        return nullptr;
    }
    return dynamic_cast<CFrame*>(list->GetByIndex(index));
}

void BuildBevelShades() {
    ToolkitState& state = State();
    // The flag is set before the screen check, so the four colours count as built even when that
    // check returns early.
    state.shadesBuilt = true;
    state.shades.white24 = CColor(255, 255, 255, 24);
    state.shades.white48 = CColor(255, 255, 255, 48);
    state.shades.black128 = CColor(0, 0, 0, 128);
    state.shades.black160 = CColor(0, 0, 0, 160);
    // The remap tables are built only when a main screen exists and is 8 bits deep; otherwise the
    // remap pointers are not touched.
    if (GetMainScreen() == nullptr || GetMainScreen()->GetBitsPerPixel() != 8) {
        return;
    }
    constexpr int kLevels[4] = {40, 80, 200, 245};
    // remaps[i] pairs with kLevels[i], so remap40 comes from level 40, remap245 from level 245.
    for (int i = 0; i < 4; ++i) {
        state.remaps[i].BuildLightnessRemap(&GetGamePalette(), kLevels[i], 1, 255, 1, 255, nullptr);
    }
    state.shades.remap40 = state.remaps[0].GetData();
    state.shades.remap80 = state.remaps[1].GetData();
    state.shades.remap200 = state.remaps[2].GetData();
    state.shades.remap245 = state.remaps[3].GetData();
}

}  // namespace

int FontHeightOf(const CFont* font) { return font != nullptr ? static_cast<int>(font->GetStoredLineHeight()) : 0; }

// Integer division truncates: a stored height of 23 gives a layout unit of 4, and a height below 5
// gives 0.
int LayoutUnitOf(const CFont* font) { return font != nullptr ? static_cast<int>(font->GetStoredLineHeight() / 5u) : 0; }

void SetDefaultWindowFont(CFont* font) { State().defaultFont = font; }
CFont* GetDefaultWindowFont() { return State().defaultFont; }

void SetDefaultTheme(CSkinTheme* theme) { State().defaultTheme = theme; }

// Falls back lazily to the shared classic theme, which then stays the default until
// SetDefaultTheme or ResetWindowToolkit changes it.
CSkinTheme* GetDefaultTheme() {
    if (State().defaultTheme == nullptr) {
        State().defaultTheme = GetDefaultWindowTheme();
    }
    return State().defaultTheme;
}

int GetDefaultBevelWidth() { return State().defaultBevel; }
void SetDefaultBevelWidth(int pixels) { State().defaultBevel = pixels; }

void SetWindowTextureList(CResourceList* frameList, CResourceList* textureList) {
    State().frameList = frameList;
    State().textureList = textureList;
}

CResourceList* GetWindowFrameList() { return State().frameList; }

CResourceList* GetWindowTextureList() { return State().textureList; }

CFrame* GetWindowTexture(WindowTexture which) { return State().textures[static_cast<size_t>(which)]; }

const BevelShades& GetBevelShades() {
    // ResetWindowToolkit clears this flag, so the next request builds the shades again.
    if (!State().shadesBuilt) {
        BuildBevelShades();
    }
    return State().shades;
}

void SetKeyboardNavigation(bool on) { State().keyboardNavigation = on; }
bool IsKeyboardNavigation() { return State().keyboardNavigation; }

bool IsFirstWindowCreated() { return State().firstWindowCreated; }

void PrepareToolkitOnFirstWindow() {
    ToolkitState& state = State();
    // Runs once; later calls return at once until ResetWindowToolkit clears the flag.
    if (state.firstWindowCreated) {
        return;
    }
    state.firstWindowCreated = true;
    for (const char* name : {"UI/Button Action.wav", "UI/Button Switch.wav", "Player Error.wav"}) {
        CSoundList::LoadSound(name);
    }
    CFrame* window = LookUpTexture("Window Texture");
    CFrame* title = LookUpTexture("Window Title Tile");
    CFrame* inactiveWindow = LookUpTexture("Inactive Window Texture");
    CFrame* inactiveTitle = LookUpTexture("Inactive Window Title Tile");
    // The order follows WindowTexture. A missing inactive texture falls back to the matching
    // active one, while a missing active one stays null.
    state.textures = {window, title, inactiveWindow != nullptr ? inactiveWindow : window,
                      inactiveTitle != nullptr ? inactiveTitle : title};
    // Called even if GetBevelShades already built the shades, so the 8-bit screen check is made
    // again at this point.
    BuildBevelShades();
}

void PlayWindowSound(const char* name) {
    // Counted and recorded before playing, even for a null name, which is stored as an empty
    // string. The result of PlaySound is ignored.
    ++State().soundCount;
    State().lastSound = name != nullptr ? name : "";
    (void)CSoundList::PlaySound(name);
}

uint32_t GetWindowSoundCount() { return State().soundCount; }
const char* GetLastWindowSound() { return State().lastSound.c_str(); }

uint32_t GetToolkitTime() { return GetTickCount24(); }

bool IsToolkitTimeAfter(uint32_t now, uint32_t then) {
    // The mask keeps the difference modulo 2^24, so wrap-around works. Now 5 and then 0xFFFFF0
    // differ by 21 and count as after. Now 0 and then 5 give 0xFFFFFB, in the upper half, and
    // count as before. Equal times are not after.
    const uint32_t difference = (now - then) & 0xFFFFFFu;
    return difference != 0 && difference < 0x800000u;
}

void ResetWindowToolkit() {
    ToolkitState& state = State();
    state.defaultFont = nullptr;
    state.defaultTheme = nullptr;
    state.defaultBevel = -1;
    state.frameList = nullptr;
    state.textureList = nullptr;
    state.textures = {};
    state.keyboardNavigation = false;
    state.firstWindowCreated = false;
    state.shadesBuilt = false;
    state.soundCount = 0;
    state.lastSound.clear();
}
