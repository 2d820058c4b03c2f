// The frame window: frame painting, the close button and dragging.
#include "engine/ui/JFrameWindow.h"

#include <algorithm>

#include "engine/core/LocalizedString.h"
#include "engine/graphics/Font.h"
#include "engine/ui/JButton.h"
#include "engine/ui/ScreenWindow.h"
#include "engine/ui/SkinPainters.h"
#include "engine/ui/SkinTheme.h"
#include "engine/ui/WindowToolkit.h"

namespace {
const CLocalizedString g_closeTip("Close", "Tool-tip of a frame window's close button");
constexpr char kCloseGlyph[] = {24, 0};
constexpr int kCloseSize = 13;
}  // namespace

// Both constructors share InitFrame, so the frame setup is the same whichever text type is given.
CJFrameWindow::CJFrameWindow(CJWindow* parent, const char* text) : CJPanel(parent, text) { InitFrame(); }

CJFrameWindow::CJFrameWindow(CJWindow* parent, const CString& text) : CJPanel(parent, text) { InitFrame(); }

CJFrameWindow::~CJFrameWindow() {
    if (CScreenWindow* screen = GetScreenWindow()) {
        screen->HideToolTip();
    }
}

void CJFrameWindow::InitFrame() {
    movable = true;
    closeButton = nullptr;
    // Without a theme there is no painter, and DrawFrame then paints nothing.
    framePainter = GetTheme() != nullptr ? GetTheme()->CreateFramePainter(this) : nullptr;
    if (GetTextString().IsNotEmpty() && GetFont() != nullptr) {
        // A titled frame grows to fit its title's width plus 3 and the font's height, but is never
        // shrunk here.
        SetSize(std::max(GetWidth(), GetFont()->GetTextWidth(GetText()) + 3),
                std::max(GetHeight(), FontHeightOf(GetFont())));
    }
    // Also the bevel of windows created later; it equals the toolkit's first default.
    SetBevelUnits(2);
}

int CJFrameWindow::GetClientTop() const {
    // An untitled frame's client area starts at the top. A titled one reserves the font height
    // plus four layout units and 2 pixels.
    if (GetTextString().IsEmpty()) {
        return 0;
    }
    const int height = FontHeightOf(GetFont());
    return height + LayoutUnitOf(GetFont()) * 4 + 2;
}

void CJFrameWindow::DrawFrame(CFrameInterface* surface) {
    if (framePainter != nullptr) {
        framePainter->Draw(surface);
    }
}

void CJFrameWindow::Draw(CFrameInterface* surface) {
    DrawFrame(surface);
    CJWindow::Draw(surface);
}

void CJFrameWindow::AddCloseButton() {
    // A second call leaves the existing button alone.
    if (closeButton != nullptr) {
        return;
    }
    auto button = std::make_unique<CJButton>(this, kCloseGlyph);
    button->SetSize(kCloseSize, kCloseSize);
    button->SetTabStop(false);
    button->SetToolTip(g_closeTip.GetText());
    // AddChild takes ownership of the button; only the raw pointer is kept to recognise its
    // notices and to re-place it.
    closeButton = AddChild(std::move(button), Place::TopRightOverFrame, nullptr, 2, 2, PlaceFlags::KeepParentSize);
}

void CJFrameWindow::PlaceCloseButton() {
    // The button is re-placed only while it is still a child of this frame, with the same
    // placement as when it was added.
    if (closeButton != nullptr && closeButton->GetParent() == this) {
        closeButton->Place(Place::TopRightOverFrame, nullptr, 2, 2, PlaceFlags::KeepParentSize);
    }
}

void CJFrameWindow::SetRect(const CRect& newRect) {
    const CRect before = GetRect();
    CJPanel::SetRect(newRect);
    // Only an actual change of the rectangle moves the close button.
    if (GetRect() != before) {
        PlaceCloseButton();
    }
}

void CJFrameWindow::Notify(CJWindow* child, WindowNotice code) {
    // An invocation by the close button closes the frame and returns at once, without passing the
    // notice to the panel.
    if (code == WindowNotice::Invoked && child != nullptr && child == closeButton) {
        (void)Close();
        return;
    }
    CJPanel::Notify(child, code);
}

// ---------------------------------------------------------------------------------------------
// Pointer

bool CJFrameWindow::IsInsideFrame(const CWindowPoint& point) const {
    const CRect& place = GetAbsoluteRect();
    // The test uses absolute coordinates, with the right and bottom edges excluded.
    return point.x >= place.left && point.x < place.right && point.y >= place.top && point.y < place.bottom;
}

bool CJFrameWindow::OnMouseDown(platform::MouseButton button, const CWindowPoint& point) {
    CJWindowWatch self(this);
    // The panel's handling comes first. A handled press, or one whose handler destroyed the frame,
    // ends here.
    if (CJPanel::OnMouseDown(button, point) || !self) {
        return true;
    }
    // A frame swallows presses on its own surface.
    return IsInsideFrame(point);
}

bool CJFrameWindow::OnMouseUp(platform::MouseButton button, const CWindowPoint& point) {
    return CJPanel::OnMouseUp(button, point);
}

bool CJFrameWindow::OnMousePress(platform::MouseButton button, const CWindowPoint& point, bool* keep) {
    CJWindowWatch self(this);
    if (CJPanel::OnMousePress(button, point, keep) || !self) {
        return true;
    }
    // A press outside the frame returns false, so it can go on to other windows.
    if (!IsInsideFrame(point)) {
        return false;
    }
    // CJWindow::OnMouseDown is called directly, skipping the panel's and this class's overrides.
    // keep is set only when that call handles the press, and only when keep is given.
    if (CJWindow::OnMouseDown(button, point) && keep != nullptr) {
        *keep = true;
    }
    return true;
}

bool CJFrameWindow::OnMouse(const CWindowPoint& point, const CWindowPoint& delta, platform::MouseButtons buttons,
                            CSequence**) {
    if (!buttons.Has(platform::MouseButton::Left)) {
        return false;
    }
    // A drag must begin inside the frame. Once the left button is already held, it continues even
    // when the pointer leaves, so fast moves do not drop the frame.
    if (!GetPressedButtons().Has(platform::MouseButton::Left) && !IsInsideFrame(point)) {
        return false;
    }
    if (!movable) {
        return false;
    }
    // The frame moves by the pointer's delta within its parent's coordinates.
    MoveTo(GetRect().left + delta.x, GetRect().top + delta.y);
    return true;
}
