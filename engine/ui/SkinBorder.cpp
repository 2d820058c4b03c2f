// Skin borders and the alpha skin data: registration, properties and the font look-ups.
#include "engine/ui/SkinBorder.h"

#include <memory>

#include "engine/graphics/ColorProperty.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/FrameResourceList.h"
#include "engine/object/ClassRegistration.h"
#include "engine/object/NamedValueProperties.h"
#include "engine/object/ObjectProperties.h"
#include "engine/object/ScalarProperties.h"
#include "engine/ui/WindowToolkit.h"

// CSkinBorder is registered as an abstract class. Its two border kinds and the skin data are
// registered as concrete classes under their named bases.
CAROMBLE_REGISTER_ABSTRACT_CLASS(CSkinBorder, CObject, 0.0f)
CAROMBLE_REGISTER_CLASS(CClassicSkinBorder, CSkinBorder, 0.0f)
CAROMBLE_REGISTER_CLASS(CAlphaSkinBorder, CSkinBorder, 0.0f)
CAROMBLE_REGISTER_CLASS(CAlphaSkinData, CObject, 0.0f)

namespace {

// The entries are indexed by CAlphaSkinBorder::Frame, so their order must match the enum.
// CAlphaSkinBorder::BuildPropertyList pairs name i with frames[i], and GetFramePropertyName
// indexes this table directly.
constexpr const char* kAlphaFrameNames[CAlphaSkinBorder::kFrameCount] = {"Top Left Alpha",
                                                                         "Top Right Alpha",
                                                                         "Bottom Left Alpha",
                                                                         "Bottom Right Alpha",
                                                                         "Top Left Highlight",
                                                                         "Top Center Highlight",
                                                                         "Top Right Highlight",
                                                                         "Center Left Highlight",
                                                                         "Center Right Highlight",
                                                                         "Bottom Left Highlight",
                                                                         "Bottom Center Highlight",
                                                                         "Bottom Right Highlight",
                                                                         "Special Top Right Highlight"};

// This builds an enum property whose choices come from the global frame list. The chosen entry is
// stored as an int32 index in the field.
std::unique_ptr<CListEnumProperty> FrameProperty(const char* name, TField<int32_t> field) {
    return std::make_unique<CListEnumProperty>(name, field, &GetFrameList(), 0, nullptr, nullptr, 0);
}

// This is the same kind of property as FrameProperty, except it chooses from the global font list.
std::unique_ptr<CListEnumProperty> FontProperty(const char* name, TField<int32_t> field) {
    return std::make_unique<CListEnumProperty>(name, field, &GetFontList(), 0, nullptr, nullptr, 0);
}

// The owned object is restricted to CSkinBorder and its subclasses. defaultClass is passed through
// as the default class descriptor, and null means none.
std::unique_ptr<COwnedObjectProperty> BorderProperty(const char* name, TField<CObject*> field,
                                                     CClassDescriptor* defaultClass) {
    return std::make_unique<COwnedObjectProperty>(name, field, CSkinBorder::GetStaticClassDescriptor(), 0, defaultClass,
                                                  nullptr, nullptr);
}

// An index of 0 or below means no font is chosen and yields null. Any other index goes to the font
// list look-up.
CFont* FontAt(int32_t index) {
    if (index <= 0) {
        return nullptr;
    }
    return GetFontList().GetFont(index);
}

}  // namespace

const char* CAlphaSkinBorder::GetFramePropertyName(Frame which) {
    // An out-of-range value yields an empty string instead of reading past the name table.
    return which >= 0 && which < kFrameCount ? kAlphaFrameNames[which] : "";
}

CFrame* GetSkinFrame(int32_t index) {
    // This follows the same rule as FontAt: 0 or a negative index means the frame is unset.
    if (index <= 0) {
        return nullptr;
    }
    return GetFrameList().GetFrame(index);
}

void CSkinBorder::BuildPropertyList() {
    // Both border kinds read this texture: the classic kind insets it by the texture margin, and
    // the alpha kind cuts it through its corner masks.
    GetStaticClassDescriptor()->AddProperty(
        FrameProperty("Background Texture", FieldOf(&CSkinBorder::backgroundTexture)));
}

