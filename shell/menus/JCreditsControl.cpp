// The credits panel.
#include "shell/menus/JCreditsControl.h"

#include "engine/graphics/Frame.h"
#include "engine/ui/DrawingBrackets.h"
#include "shell/menus/CreditsScroller.h"

namespace {
// The text keeps this far from the panel's edges.
constexpr int kInset = 2;
}  // namespace

// The scroller is built with the font that GetFont returns at construction.
CJCreditsControl::CJCreditsControl(CJWindow* parent, const char* fileName)
    : CJWindow(parent, "~CJCreditsControl"), scroller(std::make_unique<CCreditsScroller>(fileName, GetFont())) {}

CJCreditsControl::~CJCreditsControl() = default;

void CJCreditsControl::Update(float seconds) {
    if (IsVisible()) {
        // Invalidating on each update while visible is what makes Draw run again, so the scrolling
        // advances on screen.
        Invalidate();
    }
    CJWindow::Update(seconds);
}

void CJCreditsControl::Draw(CFrameInterface* surface) {
    if (surface == nullptr) {
        return;
    }
    // The bevel covers the whole window and is drawn before the clip is set, outside the 2-pixel
    // inset.
    if (panel) {
        DrawBevel(GetFont(), surface, CRect(0, 0, GetWidth(), GetHeight()), false, 15, 0);
    }
    CRect area;
    // With no visible area left inside the inset, only the bevel is drawn.
    if (!GetVisibleClientRect(kInset, kInset, &area)) {
        return;
    }
    CScopedClip clip(surface);
    clip.Intersect(area);
    // Without the panel, no background is filled and the text goes over whatever is already on the
    // surface.
    if (panel) {
        surface->FillBox(area.left, area.top, area.right, area.bottom, GetBackColor());
    }
    scroller->Draw(surface, area);
}
