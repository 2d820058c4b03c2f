// The main menu's buttons.
#include "shell/menus/MenuButtons.h"

#include "engine/graphics/Font.h"
#include "engine/graphics/Sequence.h"
#include "engine/ui/WindowToolkit.h"
#include "game/CompositeSprite.h"

namespace {

// Looks the name up in the shared sequence list through FindOrFail; that call's handling of an
// unknown name decides what comes back.
CSequence* FindSequence(const char* name) {
    CSequenceResourceList& sequences = GetSequenceList();
    return sequences.GetSequence(sequences.FindOrFail(name, -1));
}

}  // namespace

CMenuPanelButton::CMenuPanelButton(CJWindow* parent, const char* text)
    : CJButton(parent, text), sprite(std::make_unique<CCompositeSprite>()) {}

CMenuPanelButton::~CMenuPanelButton() = default;

void CMenuPanelButton::Draw(CFrameInterface* surface) { DrawPanel(surface); }

void CMenuPanelButton::DrawPanel(CFrameInterface* surface) {
    if (surface == nullptr) {
        return;
    }
    // The sprite is centred using integer halves: a 291 by 54 arm button puts it at 145, 27.
    sprite->SetPosition(CVector2D(static_cast<float>(GetWidth() / 2), static_cast<float>(GetHeight() / 2)));
    sprite->Draw(surface);
    if (textShown) {
        // The text is centred vertically with one extra pixel down, and centred around x 100.
        // Without a font it starts at the top.
        const int top = GetFont() != nullptr ? (GetHeight() - FontHeightOf(GetFont())) / 2 + 1 : 0;
        DrawText(surface, 100, top, Justify::Center);
    }
}

CMenuArmButton::CMenuArmButton(CJWindow* parent, const char* text) : CMenuPanelButton(parent, text) {
    armNormal = FindSequence("Interface/Menu Button/Arm Normal");
    armHover = FindSequence("Interface/Menu Button/Arm Hover");
    panelFlip = FindSequence("Interface/Menu Button/Panel Flip");
    panelPressed = FindSequence("Interface/Menu Button/Panel Pressed");
    panelNormal = FindSequence("Interface/Menu Button/Panel Normal");
    panelHover = FindSequence("Interface/Menu Button/Panel Hover");
    CCompositeSprite* sprite = GetSprite();
    // The order of AddPart fixes the part numbers: the arm becomes part 0 and the panel part 1,
    // matching kArmPart and kPanelPart. The panel starts on its flip sequence, so IsFlipping is
    // true from the start.
    sprite->AddPart(armNormal);
    sprite->AddPart(panelFlip);
    // The arm's pictures carry soft edges: they draw the way their sequence asks.
    if (CBlitType* type = armNormal->GetBlitType()) {
        sprite->blitType = type;
    }
    SetSize(kWidth, kHeight);
}

CMenuArmButton::~CMenuArmButton() = default;

CSequence* CMenuArmButton::GetPartSequence(int part) const {
    return GetSprite()->GetPart(part)->sequencePosition.GetSequence();
}

void CMenuArmButton::ShowOnPart(int part, CSequence* sequence) {
    CSequencePosition& shown = GetSprite()->GetPart(part)->sequencePosition;
    // Restarting only on a change lets Draw call this every frame without rewinding the running
    // animation.
    if (shown.GetSequence() != sequence) {
        shown.SetSequence(sequence);
        shown.SetPosition(0.0f);
    }
}

void CMenuArmButton::Update(float seconds) {
    // The slide animator leaves on arrival; only then does the panel flip in.
    if (IsFlipping() && !HasChildren() && GetSprite()->GetPart(kPanelPart)->sequencePosition.AdvanceClamped()) {
        ShowOnPart(kPanelPart, panelNormal);
        ShowText();
    }
    // The arm and the panel are animated sprites.
    if (IsVisible()) {
        Invalidate();
    }
    CMenuPanelButton::Update(seconds);
}

void CMenuArmButton::Draw(CFrameInterface* surface) {
    // Keyboard focus counts as hover only while navigating by keyboard.
    const bool hovered = IsPointerInside() || (HasFocus() && IsKeyboardNavigation());
    if (hovered && !wasHovered) {
        // The sound plays once on entering hover, not on every frame.
        PlayWindowSound("UI/Button Hover.wav");
    }
    wasHovered = hovered;
    ShowOnPart(kArmPart, hovered ? armHover : armNormal);
    // While the panel is flipping, its part is left to Update, so the flip isn't cut short.
    if (!IsFlipping()) {
        // The pressed look shows only while also hovered, so a press dragged off the button shows
        // the normal panel.
        ShowOnPart(kPanelPart, IsPressed() && hovered ? panelPressed : (hovered ? panelHover : panelNormal));
    }
    DrawPanel(surface);
}
