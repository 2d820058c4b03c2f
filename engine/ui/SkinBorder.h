// The persistent descriptions behind the alpha skin theme: the border kinds (four edge colours
// around an inset texture, or corner and edge frames with corner alpha masks) and the skin data
// with its fonts, colours and the borders of windows and buttons.
#pragma once

#include <cstdint>

#include "engine/graphics/Color.h"
#include "engine/object/Object.h"

class CFont;
class CFrame;

// Looks a frame up in the "Frames" list by index, loading it on first use; null for 0 or a failed
// load.
CFrame* GetSkinFrame(int32_t index);

class CSkinBorder : public CObject {
    CAROMBLE_OBJECT_CLASS(CSkinBorder)

public:
    CSkinBorder() = default;
    ~CSkinBorder() override = default;

    CFrame* GetBackgroundTexture() const { return GetSkinFrame(backgroundTexture); }

    int32_t backgroundTexture = 0;
};

class CClassicSkinBorder : public CSkinBorder {
    CAROMBLE_OBJECT_CLASS(CClassicSkinBorder)

public:
    CClassicSkinBorder() { ConstructOwnProperties(); }
    ~CClassicSkinBorder() override { DestructOwnProperties(); }

    CColor topOuterColor;
    CColor topInnerColor;
    CColor bottomInnerColor;
    CColor bottomOuterColor;
    int32_t textureMargin = 0;
};

class CAlphaSkinBorder : public CSkinBorder {
    CAROMBLE_OBJECT_CLASS(CAlphaSkinBorder)

public:
    enum Frame {
        kTopLeftAlpha,
        kTopRightAlpha,
        kBottomLeftAlpha,
        kBottomRightAlpha,
        kTopLeftHighlight,
        kTopCenterHighlight,
        kTopRightHighlight,
        kCenterLeftHighlight,
        kCenterRightHighlight,
        kBottomLeftHighlight,
        kBottomCenterHighlight,
        kBottomRightHighlight,
        kSpecialTopRightHighlight,
        kFrameCount
    };

    CAlphaSkinBorder() { ConstructOwnProperties(); }
    ~CAlphaSkinBorder() override { DestructOwnProperties(); }

    CFrame* GetFrame(Frame which) const { return GetSkinFrame(frames[which]); }
    // The property name of a frame ("Top Left Alpha" ... "Special Top Right Highlight").
    static const char* GetFramePropertyName(Frame which);

    int32_t frames[kFrameCount] = {};
};

class CAlphaSkinData : public CObject {
    CAROMBLE_OBJECT_CLASS(CAlphaSkinData)

public:
    CAlphaSkinData() { ConstructOwnProperties(); }
    ~CAlphaSkinData() override { DestructOwnProperties(); }

    // The fonts, loaded on first use: the general font falls back to the toolkit's default font, the
    // other two to the general font. Null when a named entry failed to load.
    CFont* GetGeneralFont() const;
    CFont* GetStaticTextFont() const;
    CFont* GetHeadingFont() const;

    CSkinBorder* GetWindowBorder() const { return static_cast<CSkinBorder*>(windowBorder); }
    CSkinBorder* GetButtonBorder() const { return static_cast<CSkinBorder*>(buttonBorder); }
    CSkinBorder* GetPressedButtonBorder() const { return static_cast<CSkinBorder*>(pressedButtonBorder); }
    CSkinBorder* GetHoverButtonBorder() const { return static_cast<CSkinBorder*>(hoverButtonBorder); }

    CObject* windowBorder = nullptr;
    int32_t headingOffset = 0;
    CObject* buttonBorder = nullptr;
    CObject* pressedButtonBorder = nullptr;
    CObject* hoverButtonBorder = nullptr;
    CColor shortcutKeyHighlightColor;
    CColor backgroundColor;
    CColor selectColor;
    int32_t generalFont = 0;
    int32_t staticTextFont = 0;
    int32_t headingFont = 0;
};
