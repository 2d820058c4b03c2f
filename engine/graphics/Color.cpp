// CColor setters and the palette-index look-up.
#include "engine/graphics/Color.h"

#include "engine/blit/PaletteBlendTables.h"
#include "engine/graphics/Palette.h"
#include "engine/graphics/ScreenFrame.h"

// Keeps a CColor's byte channels, its blue-green-red and 5-6-5 copies and its cached palette index
// in step. Every setter goes through SetComponents, then sets the flag bits that say whether the
// index is current and whether GetPaletteIndex searches the 15-bit inverse table or an RGB
// palette. A newly constructed colour is approximate and has no valid index.
CColor::CColor(int r, int g, int b, int a) {
    SetComponents(r, g, b, a);
    flags = kApproximate;
}

// Channels keep only their low 8 bits. Flags and the cached index are left for the caller to set.
void CColor::SetComponents(int r, int g, int b, int a) {
    red = static_cast<uint8_t>(r);
    green = static_cast<uint8_t>(g);
    blue = static_cast<uint8_t>(b);
    alpha = static_cast<uint8_t>(a);
    rgb24[0] = blue;
    rgb24[1] = green;
    rgb24[2] = red;
    pixel565 = static_cast<uint16_t>(RgbTo565(red, green, blue));
}

void CColor::Set(int r, int g, int b, int a) {
    SetComponents(r, g, b, a);
    flags = (flags | kApproximate) & ~kIndexValid;
}

void CColor::SetExact(int r, int g, int b, int a) {
    SetComponents(r, g, b, a);
    flags &= ~(kApproximate | kIndexValid);
}

// An index of 300 becomes 44. Flag bits other than the two set here are kept.
void CColor::SetFromIndex(int index) {
    const int i = index & 0xFF;
    int r = 0, g = 0, b = 0;
    GetGamePalette().GetEntry(i, &r, &g, &b);
    SetComponents(r, g, b, 255);
    paletteIndex = static_cast<uint8_t>(i);
    flags |= kIndexValid | kApproximate;
}

// Each field is shifted to the top of its byte with zero low bits, so 0xFFFF gives 248, 252, 248.
void CColor::SetFrom16Bit(uint16_t pixel) {
    SetComponents((pixel >> 8) & 0xF8, (pixel >> 3) & 0xFC, (pixel & 0x1F) << 3, 255);
    flags = (flags | kApproximate) & ~kIndexValid;
}

// Flags are left alone, so the index counts as valid only if it already did.
void CColor::SetIndexZero() {
    blue = green = red = 0;
    alpha = 255;
    rgb24[0] = rgb24[1] = rgb24[2] = 0;
    pixel565 = 0;
    paletteIndex = 0;
}

void CColor::SetIndexZeroValid() {
    SetIndexZero();
    flags = kIndexValid;
}

void CColor::SetBlack() {
    SetComponents(0, 0, 0, 255);
    paletteIndex = 1;
    flags = kIndexValid;
}

// When no table or palette holds data, the index stays 0 and is still marked valid. GetIndex then
// does not search again until a setter clears the flag.
uint8_t CColor::GetPaletteIndex() {
    int index = 0;
    if ((flags & kApproximate) != 0) {
        CPalette& inverse = InvColorTable15;
        if (inverse.GetKind() == kPaletteInverse15 && inverse.HasData()) {
            index = inverse.FindNearestColor(red, green, blue, 0, 256);
        }
    } else {
        // Without a game palette the screen's own palette is what an 8-bit screen shows.
        auto holdsColours = [](const CPalette* palette) {
            return palette != nullptr && palette->GetKind() == kPaletteRgb && palette->HasData();
        };
        CPalette* palette = &GetGamePalette();
        if (!holdsColours(palette)) {
            CScreenFrame* screen = GetMainScreen();
            palette = screen != nullptr ? screen->GetPalette() : nullptr;
        }
        if (holdsColours(palette)) {
            index = palette->FindNearestColor(red, green, blue, 1, 256);
        }
    }
    paletteIndex = static_cast<uint8_t>(index);
    flags |= kIndexValid;
    return paletteIndex;
}
