// CColor: the colour argument of every drawing call, with its 24-bit, 5-6-5 and palette-index forms.
#pragma once

#include <cstdint>

class CColor {
public:
    // Flag bits.
    static constexpr uint32_t kIndexValid = 1;   // the cached palette index is current
    static constexpr uint32_t kApproximate = 2;  // the index comes from the 15-bit inverse table

    CColor() = default;
    CColor(int red, int green, int blue, int alpha);

    // Set keeps the colour approximate, SetExact asks for an exact search; both drop the cached index.
    void Set(int red, int green, int blue, int alpha);
    void SetExact(int red, int green, int blue, int alpha);
    // Entry i of the game palette, opaque, with its index already known.
    void SetFromIndex(int index);
    void SetFrom16Bit(uint16_t pixel);
    void SetIndexZero();
    void SetIndexZeroValid();
    // Black that 8-bit targets draw with index 1, index 0 being transparent.
    void SetBlack();

    // Looks the index up (in the game palette's tables) and caches it.
    uint8_t GetPaletteIndex();
    // What drawing code uses: the cached index when valid, else the looked-up one.
    uint8_t GetIndex() { return (flags & kIndexValid) != 0 ? paletteIndex : GetPaletteIndex(); }

    int GetRed() const { return red; }
    int GetGreen() const { return green; }
    int GetBlue() const { return blue; }
    int GetAlpha() const { return alpha; }
    uint16_t Get565() const { return pixel565; }
    // Blue, green, red: a 24-bit pixel.
    const uint8_t* GetBytes24() const { return rgb24; }
    // Blue, green, red, alpha: a 32-bit pixel.
    const uint8_t* GetBytes32() const { return &blue; }
    uint8_t GetCachedIndex() const { return paletteIndex; }
    uint32_t GetFlags() const { return flags; }
    bool IsApproximate() const { return (flags & kApproximate) != 0; }

    // Same colour components (the cached forms follow from them).
    bool operator==(const CColor& other) const {
        return red == other.red && green == other.green && blue == other.blue && alpha == other.alpha;
    }

private:
    void SetComponents(int r, int g, int b, int a);

    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t alpha = 0;
    uint8_t rgb24[3] = {0, 0, 0};
    uint16_t pixel565 = 0;
    uint8_t paletteIndex = 0;
    uint32_t flags = 0;
};
