// The slider: geometry, drawing, pointer, wheel and keys.
#include "engine/ui/JSlider.h"
#include "engine/input/TypedCodes.h"

#include <algorithm>

#include "engine/graphics/Font.h"
#include "engine/ui/DrawingBrackets.h"
#include "engine/ui/WindowToolkit.h"

namespace {

// A missing font counts as line height 0. The thumb is then one pixel wide, and Travel uses the
// whole width less one.
int LineHeightOf(const CFont* font) { return font != nullptr ? font->GetLineHeight() : 0; }
}  // namespace

CJSlider::CJSlider(CJWindow* parent, uint32_t valueRange, uint32_t keyStep)
    : CJWindow(parent, "~CJSlider"), range(valueRange), step(keyStep) {
    SetTabStop(true);
    SetOutline(true);
    // A step of 0 becomes about a twentieth of the range, rounded. Range 100 gives (100 + 10) / 20
    // = 5; range 5 gives 15 / 20 = 0, which is raised to 1.
    if (step == 0) {
        step = std::max<uint32_t>(1, (range + 10) / 20);
    }
    // The window is sized to the caption, or to a twelve-character placeholder when there is none,
    // plus four layout units and two pixels each way. With no font, the size the base window gave
    // is kept.
    if (const CFont* font = GetFont()) {
        const int unit = LayoutUnitOf(font);
        const int textWidth = font->GetTextWidth(GetTextString().IsNotEmpty() ? GetText() : "XXXXXXXXXXXX");
        SetSize(textWidth + unit * 4 + 2, font->GetLineHeight() + unit * 4 + 2);
    }
}

// The value is stored without clamping; GetThumbRect clamps it for drawing and hit testing. A
// silent change still repaints; only the parent notice is skipped. Setting the same value again
// does nothing.
void CJSlider::SetValue(uint32_t newValue, bool silent) {
    const bool changed = newValue != value;
    value = newValue;
    if (changed) {
        Invalidate();
    }
    if (changed && !silent) {
        NotifyParent(WindowNotice::Changed);
    }
}

// This is the distance the thumb's left edge can move. The thumb is lineHeight + 1 wide, so a
// width of 100 with a line height of 12 gives 100 - 12 - 1 = 87.
int CJSlider::Travel() const { return std::max(0, GetWidth() - LineHeightOf(GetFont()) - 1); }

CRect CJSlider::GetThumbRect() const {
    const int lineHeight = LineHeightOf(GetFont());
    int p = 0;
    // A range below 2 or a track no wider than the thumb keeps the thumb at the left.
    if (range >= 2 && Travel() > 0) {
        const int64_t v = range - 1;
        // Maps value 0 .. range - 1 onto 0 .. Travel, rounding to nearest. It uses 64 bits so
        // travel times value cannot overflow. Travel 87, range 11, value 5 gives (435 + 5) / 10 =
        // 44.
        p = static_cast<int>((static_cast<int64_t>(Travel()) * std::min<uint32_t>(value, LastValue()) + v / 2) / v);
    }
    return CRect(p, 0, p + lineHeight + 1, GetHeight());
}

void CJSlider::Draw(CFrameInterface* surface) {
    if (surface == nullptr) {
        return;
    }
    const CFont* font = GetFont();
    const int unit = LayoutUnitOf(font);
    const int width = GetWidth();
    const int height = GetHeight();
    // Edges 15 sets all four bits that DrawBevel tests, so this is a full sunken frame. It is
    // inset vertically by two units plus one pixel so the groove is thinner than the window.
    DrawBevel(font, surface, CRect(0, 2 * unit + 1, width, height - 2 * unit - 1), false, 15, 0);
    const BevelShades& shades = GetBevelShades();
    // On an 8-bit surface with remap tables, the groove line's two one-pixel rows at mid-height
    // are remapped to shade the pixels under them. Other surfaces get flat dark and light fills.
    const bool remap = surface->GetBitsPerPixel() == 8 && shades.remap80 != nullptr;
    const int middle = height / 2;
    if (remap) {
        surface->RemapBox(unit, middle, width - unit + 1, middle + 1, shades.remap80);
        surface->RemapBox(unit, middle + 1, width - unit + 1, middle + 2, shades.remap200);
    } else {
        surface->FillBox(unit, middle, width - unit + 1, middle + 1, shades.black128);
        surface->FillBox(unit, middle + 1, width - unit + 1, middle + 2, shades.white24);
    }
    const CRect thumb = GetThumbRect();
    // The background texture is first copied over the thumb's box so the groove line does not show
    // through the thumb. A transparent slider skips this.
    if (!IsTransparent()) {
        if (CFrame* texture = GetBackgroundTexture()) {
            surface->Blit(texture, thumb, thumb, TextureWrapBlit());
        }
    }
    DrawBevel(font, surface, thumb, true, 15, 0);
    CJWindow::Draw(surface);
}

