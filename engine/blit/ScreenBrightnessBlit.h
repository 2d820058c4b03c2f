// The screen brightness blit types: what the screen draws with on a 16-bit display so that the
// fade level and the brightness cost no extra pass. Three write 5-5-5 screens (neutral, brighter,
// darker), two brighten or darken on 5-6-5 screens. Only 16-bit sources change brightness.
#pragma once

#include <array>
#include <cstdint>

#include "engine/blit/BlitType.h"

// The 5-5-5 screen without a change of brightness: every source is converted to 5-5-5.
class CScreenBrightnessBlit : public CBlitType {
public:
    CScreenBrightnessBlit();
    ~CScreenBrightnessBlit() override;
};

// A screen type with a level 0..255 and the channel steps derived from it.
class CScreenLevelBlit : public CBlitType {
public:
    // Below 0 becomes 0, above 254 becomes 255.
    void SetLevel(int level);
    int GetLevel() const { return level; }
    int GetStep5() const { return step5; }  // level >> 3, for 5-bit channels
    int GetStep6() const { return step6; }  // level >> 2, for the 6-bit green of 5-6-5

protected:
    CScreenLevelBlit() = default;
    ~CScreenLevelBlit() override = default;

private:
    int level = 0;
    int step5 = 0;
    int step6 = 0;
};

// 5-5-5 screens. The saturation tables hold each 5-bit result already shifted into place; index
// c + step5 (brighten) or c - step5 + 32 (darken).
class CScreenBrightenBlit : public CScreenLevelBlit {
public:
    CScreenBrightenBlit();
    ~CScreenBrightenBlit() override;

    std::array<uint16_t, 64> red{};
    std::array<uint16_t, 64> green{};
    std::array<uint16_t, 64> blue{};
};

class CScreenDarkenBlit : public CScreenLevelBlit {
public:
    CScreenDarkenBlit();
    ~CScreenDarkenBlit() override;

    std::array<uint16_t, 64> red{};
    std::array<uint16_t, 64> green{};
    std::array<uint16_t, 64> blue{};
};

// 5-6-5 screens: green tables of 128 entries for the 6-bit channel. Darken indexes are offset by
// 32 (red, blue) and 64 (green).
class CScreenBrightenBlitAlt : public CScreenLevelBlit {
public:
    CScreenBrightenBlitAlt();
    ~CScreenBrightenBlitAlt() override;

    std::array<uint16_t, 64> red{};
    std::array<uint16_t, 128> green{};
    std::array<uint16_t, 64> blue{};
};

class CScreenDarkenBlitAlt : public CScreenLevelBlit {
public:
    CScreenDarkenBlitAlt();
    ~CScreenDarkenBlitAlt() override;

    std::array<uint16_t, 64> red{};
    std::array<uint16_t, 128> green{};
    std::array<uint16_t, 64> blue{};
};

// 5-6-5 to 5-5-5: red and the upper five green bits move down one bit, blue stays.
constexpr uint32_t Pixel565To555(uint32_t p) { return ((p & 0xFFC0) >> 1) | (p & 0x001F); }

// The routines. Every destination pixel of the rectangle is written; none applies the blend
// factor or a colour key. The type passed must be the one the routine belongs to.
void ScreenBlit8To555(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                      const CRect& destinationRect, CBlitType& type);
void ScreenBlit24To555(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                       const CRect& destinationRect, CBlitType& type);
void ScreenBlit565To555(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                        const CRect& destinationRect, CBlitType& type);
void ScreenBlit565To555MMX(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                           const CRect& destinationRect, CBlitType& type);
// Plain: converted to 5-5-5 first, then each 5-bit channel moves by step5. Accelerated: the 5-6-5
// channels move with saturation (green by step6) before the conversion, so green may end one
// step higher or lower than the plain variant's.
void ScreenBrighten565To555(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                            const CRect& destinationRect, CBlitType& type);
void ScreenBrighten565To555MMX(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                               const CRect& destinationRect, CBlitType& type);
void ScreenDarken565To555(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                          const CRect& destinationRect, CBlitType& type);
void ScreenDarken565To555MMX(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                             const CRect& destinationRect, CBlitType& type);
// 5-6-5 in and out; the accelerated brighten gives the plain one's values.
void ScreenBrighten565(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                       const CRect& destinationRect, CBlitType& type);
void ScreenBrighten565MMX(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                          const CRect& destinationRect, CBlitType& type);
void ScreenDarken565(CFrameInterface& source, const CRect& sourceRect, CFrameInterface& destination,
                     const CRect& destinationRect, CBlitType& type);
