// The base window's placement kinds, growing a parent to fit, and the helpers for rows of buttons.
#include <algorithm>

#include "engine/input/Mouse.h"
#include "engine/ui/JWindow.h"
#include "engine/ui/WindowToolkit.h"

namespace {

// The default dx of a placement kind, from the parent's margin and spacing.
int DefaultDx(int kind, const CJWindow& parent) {
    if ((kind >= 1 && kind <= 4) || kind == 23) {
        return parent.GetMargin();
    }
    if (kind == 9 || kind == 10 || kind == 19 || kind == 22) {
        return 0;
    }
    return parent.GetSpacing();
}

}  // namespace

void CJWindow::Place(int kind, CJWindow* reference, int dx, int dy, int flags) {
    if (kind == 0) {
        return;
    }
    CJWindow* p = parent;
    if (kind == 8 && previous == nullptr) {
        kind = 1;
    }
    const int unit = GetLayoutUnit();
    const bool pixels = (flags & kPlacePixels) != 0;
    if (p != nullptr) {
        dx = dx == kDefaultGap ? DefaultDx(kind, *p) : (pixels ? dx : dx * unit);
        if (dy == kDefaultGap) {
            dy = (kind == 9 || kind == 10) ? p->GetSpacing() : (kind == 22 ? 1 : dx);
        } else if (!pixels) {
            dy *= unit;
        }
    }
    const bool oddReference = (kind >= 7 && kind <= 17 && (kind % 2) == 1) || kind == 20;
    const bool evenReference = (kind >= 8 && kind <= 18 && (kind % 2) == 0) || kind == 21;
    const CJWindow* ref = oddReference ? reference : (evenReference ? previous : nullptr);
    if (p == nullptr || ((oddReference || evenReference) && ref == nullptr)) {
        return;
    }
    const CRect r = ref != nullptr ? ref->GetRect() : CRect();
    const int w = GetWidth();
    int h = GetHeight();
    const int pw = p->GetWidth();
    const int ph = p->GetHeight();
    const int visibleWidth = p->GetVisibleRect().Width();
    const int visibleHeight = p->GetVisibleRect().Height();
    int x = rect.left;
    int y = rect.top;
    bool placed = true;
    switch (kind) {
        case 1:
        case 5:
            x = p->GetClientLeft() + dx;
            y = p->GetClientTop() + dy;
            break;
        case 2:
            x = pw - w - dx;
            y = p->GetClientTop() + dy;
            break;
        case 3:
            x = pw - w - dx;
            y = dy;
            break;
        case 4:
            x = pw - w - dx;
            y = ph - h - dy;
            break;
        case 6:
            x = (visibleWidth - w) / 2;
            y = (visibleHeight - h) / 2;
            if (y + h > visibleHeight) {
                y = visibleHeight - h;
            }
            break;
        case 7:
        case 8:
            x = r.left;
            y = r.bottom + dy;
            break;
        case 9:
        case 10:
            x = r.right - w + dx;
            y = r.bottom + dy;
            break;
        case 11:
        case 12:
            x = (visibleWidth - w) / 2;
            y = r.bottom + dy;
            break;
        case 13:
        case 14:
            x = r.right + dx;
            y = r.top;
            break;
        case 15:
        case 16:
            x = r.right + dx;
            y = r.top - (h - r.Height()) / 2;
            break;
        case 17:
        case 18:
            x = r.right + dx;
            y = r.bottom - h;
            break;
        case 19:
            h = ph;
            x = pw;
            y = 0;
            break;
        case 20:
        case 21:
            x = r.left - w - dx;
            y = r.top;
            break;
        case 22: {
            int px = 0;
            int py = 0;
            CMouse::Get().GetPosition(px, py);
            const CJWindow* root = p->GetRootWindow();
            if (root->GetWidth() - px < w && px - w >= 0) {
                px -= w;
            }
            if (root->GetHeight() - py < h && py - h >= 0) {
                py -= h;
            }
            const int wantedX = px + dx;
            const int wantedY = py + dy;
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
        case 23:
            x = dx;
            y = ph - h - dy;
            break;
        default: placed = false; break;
    }
    if (placed) {
        SetRect(CRect(x, y, x + w, y + h));
    }
    if ((flags & kPlaceNoGrow) == 0) {
        p->GrowToFit(this, (flags & kPlaceGrowNoMargin) != 0 ? 0 : kDefaultGap);
    }
}

void CJWindow::GrowToFit(CJWindow* child, int gap) {
    if (child == nullptr) {
        return;
    }
    const int pad = gap == kDefaultGap ? margin : gap * GetLayoutUnit();
    const int neededWidth = child->GetRect().right + pad;
    const int neededHeight = child->GetRect().bottom + pad;
    if (GetWidth() >= neededWidth && GetHeight() >= neededHeight) {
        return;
    }
    SetSize(std::max(GetWidth(), neededWidth), std::max(GetHeight(), neededHeight));
    if (parent != nullptr) {
        parent->GrowToFit(this, kDefaultGap);
    }
}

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
    bevel = static_cast<int8_t>(n * GetLayoutUnit());
    SetDefaultBevelWidth(bevel);
}

void CJWindow::EqualizeWidths(CJWindow* first, CJWindow* last) {
    int widest = 0;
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
    int x = leftInset + (GetWidth() - (n - 1) * spacing - n * w - leftInset) / 2;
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
    return other != nullptr ? other->GetRect().right - rect.left : 0;
}
