// Push, check and choice buttons.
#include "engine/ui/JButton.h"
#include "engine/input/TypedCodes.h"

#include <algorithm>

#include "engine/blit/BlitType.h"
#include "engine/blit/PaletteBlendBlit.h"
#include "engine/blit/TransparentMaskBlit.h"
#include "engine/core/SmallBlockPool.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/ui/SkinPainters.h"
#include "engine/ui/SkinTheme.h"
#include "engine/ui/WindowToolkit.h"

namespace {}  // namespace

// Callbacks come from the small-block pool, and the sized delete returns each block with the size
// it was taken with.
void* CJCallback::operator new(size_t size) { return PoolAlloc(static_cast<uint32_t>(size)); }

void CJCallback::operator delete(void* block, size_t size) { PoolFree(block, static_cast<uint32_t>(size)); }

// ---------------------------------------------------------------------------------------------
// CJButton

CJButton::CJButton(CJWindow* parent, const char* text, CJButton* groupLink) : CJWindow(parent, text) {
    Build(groupLink);
}

CJButton::CJButton(CJWindow* parent, const CString& text, CJButton* groupLink) : CJWindow(parent, text) {
    Build(groupLink);
}

// The painter comes from the theme, or is null without one. The button is sized before it joins
// any group.
void CJButton::Build(CJButton* groupLink) {
    SetOutline(true);
    painter = GetTheme() != nullptr ? GetTheme()->CreateButtonPainter(this) : nullptr;
    FitSize();
    if (groupLink == nullptr) {
        SetTabStop(true);
        return;
    }
    // Group members form a circular list through nextInGroup. Joining a lone button A makes A→B→A.
    // Joining a ring puts this right after the link: ring A→B→A plus C linked to A gives A→C→B→A.
    // Grouped buttons start outside the tab order, and SetChecked gives the tab stop to the
    // checked one.
    nextInGroup = groupLink->nextInGroup != nullptr ? groupLink->nextInGroup : groupLink;
    groupLink->nextInGroup = this;
    groupLink->SetTabStop(false);
    SetTabStop(false);
}

CJButton::~CJButton() {
    // Members of a group leave the ring, so that none keeps pointing here.
    if (nextInGroup != nullptr) {
        CJButton* before = nextInGroup;
        // This walks the ring to the member before this one. In a two-member ring that member is
        // nextInGroup itself, so its link is cleared and it becomes a lone button again.
        while (before->nextInGroup != this) {
            before = before->nextInGroup;
        }
        before->nextInGroup = nextInGroup == before ? nullptr : nextInGroup;
    }
}

bool CJButton::PainterEvent(intptr_t event) { return painter != nullptr && painter->HandleEvent(event); }

void CJButton::FitSize() {
    if (painter != nullptr) {
        painter->FitSize();
    }
}

void CJButton::Draw(CFrameInterface* surface) {
    if (painter != nullptr) {
        painter->Draw(surface);
    }
    // The pressed look shows for one frame: the next one draws the button as it was.
    if (pressedLook) {
        pressedLook = false;
        Invalidate();
    }
    CJWindow::Draw(surface);
}

bool CJButton::OnMouseDown(platform::MouseButton button, const CWindowPoint& point) {
    if (button != platform::MouseButton::Left || !HitTest(point)) {
        return false;
    }
    // pressed records that a left press began on the button. OnMouseMove keeps inside current, so
    // the release clicks only while the pointer is still over it.
    pressed = true;
    inside = true;
    return true;
}

bool CJButton::OnMouseUp(platform::MouseButton button, const CWindowPoint& point) {
    if (button != platform::MouseButton::Left || !pressed) {
        return false;
    }
    pressed = false;
    // A release away from the button still consumes the event and clears pressed, which cancels
    // the click.
    if (inside) {
        Click();
    }
    return true;
}

bool CJButton::OnMouseRepeat(platform::MouseButton, const CWindowPoint&) {
    Click();
    return true;
}

bool CJButton::OnMouseMove(const CWindowPoint& point, const CWindowPoint&, CSequence**) {
    const bool wasInside = inside;
    // inside needs both the visible area and the hit test. The hover hook runs only on the move
    // that enters, and only while IsEnabledInTree holds.
    inside = IsInsideVisible(point) && HitTest(point);
    if (inside && !wasInside && IsEnabledInTree()) {
        OnHoverEnter();
    }
    return false;
}

