// The scroll bar: layout, thumb, drawing, pointer and the owner's scroll state.
#include "engine/ui/JScrollBar.h"

#include <algorithm>

#include "engine/graphics/Font.h"
#include "engine/ui/DrawingBrackets.h"
#include "engine/ui/WindowToolkit.h"

namespace {

bool Contains(const CRect& r, const CWindowPoint& p) {
    // The test is half-open, so the right and bottom edges are not inside.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

CJScrollBar::CJScrollBar(CJWindow* parent, bool isVertical)
    : CJWindow(parent, "~CJScrollBar"), vertical(isVertical ? 1 : 0) {
    owner = nullptr;
    autoHide = false;
    // The default size is 15x415 when vertical and 415x15 otherwise. SetSize runs Layout, so the
    // parts exist from the start.
    CJScrollBar::SetSize(isVertical ? 15 : 415, isVertical ? 415 : 15);
}

// ---------------------------------------------------------------------------------------------
// Geometry

void CJScrollBar::Layout() {
    // The arrow buttons are squares of the bar's thickness at each end, and the track is what lies
    // between them. For example, a vertical 15x415 bar gets a decrement of 0-15, an increment of
    // 400-415 and a track of 15-400.
    const int width = GetWidth();
    const int height = GetHeight();
    track = CRect(0, 0, width, height);
    if (vertical != 0) {
        decrement = CRect(0, 0, width, width);
        increment = CRect(0, height - width, width, height);
        track.top = width;
        track.bottom = height - width;
    } else {
        decrement = CRect(0, 0, height, height);
        increment = CRect(width - height, 0, width, height);
        track.left = height;
        track.right = width - height;
    }
    UpdateThumb();
}

void CJScrollBar::UpdateThumb() {
    thumb = track;
    const float range = maximum - minimum;
    if (autoHide) {
        // With autoHide, the bar is hidden while the range is below 1.
        Show(range >= 1.0f, false);
    }
    const int length = vertical != 0 ? track.Height() : track.Width();
    // pixelsPerUnit stays 0 whenever the thumb cannot move, and OnMouseMove refuses to drag it
    // then.
    pixelsPerUnit = 0.0f;
    // An empty track or range shows a full thumb that does not move.
    if (length <= 0 || !(range > 0.0f)) {
        return;
    }
    // The thumb length is length²/(range+length), kept between 4 and length. For example, a track
    // of 385 and a range of 1000 give 107, so pixelsPerUnit is 278/1000 and position 500 starts
    // the thumb 139 pixels in.
    const int g =
        std::min(length, std::max(4, static_cast<int>(static_cast<float>(length) * length / (range + length))));
    if (g >= length) {
        return;
    }
    pixelsPerUnit = static_cast<float>(length - g) / range;
    const int start = static_cast<int>(pixelsPerUnit * (position - minimum));
    if (vertical != 0) {
        thumb.top = track.top + start;
        thumb.bottom = thumb.top + g;
    } else {
        thumb.left = track.left + start;
        thumb.right = thumb.left + g;
    }
}

void CJScrollBar::SetSize(int width, int height) {
    CJWindow::SetSize(width, height);
    // Every size change lays the parts out again.
    Layout();
}

void CJScrollBar::KeepAtOwnerEdge() {
    // The parent is read without a check. SetRect calls this only when the owner is the non-null
    // parent.
    CJWindow* parent = GetParent();
    CRect place = GetRect();
    if (vertical != 0) {
        // The bar is pinned to the parent's client area with scrolling taken into account. A
        // vertical bar gets the client top and height, and its right edge goes to the client's
        // right edge unless either of its edges already lies there. The horizontal case is the
        // same with the axes swapped.
        const int edge = parent->GetScrollX() + parent->GetClientWidth();
        place = place.Moved(0, parent->GetScrollY() + parent->GetClientTop() - place.top);
        if (place.right != edge && place.left != edge) {
            place = place.Moved(edge - place.right, 0);
        }
        place.bottom = place.top + parent->GetClientHeight();
    } else {
        const int edge = parent->GetScrollY() + parent->GetClientHeight();
        place = place.Moved(parent->GetScrollX() + parent->GetClientLeft() - place.left, 0);
        if (place.bottom != edge && place.top != edge) {
            place = place.Moved(0, edge - place.bottom);
        }
        place.right = place.left + parent->GetClientWidth();
    }
    if (place != GetRect()) {
        // The base SetRect is used so this class's SetRect, with its owner handling, is not run
        // again.
        CJWindow::SetRect(place);
        Layout();
    }
}

void CJScrollBar::SetRect(const CRect& newRect) {
    CJWindow::SetRect(newRect);
    Layout();
    // A SetRect reached while placing only updates the rect and layout.
    if (placing) {
        return;
    }
    placing = true;
    if (owner != nullptr && owner == GetParent()) {
        KeepAtOwnerEdge();
    }
    if (owner != nullptr) {
        Configure(owner);
    }
    placing = false;
}

bool CJScrollBar::ClipRect(CRect* area, const CWindowPoint& offset) const {
    // The bar is moved into the area's space. If the two overlap, the area is trimmed to the side
    // of the bar its edge falls in. For example, a vertical bar at 185-200 over an area of 0-200
    // cuts the area's right edge to 184.
    const CRect bar = GetAbsoluteRect().Moved(-offset.x, -offset.y);
    CRect& r = *area;
    if (!(r.left < bar.right && bar.left < r.right && r.top < bar.bottom && bar.top < r.bottom)) {
        return false;
    }
    if (vertical != 0) {
        if (r.left >= bar.left && r.left <= bar.right) {
            r.left = std::min(bar.right + 1, r.right);
        } else if (r.right >= bar.left && r.right <= bar.right) {
            r.right = std::max(bar.left - 1, r.left);
        } else {
            // The result is false when neither edge of the area lies in the bar's span, for
            // example when the bar lies inside the area.
            return false;
        }
    } else {
        if (r.top >= bar.top && r.top <= bar.bottom) {
            r.top = std::min(bar.bottom + 1, r.bottom);
        } else if (r.bottom >= bar.top && r.bottom <= bar.bottom) {
            r.bottom = std::max(bar.top - 1, r.top);
        } else {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Position

void CJScrollBar::SetRange(float newMinimum, float newMaximum) {
    minimum = newMinimum;
    maximum = newMaximum;
    Invalidate();
    UpdateThumb();
    // A maximum below the minimum is treated as the minimum when clamping.
    position = std::clamp(position, minimum, std::max(minimum, maximum));
}

void CJScrollBar::SetOwnerScroll(float value) {
    if (owner == nullptr) {
        return;
    }
    if (vertical != 0) {
        // The owner's scroll is the value truncated to int.
        owner->SetScrollY(static_cast<int>(value));
    } else {
        owner->SetScrollX(static_cast<int>(value));
    }
}

void CJScrollBar::SetPosition(float newPosition, bool silent) {
    // The comparison is with the unclamped value.
    if (newPosition == position) {
        return;
    }
    position = std::clamp(newPosition, minimum, std::max(minimum, maximum));
    Invalidate();
    UpdateThumb();
    // A silent move only redraws and does not notify the parent or scroll the owner.
    if (silent) {
        return;
    }
    // The parent's handler may destroy the bar, and after that the owner is left untouched.
    CJWindowWatch self(this);
    NotifyParent(WindowNotice::Changed);
    if (self) {
        SetOwnerScroll(newPosition);
    }
}

// The argument is an absolute position. The parent is always notified. The result is false when
// the bar was destroyed along the way, and callers stop using it then.
bool CJScrollBar::MoveBy(float newPosition) {
    if (newPosition == position) {
        return true;
    }
    position = std::clamp(newPosition, minimum, std::max(minimum, maximum));
    UpdateThumb();
    CJWindowWatch self(this);
    NotifyParent(WindowNotice::Changed);
    if (!self) {
        return false;
    }
    SetOwnerScroll(position);
    return static_cast<bool>(self);
}

void CJScrollBar::Configure(CJWindow* scrolled) {
    // A null window clears the owner and does nothing else.
    owner = scrolled;
    if (scrolled == nullptr) {
        return;
    }
    const bool v = vertical != 0;
    // h is the owner's visible size. e is its extent from the scroll state, or 0 without one.
    const int h = v ? scrolled->GetHeight() : scrolled->GetWidth();
    const CJScrollState* state = scrolled->HasScrollState() ? scrolled->GetScrollState() : nullptr;
    const int e = state == nullptr ? 0 : (v ? state->extentHeight : state->extentWidth);
    const int scrolledBy = v ? scrolled->GetScrollY() : scrolled->GetScrollX();
    // The owner's scroll is pulled back so its view does not run past the extent's end. For
    // example, with h 300, e 1000 and a scroll of 800, it becomes 700.
    if (e != 0 && scrolledBy + h > e) {
        SetOwnerScroll(static_cast<float>(e - h));
    }
    // When everything fits, the range collapses to 0 and a non-zero position is reset to 0, with a
    // notice.
    if (h >= e) {
        SetRange(0.0f, 0.0f);
        if (position != 0.0f) {
            position = 0.0f;
            UpdateThumb();
            CJWindowWatch self(this);
            NotifyParent(WindowNotice::Changed);
            if (self) {
                SetOwnerScroll(0.0f);
            }
        }
        return;
    }
    // Otherwise the range is [0, e-h] and the position follows the owner's scroll without a
    // notice. A page step is one visible size.
    SetRange(0.0f, static_cast<float>(e - h));
    const float ownerPosition = static_cast<float>(v ? scrolled->GetScrollY() : scrolled->GetScrollX());
    if (position != ownerPosition) {
        position = ownerPosition;
        UpdateThumb();
    }
    pageStep = static_cast<float>(h);
    arrowStep = 10.0f;
}

// ---------------------------------------------------------------------------------------------
// Pointer

bool CJScrollBar::OnMouseDown(platform::MouseButton button, const CWindowPoint& point) {
    // Other buttons are consumed and have no effect.
    if (button != platform::MouseButton::Left) {
        return true;
    }
    const CWindowPoint p{point.x - GetAbsoluteRect().left + GetScrollX(),
                         point.y - GetAbsoluteRect().top + GetScrollY()};
    float wanted = position;
    // The hit order is arrows, then the thumb, then the track. Pressing the thumb only starts a
    // drag. Presses outside the track do nothing. A track press past the thumb pages toward the
    // maximum, recorded as kPageUp, and one before the thumb pages toward the minimum, recorded as
    // kPageDown.
    if (Contains(decrement, p)) {
        pressedPart = kDecrement;
        wanted = position - arrowStep;
    } else if (Contains(increment, p)) {
        pressedPart = kIncrement;
        wanted = position + arrowStep;
    } else if (Contains(thumb, p)) {
        pressedPart = kThumb;
        return true;
    } else if (!Contains(track, p)) {
        return true;
    } else if (vertical != 0 ? p.y >= thumb.top : p.x >= thumb.left) {
        pressedPart = kPageUp;
        wanted = position + pageStep;
    } else {
        pressedPart = kPageDown;
        wanted = position - pageStep;
    }
    // A false result means the bar is gone, so no repeat is started.
    if (!MoveBy(wanted)) {
        return true;
    }
    StartMouseRepeat(0, 0);
    return true;
}

bool CJScrollBar::OnMouseUp(platform::MouseButton button, const CWindowPoint& point) {
    // Releasing the left button ends any press, and the release is only consumed when a part was
    // pressed.
    if (button == platform::MouseButton::Left && pressedPart != kNone) {
        pressedPart = kNone;
        return true;
    }
    return CJWindow::OnMouseUp(button, point);
}

bool CJScrollBar::OnMouseMove(const CWindowPoint& point, const CWindowPoint& delta, CSequence** cursor) {
    if (pressedPart != kThumb || pixelsPerUnit == 0.0f) {
        return CJWindow::OnMouseMove(point, delta, cursor);
    }
    // The drag turns the pointer's movement into units. For example, at 0.278 pixels per unit, a
    // 10-pixel move is about 36 units.
    const float moved = static_cast<float>(vertical != 0 ? delta.y : delta.x);
    if (moved != 0.0f) {
        if (!MoveBy(position + moved / pixelsPerUnit)) {
            return true;
        }
    }
    if (cursor != nullptr) {
        *cursor = GetCursorShape(vertical != 0 ? 10 : 8);
    }
    return true;
}

bool CJScrollBar::OnMouseWheel(int steps, const CWindowPoint&) {
    (void)MoveBy(position - static_cast<float>(steps) * arrowStep * 12.0f);
    return true;
}

CSequence* CJScrollBar::GetCursor(const CWindowPoint& point) {
    // The parts are tested in the same order as in OnMouseDown.
    const bool v = vertical != 0;
    if (Contains(decrement, point)) {
        return GetCursorShape(v ? 15 : 19);
    }
    if (Contains(increment, point)) {
        return GetCursorShape(v ? 17 : 21);
    }
    if (Contains(thumb, point)) {
        return GetCursorShape(v ? 9 : 7);
    }
    if (Contains(track, point)) {
        const bool towardsMaximum = v ? point.y >= thumb.top : point.x >= thumb.left;
        return GetCursorShape(towardsMaximum ? (v ? 18 : 22) : (v ? 16 : 20));
    }
    return CJWindow::GetCursor(point);
}

// ---------------------------------------------------------------------------------------------
// Drawing

void CJScrollBar::DrawBox(CFrameInterface* surface, const CRect& area, int glyph, bool raised) {
    // An empty part draws nothing.
    if (area.IsEmpty()) {
        return;
    }
    if (!IsTransparent()) {
        if (CFrame* texture = GetBackgroundTexture()) {
            // A bar inside another window's content lines its texture up with its own place there.
            const bool foreign = owner != GetParent();
            // The texture is sampled at the bar's place inside its parent. For example, a bar at x
            // 300 samples its texture from x 300 onward.
            const CRect source = foreign ? area.Moved(GetRect().left, GetRect().top) : area;
            surface->Blit(texture, source, area, TextureWrapBlit());
        }
    }
    DrawBevel(GetFont(), surface, area, raised, 15, 0);
    if (glyph != 0 && GetFont() != nullptr) {
        // The glyph is drawn as a one-character string, shifted one pixel right and down while the
        // part is pressed.
        const char text[2] = {static_cast<char>(glyph), 0};
        const int shift = raised ? 0 : 1;
        GetFont()->DrawText(surface, area.left + area.Width() / 2 + shift, area.top + 2 + shift, text, Justify::Center,
                            0);
    }
}

void CJScrollBar::DrawTrack(CFrameInterface* surface, const CRect& area, const CColor& light, const CColor& dark,
                            bool sunken) {
    if (area.IsEmpty()) {
        return;
    }
    // The track is drawn as a box and then darkened, with a remap table on 8-bit surfaces and a
    // fill otherwise. A bevel with its colours swapped when sunken is drawn last.
    DrawBox(surface, area, 0, true);
    const BevelShades& shades = GetBevelShades();
    if (surface->GetBitsPerPixel() == 8 && shades.remap80 != nullptr) {
        surface->RemapBox(area.left, area.top, area.right, area.bottom, shades.remap80);
    } else {
        surface->FillBox(area.left, area.top, area.right, area.bottom, shades.black128);
    }
    surface->DrawBevel(area, sunken ? dark : light, sunken ? light : dark);
}

void CJScrollBar::DrawDecrementArrow(CFrameInterface* surface, const CRect& area, int glyph, bool raised) {
    DrawBox(surface, area, glyph, raised);
}

void CJScrollBar::DrawIncrementArrow(CFrameInterface* surface, const CRect& area, int glyph, bool raised) {
    DrawBox(surface, area, glyph, raised);
}

void CJScrollBar::DrawThumb(CFrameInterface* surface, const CRect& area) { DrawBox(surface, area, 0, true); }

void CJScrollBar::Draw(CFrameInterface* surface) {
    if (surface == nullptr) {
        return;
    }
    const bool v = vertical != 0;
    // The track comes first so the thumb is drawn over it. Each arrow is drawn raised unless it is
    // the pressed part.
    DrawTrack(surface, track, GetFocusColor(), GetHighlightColor(), false);
    DrawDecrementArrow(surface, decrement, v ? 28 : 31, pressedPart != kDecrement);
    DrawIncrementArrow(surface, increment, v ? 29 : 30, pressedPart != kIncrement);
    DrawThumb(surface, thumb);
    CJWindow::Draw(surface);
}