void CClassicSkinBorder::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    // The margin is applied on all four sides when the classic background is tiled. A negative
    // value grows the tiled area beyond the rectangle.
    d->AddProperty(std::make_unique<CIntPropertyWithUnits>(
        "Texture Margin", "Pixels", FieldOf(&CClassicSkinBorder::textureMargin), 0, 0, nullptr, -100000, 100000));
    // Each ring colour gives one grey level for red, green and blue alike, plus an alpha. The top
    // rings get 255 at alpha 24 and the bottom rings 0 at alpha 128.
    const struct {
        const char* name;
        TField<CColor> field;
        int rgb;
        int alpha;
    } colors[] = {{"Top Outer Color", FieldOf(&CClassicSkinBorder::topOuterColor), 255, 24},
                  {"Top Inner Color", FieldOf(&CClassicSkinBorder::topInnerColor), 255, 24},
                  {"Bottom Inner Color", FieldOf(&CClassicSkinBorder::bottomInnerColor), 0, 128},
                  {"Bottom Outer Color", FieldOf(&CClassicSkinBorder::bottomOuterColor), 0, 128}};
    for (const auto& c : colors) {
        auto property = std::make_unique<CColorPropertyRGBA>(c.name, c.field, 0, c.rgb, c.rgb, c.rgb, c.alpha, nullptr);
        // Alpha is switched on so that the translucency values above are kept for these colours.
        property->SetHasAlpha(true);
        d->AddProperty(std::move(property));
    }
}

void CAlphaSkinBorder::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    // The frames array has no per-element field. Each element's field is built from the array's
    // offset plus i times 4 bytes, so kTopCenterHighlight (5) sits at base + 20.
    const uint32_t base = FieldOf(&CAlphaSkinBorder::frames).offset;
    for (uint32_t i = 0; i < kFrameCount; ++i) {
        d->AddProperty(FrameProperty(kAlphaFrameNames[i], TField<int32_t>(base + i * sizeof(int32_t))));
    }
}

void CAlphaSkinData::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    d->AddProperty(FontProperty("General Font", FieldOf(&CAlphaSkinData::generalFont)));
    d->AddProperty(std::make_unique<CColorPropertyRGBA>("Shortcut Key Highlight Color",
                                                        FieldOf(&CAlphaSkinData::shortcutKeyHighlightColor), 0, 63, 154,
                                                        255, 255, nullptr));
    d->AddProperty(std::make_unique<CColorPropertyRGBA>("Background Color", FieldOf(&CAlphaSkinData::backgroundColor),
                                                        0, 0, 0, 0, 255, nullptr));
    d->AddProperty(std::make_unique<CColorPropertyRGBA>("Select Color", FieldOf(&CAlphaSkinData::selectColor), 0, 101,
                                                        91, 85, 255, nullptr));
    // The static text and heading fonts, when left at 0, fall back to the general font in their
    // getters.
    d->AddProperty(FontProperty("Static Text Control", FieldOf(&CAlphaSkinData::staticTextFont)));
    d->AddProperty(FontProperty("Window/Window Heading Font", FieldOf(&CAlphaSkinData::headingFont)));
    // CAlphaFramePainter adds 5 to this offset to get the heading text's y position, so negative
    // values lift the heading above the frame.
    d->AddProperty(std::make_unique<CIntProperty>(
        "Window/Window Heading Offset", FieldOf(&CAlphaSkinData::headingOffset), 0, 0, nullptr, -100000, 100000));
    // The window border's default class is the alpha border and the button border's is the classic
    // border. The pressed and hover borders pass no default class.
    d->AddProperty(BorderProperty("Window/Window Border", FieldOf(&CAlphaSkinData::windowBorder),
                                  CAlphaSkinBorder::GetStaticClassDescriptor()));
    d->AddProperty(BorderProperty("Button/Button Border", FieldOf(&CAlphaSkinData::buttonBorder),
                                  CClassicSkinBorder::GetStaticClassDescriptor()));
    // The button painter uses the plain button border whenever the pressed or hover border is left
    // null.
    d->AddProperty(
        BorderProperty("Button/Pressed Button Border", FieldOf(&CAlphaSkinData::pressedButtonBorder), nullptr));
    d->AddProperty(BorderProperty("Button/Hover Button Border", FieldOf(&CAlphaSkinData::hoverButtonBorder), nullptr));
}

// The general font is checked before FontAt so that an unset index reaches the toolkit's default
// font instead of null.
CFont* CAlphaSkinData::GetGeneralFont() const { return generalFont > 0 ? FontAt(generalFont) : GetDefaultWindowFont(); }

CFont* CAlphaSkinData::GetStaticTextFont() const {
    // This completes a fallback chain: static text font, then general font, then the toolkit's
    // default font.
    return staticTextFont > 0 ? FontAt(staticTextFont) : GetGeneralFont();
}

CFont* CAlphaSkinData::GetHeadingFont() const { return headingFont > 0 ? FontAt(headingFont) : GetGeneralFont(); }
