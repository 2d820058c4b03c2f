// The base window's placement kinds, growing a parent to fit, and the helpers for rows of buttons.
#include <algorithm>

#include "engine/input/Mouse.h"
#include "engine/ui/JWindow.h"
#include "engine/ui/WindowToolkit.h"

namespace {

// The default dx of a placement kind, from the parent's margin and spacing.
int DefaultDx(Place kind, const CJWindow& parent) {
    // Corner kinds default to the parent's margin. Kinds placed against a right edge, outside the
    // parent or at the pointer default to 0, and the rest default to the spacing.
    switch (kind) {
        case Place::TopLeft:
        case Place::TopRight:
        case Place::TopRightOverFrame:
        case Place::BottomRight:
        case Place::BottomLeft: return parent.GetMargin();
        case Place::BelowRightAligned:
        case Place::BelowPreviousRightAligned:
        case Place::OutsideRight:
        case Place::AtPointer: return 0;
        default: return parent.GetSpacing();
    }
}

// Kinds placed against the window given beside them.
bool UsesReference(Place kind) {
    switch (kind) {
        case Place::Below:
        case Place::BelowRightAligned:
        case Place::CenteredBelow:
        case Place::RightOf:
        case Place::RightOfCentered:
        case Place::RightOfBottomAligned:
        case Place::LeftOf: return true;
        default: return false;
    }
}

// Kinds placed against the previous sibling.
bool UsesPrevious(Place kind) {
    switch (kind) {
        case Place::BelowPrevious:
        case Place::BelowPreviousRightAligned:
        case Place::CenteredBelowPrevious:
        case Place::RightOfPrevious:
        case Place::RightOfPreviousCentered:
        case Place::RightOfPreviousBottomAligned:
        case Place::LeftOfPrevious: return true;
        default: return false;
    }
}

}  // namespace

