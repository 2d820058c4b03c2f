// The container: fitting to the parent and the frame or separator drawing.
#include "engine/ui/JContainer.h"

#include "engine/graphics/Frame.h"

CJContainer::CJContainer(CJWindow* parent, int width, int height)
    : CJWindow(parent, nullptr), requestedWidth(width), requestedHeight(height) {
    // Two nonzero sizes fix the size. A zero in either direction makes the container fit its
    // parent in that direction.
    if (width != 0 && height != 0) {
        SetSize(width, height);
    } else {
        FitToParent();
    }
}

void CJContainer::FitToParent() {
    const CJWindow* parent = GetParent();
    const CRect& now = GetRect();
    int x = now.left;
    int y = now.top;
    int width = now.Width();
    int height = now.Height();
    // A zero request fills the parent inside a one-pixel margin. With parent 200×100 and request
    // (0, 30), the width is 198 at x = 1. The height keeps the current one, or 30 when the current
    // rect is empty.
    if (requestedWidth == 0) {
        width = parent != nullptr ? parent->GetWidth() - 2 : 2;
        x = 1;
    }
    if (requestedHeight == 0) {
        height = parent != nullptr ? parent->GetHeight() - 2 : 2;
        y = 1;
    }
    if (requestedWidth != 0 && width != requestedWidth && now.IsEmpty()) {
        width = requestedWidth;
    }
    if (requestedHeight != 0 && height != requestedHeight && now.IsEmpty()) {
        height = requestedHeight;
    }
    const CRect wanted(x, y, x + width, y + height);
    if (wanted != now) {
        // fitting is set while SetBounds runs so that the SetRect override does not start a second
        // fit.
        fitting = true;
        SetBounds(x, y, width, height);
        fitting = false;
    }
}

void CJContainer::SetRect(const CRect& newRect) {
    CJWindow::SetRect(newRect);
    // Any other resize of a container that fills its parent is undone by fitting again.
    if (!fitting && (requestedWidth == 0 || requestedHeight == 0)) {
        FitToParent();
    }
}

void CJContainer::Draw(CFrameInterface* surface) {
    CJWindow::Draw(surface);
    if (surface == nullptr) {
        return;
    }
    // A container one pixel thin in either direction is drawn as a separator line in the focus
    // colour, not as a bevelled frame.
    if (GetHeight() == 1 || GetWidth() == 1) {
        surface->DrawLine(0, 0, GetWidth() - 1, GetHeight() - 1, GetFocusColor());
    } else {
        DrawBevel(GetFont(), surface, CRect(0, 0, GetWidth(), GetHeight()), true, 15, 0);
    }
}