bool CJButton::OnKeyDown(TypedKey key) {
    if (key == TypedKey::Space) {
        Click();
        return true;
    }
    // Arrows work only in a group of two or more. Right goes to the next member; Left walks the
    // ring to find the one before. The target becomes the parent's active child and is clicked.
    if (nextInGroup != nullptr && nextInGroup != this && (key == TypedKey::Right || key == TypedKey::Left)) {
        CJButton* target = nextInGroup;
        if (key == TypedKey::Left) {
            target = this;
            while (target->nextInGroup != this) {
                target = target->nextInGroup;
            }
        }
        if (GetParent() != nullptr) {
            GetParent()->ActivateChild(target);
        }
        target->Click();
        return true;
    }
    return CJWindow::OnKeyDown(key);
}

bool CJButton::Activate() {
    // A disabled button declines, so the caller may hand the key to another control.
    if (!IsEnabled()) {
        return false;
    }
    Click();
    return true;
}

void CJButton::UpdateCommandState() {
    // Only a callback with an enabled test drives the enabled state; otherwise it stays as set.
    if (callback != nullptr && callback->HasEnabledState()) {
        SetEnabled(callback->IsEnabled());
    }
    CJWindow::UpdateCommandState();
}

bool CJButton::UpdateToolTip(const CWindowPoint& point) {
    if (HitTest(point) && toolTip.IsNotEmpty()) {
        // The button's own tip is shown only when the point hits and a tip is set; otherwise the
        // base window handles tips.
        return ShowToolTipWithKey(toolTipKey, toolTip.GetText(), -1, -1);
    }
    return CJWindow::UpdateToolTip(point);
}

void CJButton::SetChecked(bool on) {
    // A lone button only stores the state. In a group, the checked member holds the tab stop, and
    // switching one on switches off each other checked member. Those calls pass false and return
    // before the loop, so the recursion stops there.
    SetShown(checked, on);
    if (nextInGroup == nullptr || nextInGroup == this) {
        return;
    }
    SetTabStop(on);
    if (!on) {
        return;
    }
    for (CJButton* member = nextInGroup; member != this; member = member->nextInGroup) {
        if (member->IsChecked()) {
            member->SetChecked(false);
        }
    }
}

// Reading the flag clears it, so each click is reported once. The drop list polls it after a mouse
// release.
bool CJButton::WasClicked() {
    const bool was = clicked;
    clicked = false;
    return was;
}

void CJButton::Click() {
    PlayClickSound();
    Fire();
}

void CJButton::Fire() { (void)RunCommand(); }

bool CJButton::RunCommand() {
    clicked = true;
    if (IsVisible()) {
        pressedLook = true;
        Invalidate();
    }
    // The command may close the dialog that holds this button: once it is gone nothing of it is
    // touched, and the close has already happened.
    CJWindowWatch self(this);
    if (callback != nullptr) {
        callback->Invoke();
        // If the callback deleted this button, the method returns at once and the parent is not
        // notified.
        if (!self) {
            return false;
        }
    }
    NotifyParent(WindowNotice::Invoked);
    // The parent's handler may also delete the button, so the result is read from the watch again.
    return static_cast<bool>(self);
}

void CJButton::PlayClickSound() { PlayWindowSound("UI/Button Action.wav"); }

void CJButton::SetImage(CFrame* newPicture, bool noBorder, bool centred) {
    borderless = noBorder;
    pictureCentred = centred;
    picture = newPicture;
    Invalidate();
    if (picture == nullptr) {
        return;
    }
    // A borderless picture drops the bevel first, so the button is exactly the picture's size.
    // Otherwise it grows by the bevel on each side: a 32×32 picture with bevel 2 gives 36×36.
    if (borderless) {
        SetOutline(false);
        SetBevel(0);
    }
    SetSize(picture->GetWidth() + GetBevel() * 2, picture->GetHeight() + GetBevel() * 2);
    if (GetParent() != nullptr) {
        GetParent()->GrowToFit(this, kDefaultGap);
    }
    // The label text, with its accelerator position, becomes the tool tip unless a tip is already
    // set.
    if (toolTip.IsEmpty() && GetTextString().IsNotEmpty()) {
        toolTip = GetTextString();
        toolTipKey = GetAcceleratorPosition();
    }
}

void CJButton::SetToolTip(const char* tip, int keyPosition) {
    // A null tip clears it. The one-argument overload passes -1 as the key position.
    toolTip = tip != nullptr ? tip : "";
    toolTipKey = keyPosition;
}

