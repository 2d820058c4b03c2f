// The classic and alpha skin themes, the default theme and the "Skin Themes" list.
#include "engine/ui/SkinTheme.h"

#include "engine/core/SystemHelpers.h"
#include "engine/object/ClassRegistration.h"
#include "engine/object/ObjectProperties.h"
#include "engine/ui/JWindow.h"
#include "engine/ui/SkinBorder.h"
#include "engine/ui/SkinPainters.h"

// Registers the abstract base under CObject and both themes under it. The list macro gives
// GetSkinThemeList, the list of CSkinTheme resources with the "JWindowSkin" extension.
CAROMBLE_REGISTER_ABSTRACT_CLASS(CSkinTheme, CObject, 0.0f)
CAROMBLE_REGISTER_CLASS(CJWindowClassicTheme, CSkinTheme, 0.0f)
CAROMBLE_REGISTER_CLASS(CJWindowAlphaTheme, CSkinTheme, 0.0f)

CAROMBLE_RESOURCE_LIST(GetSkinThemeList, CSkinTheme, "JWindowSkin", nullptr)

namespace {

// Registered with the message names when the program starts.
const int g_removeButtonBorder = FindOrAddMessageName("Remove Button Border");

}  // namespace

// The index is looked up once, when the static above is initialised, so every call returns the
// same value.
int GetRemoveButtonBorderEvent() { return g_removeButtonBorder; }

// The base and the classic theme add no editable properties.
void CSkinTheme::BuildPropertyList() {}

void CJWindowClassicTheme::BuildPropertyList() {}

// Adds only the "Options" property, an owned object of class CAlphaSkinData kept in the options
// field. GetOptions casts that field back without checking its class.
void CJWindowAlphaTheme::BuildPropertyList() {
    GetStaticClassDescriptor()->AddProperty(std::make_unique<COwnedObjectProperty>(
        "Options", FieldOf(&CJWindowAlphaTheme::options), CAlphaSkinData::GetStaticClassDescriptor(), 0,
        CAlphaSkinData::GetStaticClassDescriptor(), nullptr, nullptr));
}

CSkinTheme* GetDefaultWindowTheme() {
    // Built by the first call and never deleted, so every caller shares one classic theme object.
    static CJWindowClassicTheme* theme = new CJWindowClassicTheme();
    return theme;
}

// ---------------------------------------------------------------------------------------------
// Classic

void CJWindowClassicTheme::ApplyToWindow(CJWindow* window, CJWindow* parent) {
    // A window without a parent keeps the font it already has. The classic theme changes nothing
    // else.
    if (parent != nullptr) {
        window->SetFont(parent->GetFont());
    }
}

// Each painter stores this theme pointer in its theme field, so the theme has to outlive the
// painters it creates.
std::unique_ptr<CButtonPainter> CJWindowClassicTheme::CreateButtonPainter(CJButton* button) {
    return std::make_unique<CClassicButtonPainter>(button, this);
}

std::unique_ptr<CStaticTextPainter> CJWindowClassicTheme::CreateStaticTextPainter(CJStaticText* text) {
    return std::make_unique<CClassicStaticTextPainter>(text, this);
}

std::unique_ptr<CFramePainter> CJWindowClassicTheme::CreateFramePainter(CJFrameWindow* frame) {
    return std::make_unique<CClassicFramePainter>(frame, this);
}

// ---------------------------------------------------------------------------------------------
// Alpha

CAlphaSkinData* CJWindowAlphaTheme::GetOptions() const { return static_cast<CAlphaSkinData*>(options); }

// Without skin data the window is left as it is. Unlike the classic theme, the parent is never
// used.
void CJWindowAlphaTheme::ApplyToWindow(CJWindow* window, CJWindow*) {
    const CAlphaSkinData* data = GetOptions();
    if (data == nullptr) {
        return;
    }
    window->SetFont(data->GetGeneralFont());
    window->SetHighlightColor(data->shortcutKeyHighlightColor);
    window->SetTextColor(data->backgroundColor);
    // The select colour goes in as three separate channel values.
    window->SetExtraColorRgb(data->selectColor.GetRed(), data->selectColor.GetGreen(), data->selectColor.GetBlue());
}

// Any link may be missing: no skin data, no window border or no background texture each gives
// null.
CFrame* CJWindowAlphaTheme::GetWindowTexture(CJWindow*) {
    const CAlphaSkinData* data = GetOptions();
    const CSkinBorder* border = data != nullptr ? data->GetWindowBorder() : nullptr;
    return border != nullptr ? border->GetBackgroundTexture() : nullptr;
}

std::unique_ptr<CButtonPainter> CJWindowAlphaTheme::CreateButtonPainter(CJButton* button) {
    return std::make_unique<CAlphaButtonPainter>(button, this);
}

std::unique_ptr<CStaticTextPainter> CJWindowAlphaTheme::CreateStaticTextPainter(CJStaticText* text) {
    return std::make_unique<CAlphaStaticTextPainter>(text, this);
}

std::unique_ptr<CFramePainter> CJWindowAlphaTheme::CreateFramePainter(CJFrameWindow* frame) {
    return std::make_unique<CAlphaFramePainter>(frame, this);
}