void CJWindow::Place(::Place kind, CJWindow* reference, int dx, int dy, PlaceFlags flags) {
    if (kind == Place::Keep) {
        return;
    }
    CJWindow* p = parent;
    // Only BelowPrevious falls back to TopLeft for a first child. The other kinds that rely on the
    // previous sibling return below without moving anything.
    if (kind == Place::BelowPrevious && previous == nullptr) {
        kind = Place::TopLeft;
    }
    const int unit = GetLayoutUnit();
    const bool pixels = HasFlag(flags, PlaceFlags::PixelOffsets);
    if (p != nullptr) {
        // A default gap is already in pixels. Given gaps are layout units unless PixelOffsets is
        // set, so with a unit of 4 a dx of 2 becomes 8.
        dx = dx == kDefaultGap ? DefaultDx(kind, *p) : (pixels ? dx : dx * unit);
        if (dy == kDefaultGap) {
            const bool belowRight = kind == Place::BelowRightAligned || kind == Place::BelowPreviousRightAligned;
            // The default dy is the spacing for the below-right kinds and 1 at the pointer.
            // Otherwise it is the resolved dx, so TopLeft sits a margin from both edges.
            dy = belowRight ? p->GetSpacing() : (kind == Place::AtPointer ? 1 : dx);
        } else if (!pixels) {
            dy *= unit;
        }
    }
    const bool againstReference = UsesReference(kind);
    const bool againstPrevious = UsesPrevious(kind);
    const CJWindow* ref = againstReference ? reference : (againstPrevious ? previous : nullptr);
    // With no parent, or without the window a kind is placed against, the rectangle is left
    // unchanged.
    if (p == nullptr || ((againstReference || againstPrevious) && ref == nullptr)) {
        return;
    }
    const CRect r = ref != nullptr ? ref->GetRect() : CRect();
    const int w = GetWidth();
    int h = GetHeight();
    const int pw = p->GetWidth();
    const int ph = p->GetHeight();
    // The centred kinds use the parent's visible size rather than its full size.
    const int visibleWidth = p->GetVisibleRect().Width();
    const int visibleHeight = p->GetVisibleRect().Height();
    int x = rect.left;
    int y = rect.top;
    switch (kind) {
        case Place::TopLeft:
        case Place::TopLeftSpaced:
            x = p->GetClientLeft() + dx;
            y = p->GetClientTop() + dy;
            break;
        case Place::TopRight:
            // Right-edge kinds measure from the full parent width, not from the client area.
            x = pw - w - dx;
            y = p->GetClientTop() + dy;
            break;
        case Place::TopRightOverFrame:
            x = pw - w - dx;
            y = dy;
            break;
        case Place::BottomRight:
            x = pw - w - dx;
            y = ph - h - dy;
            break;
        case Place::Centered:
            x = (visibleWidth - w) / 2;
            y = (visibleHeight - h) / 2;
            // This only applies to a window taller than the visible area: with a visible height of
            // 100 and a height of 140, y becomes -40 so that the bottom edges line up.
            if (y + h > visibleHeight) {
                y = visibleHeight - h;
            }
            break;
        case Place::Below:
        case Place::BelowPrevious:
            x = r.left;
            y = r.bottom + dy;
            break;
        case Place::BelowRightAligned:
        case Place::BelowPreviousRightAligned:
            x = r.right - w + dx;
            y = r.bottom + dy;
            break;
        case Place::CenteredBelow:
        case Place::CenteredBelowPrevious:
            x = (visibleWidth - w) / 2;
            y = r.bottom + dy;
            break;
        case Place::RightOf:
        case Place::RightOfPrevious:
            x = r.right + dx;
            y = r.top;
            break;
        case Place::RightOfCentered:
        case Place::RightOfPreviousCentered:
            x = r.right + dx;
            // Centres vertically on the reference. A reference at top 50 with height 20 and a
            // window of height 30 gives y 45.
            y = r.top - (h - r.Height()) / 2;
            break;
        case Place::RightOfBottomAligned:
        case Place::RightOfPreviousBottomAligned:
            x = r.right + dx;
            y = r.bottom - h;
            break;
        case Place::OutsideRight:
            // OutsideRight takes the parent's height, sits just past its right edge and ignores dx
            // and dy.
            h = ph;
            x = pw;
            y = 0;
            break;
        case Place::LeftOf:
        case Place::LeftOfPrevious:
            x = r.left - w - dx;
            y = r.top;
            break;
        case Place::AtPointer: {
            int px = 0;
            int py = 0;
            CMouse::Get().GetPosition(px, py);
            const CJWindow* root = p->GetRootWindow();
            // The window flips left of the pointer when it would overflow the root and there is
            // room. For example, root width 800, pointer at 750 and width 100 give 650.
            if (root->GetWidth() - px < w && px - w >= 0) {
                px -= w;
            }
            if (root->GetHeight() - py < h && py - h >= 0) {
                py -= h;
            }
            const int wantedX = px + dx;
            const int wantedY = py + dy;
            // After the flip, the position is clamped inside the parent.
            x = std::max(std::min(wantedX, pw - w), 0);
            y = std::max(std::min(wantedY, ph - h), 0);
            if (x != wantedX || y != wantedY) {
                // The pointer keeps its place relative to the window.
                int mx = 0;
                int my = 0;
                CMouse::Get().GetPosition(mx, my);
                CMouse::Get().SetPosition(mx + x - wantedX, my + y - wantedY);
            }
            break;
        }
        case Place::BottomLeft:
            // Unlike TopLeft, BottomLeft does not add the parent's client left.
            x = dx;
            y = ph - h - dy;
            break;
        case Place::Keep: return;
    }
    SetRect(CRect(x, y, x + w, y + h));
    if (!HasFlag(flags, PlaceFlags::KeepParentSize)) {
        // With GrowWithoutMargin the parent grows to fit with no padding.
        p->GrowToFit(this, HasFlag(flags, PlaceFlags::GrowWithoutMargin) ? 0 : kDefaultGap);
    }
}