void CJSlider::DrawOutline(CFrameInterface* surface, const CColor& color) {
    // DrawOutline runs with the parent's offset set by DrawChild, so the thumb is moved by this
    // window's own origin. The outline lies one pixel outside the thumb.
    const CRect thumb = GetThumbRect().Moved(GetRect().left, GetRect().top);
    surface->DrawRectOutline(CRect(thumb.left - 1, thumb.top - 1, thumb.right + 1, thumb.bottom + 1), color);
}

bool CJSlider::OnMouse(const CWindowPoint& point, const CWindowPoint& delta, platform::MouseButtons buttons,
                       CSequence** cursor) {
    // Only the exact state of the left button held alone is handled here; any other button
    // combination goes to the base class.
    if (buttons != platform::MouseButton::Left) {
        return CJWindow::OnMouse(point, delta, buttons, cursor);
    }
    if (cursor != nullptr) {
        *cursor = GetCursorShape(8);
    }
    const int travel = Travel();
    // With fewer than two values or no room to travel, any click sets the value to 0.
    if (range < 2 || travel == 0) {
        SetValue(0, false);
        return true;
    }
    const int lineHeight = LineHeightOf(GetFont());
    // x is measured from where the thumb's centre sits at value 0: the absolute point minus the
    // window's absolute left, minus half the thumb width.
    const int64_t x = point.x - (lineHeight + 1) / 2 - GetAbsoluteRect().left;
    const int64_t v = range - 1;
    // This inverts GetThumbRect's mapping with rounding. Travel 87, range 11 and x 44 give (440 +
    // 43) / 87 = 5. The clamp covers points left or right of the track during a drag.
    const int64_t wanted = (x * v + travel / 2) / travel;
    SetValue(static_cast<uint32_t>(std::clamp<int64_t>(wanted, 0, v)), false);
    return true;
}

bool CJSlider::StepKey(TypedKey key) {
    switch (key) {
        case TypedKey::Home: SetValue(0, false); return true;
        case TypedKey::End: SetValue(LastValue(), false); return true;
        // Left stops at 0 rather than wrapping the unsigned value below zero.
        case TypedKey::Left: SetValue(value > step ? value - step : 0, false); return true;
        case TypedKey::Right: {
            // The sum is taken in 64 bits so value + step cannot wrap. Any result at or past the
            // range lands on the last value.
            const uint64_t next = static_cast<uint64_t>(value) + step;
            SetValue(next >= range ? LastValue() : static_cast<uint32_t>(next), false);
            return true;
        }
        default: return false;
    }
}

// Only the sign counts. Any positive count moves one step right, and zero or a negative count
// moves one step left.
bool CJSlider::OnMouseWheel(int steps, const CWindowPoint&) {
    return StepKey(steps > 0 ? TypedKey::Right : TypedKey::Left);
}

bool CJSlider::OnKeyDown(TypedKey key) {
    // The base class sees the key first. The watch reads as empty if that handling destroyed this
    // slider; the key then counts as handled and no member is touched.
    CJWindowWatch self(this);
    if (CJWindow::OnKeyDown(key) || !self) {
        return true;
    }
    return StepKey(key);
}

CSequence* CJSlider::GetCursor(const CWindowPoint& point) {
    const CRect thumb = GetThumbRect();
    // The point is taken in the same window coordinates as GetThumbRect. Over the thumb, over the
    // rest of the slider and elsewhere each give a different cursor.
    if (point.x >= thumb.left && point.x < thumb.right && point.y >= thumb.top && point.y < thumb.bottom) {
        return GetCursorShape(7);
    }
    if (point.x >= 0 && point.x < GetWidth() && point.y >= 0 && point.y < GetHeight()) {
        return GetCursorShape(2);
    }
    return CJWindow::GetCursor(point);
}