// ---------------------------------------------------------------------------------------------
// CJCheckButton

CJCheckButton::CJCheckButton(CJWindow* parent, const char* text, CJButton* groupLink)
    : CJButton(parent, text, groupLink) {}

CJCheckButton::CJCheckButton(CJWindow* parent, const CString& text, CJButton* groupLink)
    : CJButton(parent, text, groupLink) {}

// An already checked button ignores activation, so the key does nothing to an option that is on.
bool CJCheckButton::Activate() {
    if (IsChecked()) {
        return false;
    }
    return CJButton::Activate();
}

void CJCheckButton::Click() {
    // A checked group member ignores clicks, so a group never ends with none on; a lone check
    // button toggles. The state changes before RunCommand, so the callback sees the new value.
    const bool inGroup = GetNextInGroup() != nullptr && GetNextInGroup() != this;
    if (IsChecked() && inGroup) {
        return;
    }
    PlayClickSound();
    SetChecked(!IsChecked());
    (void)RunCommand();
}

void CJCheckButton::PlayClickSound() { PlayWindowSound("UI/Button Switch.wav"); }

// ---------------------------------------------------------------------------------------------
// CJChoiceButton

CJChoiceButton::CJChoiceButton(CJWindow* parent, const char* text, CJButton* groupLink)
    : CJCheckButton(parent, text, groupLink) {
    SetOutline(false);
    SizeToLabel();
}

void CJChoiceButton::SizeToLabel() {
    const CFont* font = GetFont();
    // Without a font, the line height is 0. The box is a square of line height plus 2.
    const int lineHeight = font != nullptr ? font->GetLineHeight() : 0;
    boxSize = lineHeight + 2;
    // An empty label is measured as "XXX" so the button keeps some width. With line height 12 and
    // text 40 wide, the box is 14 and the size is 55×14.
    const char* label = GetTextString().IsEmpty() ? "XXX" : GetText();
    const int textWidth = font != nullptr ? font->GetTextWidth(label) : 0;
    SetSize(textWidth + boxSize + 1, std::max(boxSize, lineHeight + 2));
}

void CJChoiceButton::SetText(const char* newText) {
    CJWindow::SetText(newText);
    SizeToLabel();
}

void CJChoiceButton::Draw(CFrameInterface* surface) {
    if (GetPicture() != nullptr) {
        CJButton::Draw(surface);
        return;
    }
    CBlitType* mask = GetBlitTypes().transparentMask;
    CBlitType* blackBias = GetBlitTypes().blendBlackBias;
    // The disabled look comes from lowering two shared blit alphas. They are saved first and
    // restored after drawing, so later drawing is unaffected.
    const float savedMask = mask->GetAlpha();
    const float savedBias = blackBias->GetAlpha();
    if (!IsEnabledInTree()) {
        mask->SetAlpha(0.4f);
        blackBias->SetAlpha(0.6f);
    }
    DrawLabel(surface);
    // The pressed box shows only while the pointer stays over the button, and the cross is hidden
    // while it does.
    const bool shownPressed = IsPressed() && IsPointerInside();
    if (shownPressed) {
        DrawBoxPressed(surface);
    } else if (IsPointerInside()) {
        DrawBoxHovered(surface);
    } else {
        DrawBoxNormal(surface);
    }
    if (IsChecked() && !shownPressed) {
        DrawCross(surface);
    }
    mask->SetAlpha(savedMask);
    blackBias->SetAlpha(savedBias);
    CJWindow::Draw(surface);
}

void CJChoiceButton::DrawBoxPressed(CFrameInterface* surface) { DrawBoxNormal(surface); }

void CJChoiceButton::DrawBoxHovered(CFrameInterface* surface) { DrawBoxNormal(surface); }

void CJChoiceButton::DrawBoxNormal(CFrameInterface* surface) {
    DrawBevel(GetFont(), surface, CRect(0, 0, boxSize, boxSize), false, 15, 0);
}

void CJChoiceButton::DrawCross(CFrameInterface* surface) {
    // The cross is two diagonals inset one pixel from the box edge, in the background colour.
    surface->DrawLine(1, 1, boxSize - 2, boxSize - 2, GetBackColor());
    surface->DrawLine(boxSize - 2, 1, 1, boxSize - 2, GetBackColor());
}

// The label starts at x = boxSize, just right of the box, and one pixel down.
void CJChoiceButton::DrawLabel(CFrameInterface* surface) { DrawText(surface, boxSize, 1, Justify::Left); }