void CJWindow::GrowToFit(CJWindow* child, int gap) {
    if (child == nullptr) {
        return;
    }
    // The padding is the margin for the default gap, otherwise gap layout units. A child ending at
    // 180 with a margin of 10 needs a width of 190.
    const int pad = gap == kDefaultGap ? margin : gap * GetLayoutUnit();
    const int neededWidth = child->GetRect().right + pad;
    const int neededHeight = child->GetRect().bottom + pad;
    if (GetWidth() >= neededWidth && GetHeight() >= neededHeight) {
        return;
    }
    // The window only grows, never shrinks, and each growth is passed up with the default gap.
    SetSize(std::max(GetWidth(), neededWidth), std::max(GetHeight(), neededHeight));
    if (parent != nullptr) {
        parent->GrowToFit(this, kDefaultGap);
    }
}

// Compares absolute rectangles for exact equality across the whole subtree. The excepted window is
// skipped, but its children are still checked.
bool CJWindow::IsPlaceTaken(const CRect& place, const CJWindow* except) const {
    for (const CJWindow* child = frontChild; child != nullptr; child = child->next) {
        if (child != except && child->absoluteRect == place) {
            return true;
        }
        if (child->IsPlaceTaken(place, except)) {
            return true;
        }
    }
    return false;
}

void CJWindow::SetBevelUnits(int n) {
    // The bevel is given in layout units and stored in pixels.
    bevel = static_cast<int8_t>(n * GetLayoutUnit());
    SetDefaultBevelWidth(bevel);
}

void CJWindow::EqualizeWidths(CJWindow* first, CJWindow* last) {
    int widest = 0;
    // Walks the next links from first to last inclusive. If last is not behind first, the walk
    // runs to the end of the list.
    for (CJWindow* w = first; w != nullptr; w = w->next) {
        widest = std::max(widest, w->GetWidth());
        if (w == last) {
            break;
        }
    }
    for (CJWindow* w = first; w != nullptr; w = w->next) {
        w->SetSize(widest, w->GetHeight());
        if (w == last) {
            break;
        }
    }
}

void CJWindow::ArrangeButtonRow(CJWindow* first, CJWindow* last, int leftInset) {
    if (first == nullptr) {
        return;
    }
    EqualizeWidths(first, last);
    int n = 0;
    for (CJWindow* w = first; w != nullptr; w = w->next) {
        ++n;
        if (w == last) {
            break;
        }
    }
    const int w = first->GetWidth();
    // Centres the row in the width left after leftInset. A width of 300, no inset, three buttons
    // of 80 and a spacing of 10 give x positions 20, 110 and 200.
    int x = leftInset + (GetWidth() - (n - 1) * spacing - n * w - leftInset) / 2;
    // Each button's top edge is set one margin plus the first button's height above the bottom.
    const int top = GetHeight() - margin - first->GetHeight();
    for (CJWindow* b = first; b != nullptr; b = b->next) {
        b->SetRect(CRect(x, top, x + w, top + b->GetHeight()));
        x += w + spacing;
        if (b == last) {
            break;
        }
    }
}

void CJWindow::SpreadRow(CJWindow* last, int width) {
    if (last == nullptr) {
        return;
    }
    // The extra width is measured from this window's left edge to last's right edge.
    const int extra = width - (last->GetRect().right - rect.left);
    if (extra < 1) {
        return;
    }
    int n = 0;
    for (CJWindow* w = this; w != nullptr; w = w->next) {
        ++n;
        if (w == last) {
            break;
        }
    }
    const int share = extra / n;
    int shift = 0;
    for (CJWindow* w = this; w != nullptr; w = w->next) {
        // Each window widens by an equal share and the last takes the remainder. For example, an
        // extra of 10 over three windows gives 3, 3 and 4, and each window shifts right by the
        // widening of those before it.
        const int widen = w == last ? extra - (n - 1) * share : share;
        const CRect r = w->GetRect();
        w->SetRect(CRect(r.left + shift, r.top, r.right + shift + widen, r.bottom));
        shift += widen;
        if (w == last) {
            break;
        }
    }
}

int CJWindow::OffsetTo(const CJWindow* other) const {
    // Gives the distance from this window's left edge to the other's right edge, or 0 when there
    // is no other window.
    return other != nullptr ? other->GetRect().right - rect.left : 0;
}
