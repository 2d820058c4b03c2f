// The base window: construction, the child list, geometry, scrolling, the update and drawing
// passes. Input, focus and text are in JWindowInput.cpp, placement in JWindowPlacement.cpp.
#include "engine/ui/JWindow.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "engine/blit/BlitType.h"
#include "engine/blit/PaletteBlendBlit.h"
#include "engine/blit/TileBlit.h"
#include "engine/blit/TransparentMaskBlit.h"
#include "engine/core/SmallBlockPool.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Frame.h"
#include "engine/graphics/ProxyFrame.h"
#include "engine/graphics/ScreenFrame.h"
#include "engine/ui/JMessageWindow.h"
#include "engine/ui/JScrollBar.h"
#include "engine/ui/ScreenWindow.h"
#include "engine/ui/SkinTheme.h"
#include "engine/ui/WindowToolkit.h"

namespace {

// Thickness in pixels of each automatic scroll bar; it is taken off the client size and fixes
// where the bars are placed.
constexpr int kScrollBarThickness = 15;

CBlitType* TextureWrapType() { return GetBlitTypes().textureWrap; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Watches

CJWindowWatch::CJWindowWatch(CJWindow* window) { Set(window); }

// Detaching on destruction keeps a watch that leaves scope from staying in the window's list.
CJWindowWatch::~CJWindowWatch() { Set(nullptr); }

// A watch on the stack links itself into the window's list and unlinks itself in its destructor;
// GCC cannot see the unlinking when it inlines this into a caller and warns of a dangling address.
#pragma GCC diagnostic push
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
// A window's watches form a doubly linked list whose head is its watches field. Set first removes
// this watch from the old window's list, then pushes it at the head of the new one. Setting null
// leaves it detached and empty.
void CJWindowWatch::Set(CJWindow* window) {
    if (watched != nullptr) {
        if (previous != nullptr) {
            previous->next = next;
        } else {
            watched->watches = next;
        }
        if (next != nullptr) {
            next->previous = previous;
        }
    }
    watched = window;
    previous = nullptr;
    next = nullptr;
    if (window != nullptr) {
        next = window->watches;
        if (next != nullptr) {
            next->previous = this;
        }
        window->watches = this;
    }
}
#pragma GCC diagnostic pop

// ---------------------------------------------------------------------------------------------
// Construction and destruction

void* CJWindow::operator new(size_t size) { return PoolAlloc(static_cast<uint32_t>(size)); }

// The block goes back to the pool with the size it was allocated with; the sized delete supplies
// that size.
void CJWindow::operator delete(void* block, size_t size) { PoolFree(block, static_cast<uint32_t>(size)); }

CJWindow::CJWindow(CJWindow* parentWindow, const char* initialText) { Init(parentWindow, initialText); }

CJWindow::CJWindow(CJWindow* parentWindow, const CString& initialText) { Init(parentWindow, initialText.GetText()); }

// The theme comes from the parent when it has one, otherwise the default. The theme's
// ApplyToWindow runs after the colour defaults, so it can override them.
void CJWindow::Init(CJWindow* parentWindow, const char* initialText) {
    closeRequested = false;
    font = GetDefaultWindowFont();
    theme = nullptr;
    if (parentWindow != nullptr) {
        SetTheme(parentWindow->theme);
    }
    if (theme == nullptr) {
        SetTheme(GetDefaultTheme());
    }
    backColor = CColor(186, 186, 186, 255);
    textColor = CColor(0, 0, 0, 255);
    focusColor = CColor(96, 86, 79, 255);
    extraColor = CColor(101, 91, 85, 255);
    borderColor = CColor(0, 0, 0, 255);
    static const CColor kHighlight(63, 154, 255, 255);
    highlightColor = kHighlight;
    if (theme != nullptr) {
        theme->ApplyToWindow(this, parentWindow);
    }
    // Transparency is inherited from the parent at creation only; later changes to the parent do
    // not reach existing children.
    transparent = parentWindow != nullptr && parentWindow->transparent;
    const int unit = GetLayoutUnit();
    // Margin and spacing default to four layout units. They are stored as 8-bit values.
    margin = static_cast<int8_t>(unit * 4);
    spacing = static_cast<int8_t>(unit * 4);
    // The first window to get here sets the shared default bevel width to two layout units; every
    // later window copies that value.
    if (GetDefaultBevelWidth() < 0) {
        SetDefaultBevelWidth(unit * 2);
    }
    bevel = static_cast<int8_t>(GetDefaultBevelWidth());
    PrepareToolkitOnFirstWindow();
    // The qualified call runs the base SetText; during this constructor a derived override is not
    // yet in effect in any case.
    if (initialText != nullptr) {
        CJWindow::SetText(initialText);
    }
}

CJWindow::~CJWindow() {
    if (settingsName != nullptr) {
        (void)SaveSettings(settingsName, settingsWithSize);
    }
    // Children go first, while this window's links and scroll state are still in place for their
    // Unlink calls.
    DestroyChildren();
    // A window destroyed by its parent is still linked there; its ownership was taken first.
    if (parent != nullptr) {
        parent->Unlink(this);
    }
    // Freed after the children so any scroll bar among them has already cleared its pointer here.
    scroll.reset();
    // Whoever still follows this window learns that it is gone.
    while (watches != nullptr) {
        watches->Set(nullptr);
    }
}

bool CJWindow::Close() {
    // Close removes the window through its parent, so a window without a parent is not deleted by
    // it. Returning true lets CloseAllChildren go on to the next child.
    DeleteSelf();
    return true;
}

// The window may be destroyed inside this call, so callers must not touch it afterwards.
void CJWindow::DeleteSelf() {
    if (parent != nullptr) {
        parent->DestroyChild(this);
    }
}

std::unique_ptr<CJWindow> CJWindow::TakeOwned(CJWindow* child) {
    // A linear search by raw pointer. A pointer this window does not own gives null, and the owned
    // list is left as it was.
    const auto found = std::ranges::find(ownedChildren, child, &std::unique_ptr<CJWindow>::get);
    if (found == ownedChildren.end()) {
        return nullptr;
    }
    std::unique_ptr<CJWindow> owned = std::move(*found);
    ownedChildren.erase(found);
    return owned;
}

// The child is destroyed when doomed goes out of scope at the end of this method. A null or
// unowned pointer destroys nothing.
void CJWindow::DestroyChild(CJWindow* child) {
    // Taken out of the owned list before it goes: its destructor may add or destroy windows here,
    // and it leaves the links itself.
    const std::unique_ptr<CJWindow> doomed = TakeOwned(child);
}

void CJWindow::DestroyChildren() {
    // Each destruction unlinks the current front child, which moves the next one to the front for
    // the loop.
    while (frontChild != nullptr) {
        DestroyChild(frontChild);
    }
}

bool CJWindow::CloseAllChildren() {
    // Children are closed from the back, and the loop stops at the first one that refuses.
    while (backChild != nullptr) {
        if (!backChild->Close()) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Tree

void CJWindow::Invalidate() {
    // Only a screen window at the root records the repaint. A tree that is not attached under a
    // screen window ignores invalidation.
    CJWindow* top = this;
    while (top->parent != nullptr) {
        top = top->parent;
    }
    if (top->IsScreenWindow()) {
        static_cast<CScreenWindow*>(top)->MarkInvalidated();
    }
}

// This window takes ownership, and the child goes to the front or back of the sibling list. Draw
// walks from back to front, so the front child is drawn last and appears on top.
void CJWindow::Link(std::unique_ptr<CJWindow> owned, bool atFront) {
    CJWindow* child = owned.get();
    ownedChildren.push_back(std::move(owned));
    child->parent = this;
    Invalidate();
    if (atFront) {
        child->previous = nullptr;
        child->next = frontChild;
        if (frontChild != nullptr) {
            frontChild->previous = child;
        } else {
            backChild = child;
        }
        frontChild = child;
    } else {
        child->next = nullptr;
        child->previous = backChild;
        if (backChild != nullptr) {
            backChild->next = child;
        } else {
            frontChild = child;
        }
        backChild = child;
    }
}

// If the incoming child's own front child is not a shown tab stop, keyboard navigation is switched
// on briefly so NextTabStop finds one, and that stop is activated. The global flag is then
// restored.
void CJWindow::RestFocusOnTabStop(CJWindow* child) {
    CJWindow* front = child->frontChild;
    if (front == nullptr || (front->tabStop && front->IsShown())) {
        return;
    }
    const bool saved = IsKeyboardNavigation();
    SetKeyboardNavigation(true);
    if (CJWindow* target = front->NextTabStop()) {
        child->ActivateChild(target);
    }
    SetKeyboardNavigation(saved);
}

CJWindow* CJWindow::AddChild(std::unique_ptr<CJWindow> owned, ::Place placement, CJWindow* reference, int dx, int dy,
                             PlaceFlags flags) {
    CJWindow* child = owned.get();
    if (child == nullptr) {
        return nullptr;
    }
    RestFocusOnTabStop(child);
    const bool wasEmpty = frontChild == nullptr;
    // AddChild links at the back, so the new child is drawn below its existing siblings.
    Link(std::move(owned), false);
    if (placement != Place::Keep) {
        child->Place(placement, reference, dx, dy, flags);
    } else {
        // SetRect with the child's own rect recomputes its absolute, visible and clip rects
        // relative to this parent.
        child->SetRect(child->rect);
    }
    // The parent grows to hold the child unless KeepParentSize is set. GrowWithoutMargin uses a
    // gap of 0 instead of the default.
    if (!HasFlag(flags, PlaceFlags::KeepParentSize)) {
        GrowToFit(child, HasFlag(flags, PlaceFlags::GrowWithoutMargin) ? 0 : kDefaultGap);
    }
    // Only the first child of a focused window takes focus; later back children do not take it
    // from the front child.
    if (wasEmpty && focus) {
        child->SetFocus(true);
    }
    return child;
}

CJWindow* CJWindow::AddChildFront(std::unique_ptr<CJWindow> owned, ::Place placement, CJWindow* reference, int dx,
                                  int dy, PlaceFlags flags) {
    CJWindow* child = owned.get();
    if (child == nullptr) {
        return nullptr;
    }
    RestFocusOnTabStop(child);
    CJWindow* formerFront = frontChild;
    Link(std::move(owned), true);
    if (placement != Place::Keep) {
        child->Place(placement, reference, dx, dy, flags);
    } else {
        child->SetRect(child->rect);
    }
    // A front child added to a focused window takes focus from the previous front child.
    if (focus) {
        if (formerFront != nullptr) {
            formerFront->SetFocus(false);
        }
        child->SetFocus(true);
    }
    return child;
}

// Returns null for null or for a window that is not a direct child; otherwise the caller becomes
// the owner.
std::unique_ptr<CJWindow> CJWindow::RemoveChild(CJWindow* child) {
    if (child == nullptr || child->parent != this) {
        return nullptr;
    }
    Unlink(child);
    return TakeOwned(child);
}

// Besides unlinking, this clears a scroll-bar pointer that names the child. If the child had
// focus, focus moves to the new front child.
void CJWindow::Unlink(CJWindow* child) {
    if (child == nullptr || child->parent != this) {
        return;
    }
    Invalidate();
    if (child->previous != nullptr) {
        child->previous->next = child->next;
    } else {
        frontChild = child->next;
    }
    if (child->next != nullptr) {
        child->next->previous = child->previous;
    } else {
        backChild = child->previous;
    }
    child->parent = nullptr;
    child->next = nullptr;
    child->previous = nullptr;
    if (scroll != nullptr) {
        if (scroll->vertical == static_cast<void*>(child)) {
            scroll->vertical = nullptr;
        }
        if (scroll->horizontal == static_cast<void*>(child)) {
            scroll->horizontal = nullptr;
        }
    }
    if (child->focus && frontChild != nullptr) {
        frontChild->SetFocus(true);
    }
}

// Ancestors are activated first, so the whole chain up to the root comes to the front. A child
// that already has focus is ignored.
void CJWindow::ActivateChild(CJWindow* child) {
    if (child == nullptr || child->parent != this || child->focus) {
        return;
    }
    if (!focus && parent != nullptr) {
        parent->ActivateChild(this);
    }
    if (child == frontChild) {
        return;
    }
    if (focus && frontChild != nullptr) {
        frontChild->SetFocus(false);
    }
    Invalidate();
    // Close the list into a ring and open it just before the child.
    backChild->next = frontChild;
    frontChild->previous = backChild;
    backChild = child->previous;
    backChild->next = nullptr;
    child->previous = nullptr;
    frontChild = child;
    if (focus) {
        child->SetFocus(true);
    }
}

void CJWindow::SendChildToBack(CJWindow* child) {
    // Removing and adding back at the back with Keep and KeepParentSize changes only the order,
    // not the geometry or the parent's size.
    if (child == nullptr || child->parent != this || frontChild == backChild) {
        return;
    }
    AddChild(RemoveChild(child), Place::Keep, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::KeepParentSize);
}

void CJWindow::NotifyParent(WindowNotice code) {
    if (parent != nullptr) {
        parent->Notify(this, code);
    }
}

// Notices travel up the chain with the original child. A FirstDraw notice stops at the first
// window that receives it.
void CJWindow::Notify(CJWindow* child, WindowNotice code) {
    if (code != WindowNotice::FirstDraw && parent != nullptr) {
        parent->Notify(child, code);
    }
}

CJWindow* CJWindow::FindChild(const char* childText) const {
    for (CJWindow* child = frontChild; child != nullptr; child = child->next) {
        // Text is compared by value; a null text matches a child with empty text. The first match
        // from the front wins.
        if (child->text == (childText != nullptr ? childText : "")) {
            return child;
        }
    }
    return nullptr;
}

int CJWindow::CountChildren() const {
    int n = 0;
    for (CJWindow* child = frontChild; child != nullptr; child = child->next) {
        ++n;
    }
    return n;
}

CJWindow* CJWindow::GetRootWindow() {
    CJWindow* root = this;
    while (root->parent != nullptr) {
        root = root->parent;
    }
    return root;
}

CScreenWindow* CJWindow::GetScreenWindow() {
    CJWindow* root = GetRootWindow();
    return root->IsScreenWindow() ? static_cast<CScreenWindow*>(root) : nullptr;
}

CJWindow* CJWindow::OpenPopup(std::unique_ptr<CJWindow> window, ::Place kind) {
    // A popup becomes the front child of this window's parent, so it is a sibling of this window.
    // A window with no parent hosts the popup itself.
    CJWindow* host = parent != nullptr ? parent : this;
    return host->AddChildFront(std::move(window), kind, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
}

CJWindow* CJWindow::OpenModal(std::unique_ptr<CJWindow> window, ::Place kind) {
    if (window != nullptr) {
        window->SetModal(true);
    }
    return OpenPopup(std::move(window), kind);
}

CJWindow* CJWindow::AddChildCentred(std::unique_ptr<CJWindow> child) {
    CJWindow* added = AddChild(std::move(child), Place::Centered, nullptr, kDefaultGap, kDefaultGap, PlaceFlags::None);
    // The child is added at the back and then activated, which moves it to the front.
    ActivateChild(added);
    return added;
}

void CJWindow::ShowMessage(CJWindow* messageParent, const CString& title, const CString& message) {
    OpenModal(std::make_unique<CJMessageWindow>(messageParent, title, message, CString(), nullptr), Place::Centered);
}

void CJWindow::ShowMessageBox(const char* title, const char* message) {
    ShowMessage(this, CString(title), CString(message));
}

void CJWindow::UpdateCommandState() {
    for (CJWindow* child = frontChild; child != nullptr; child = child->next) {
        child->UpdateCommandState();
    }
}

void CJWindow::RelayToShownChildren() {
    if (!IsShown()) {
        return;
    }
    for (CJWindow* child = frontChild; child != nullptr; child = child->next) {
        child->RelayToShownChildren();
    }
}

// No part of the program gives a window a settings name, so these never run.
bool CJWindow::LoadSettings(const char*, bool) { return false; }
bool CJWindow::SaveSettings(const char*, bool) { return false; }

// ---------------------------------------------------------------------------------------------
// Geometry

void CJWindow::SetRect(const CRect& newRect) {
    // The old rects are kept so the window is invalidated only when one of the four actually
    // changes.
    const CRect before = rect;
    const CRect absoluteBefore = absoluteRect;
    const CRect visibleBefore = visibleRect;
    const CRect clipBefore = clipRect;
    rect = newRect;
    // The content size is the scroll extent where one is set on that axis, otherwise the window's
    // own size.
    contentWidth = scroll != nullptr && scroll->extentWidth != 0 ? scroll->extentWidth : rect.Width();
    contentHeight = scroll != nullptr && scroll->extentHeight != 0 ? scroll->extentHeight : rect.Height();
    absoluteRect = rect;
    visibleRect = rect;
    if (parent != nullptr) {
        // The absolute rect is the relative rect moved by the parent's absolute origin, less the
        // parent's scroll offset. The visible rect is then that rect cut to the parent's visible
        // rect. An empty result becomes a zero rect, which Draw skips.
        absoluteRect = rect.Moved(parent->absoluteRect.left - parent->GetScrollX(),
                                  parent->absoluteRect.top - parent->GetScrollY());
        const CRect& pv = parent->visibleRect;
        visibleRect = CRect(std::max(absoluteRect.left, pv.left), std::max(absoluteRect.top, pv.top),
                            std::min(absoluteRect.right, pv.right), std::min(absoluteRect.bottom, pv.bottom));
        if (visibleRect.IsEmpty()) {
            visibleRect = CRect();
        }
    }
    // The clip is the visible part in this window's own content coordinates. Absolute left 100,
    // visible left 120 and no scroll give a clip left of 20.
    clipRect = visibleRect.Moved(GetScrollX() - absoluteRect.left, GetScrollY() - absoluteRect.top);
    if (rect != before || absoluteRect != absoluteBefore || visibleRect != visibleBefore || clipRect != clipBefore) {
        Invalidate();
    }
    // Automatic bars may be created, removed or moved here, since the window size changed.
    if (scroll != nullptr && scroll->automaticBars) {
        UpdateScrollBars();
    }
    // Children keep their relative rects but must recompute their absolute rects, which depend on
    // this window's position.
    for (CJWindow* child = frontChild; child != nullptr; child = child->next) {
        child->SetRect(child->rect);
    }
}

void CJWindow::SetSize(int width, int height) {
    SetRect(CRect(rect.left, rect.top, rect.left + width, rect.top + height));
}

void CJWindow::SetWidth(int width) { SetRect(CRect(rect.left, rect.top, rect.left + width, rect.bottom)); }

void CJWindow::SetHeight(int height) { SetRect(CRect(rect.left, rect.top, rect.right, rect.top + height)); }

void CJWindow::MoveTo(int x, int y) { SetRect(CRect(x, y, x + rect.Width(), y + rect.Height())); }

void CJWindow::SetX(int x) { MoveTo(x, rect.top); }

void CJWindow::SetY(int y) { MoveTo(rect.left, y); }

void CJWindow::SetBounds(int x, int y, int width, int height) { SetRect(CRect(x, y, x + width, y + height)); }

int CJWindow::GetClientWidth() const {
    const bool bar = scroll != nullptr && scroll->vertical != nullptr;
    // A vertical bar narrows the client area. A width of 200 with a bar and a client left of 0
    // gives 185.
    return rect.Width() - (bar ? kScrollBarThickness : 0) - GetClientLeft();
}

int CJWindow::GetClientHeight() const {
    const bool bar = scroll != nullptr && scroll->horizontal != nullptr;
    return rect.Height() - (bar ? kScrollBarThickness : 0) - GetClientTop();
}

// Returns the client area, inset on each side and cut to the visible rect, in content coordinates.
// Returns false, leaving out untouched, when nothing is visible.
bool CJWindow::GetVisibleClientRect(int insetX, int insetY, CRect* out) const {
    CRect client(absoluteRect.left + GetClientLeft() + insetX, absoluteRect.top + GetClientTop() + insetY,
                 absoluteRect.left + GetClientLeft() + GetClientWidth() - insetX,
                 absoluteRect.top + GetClientTop() + GetClientHeight() - insetY);
    CRect result(std::max(client.left, visibleRect.left), std::max(client.top, visibleRect.top),
                 std::min(client.right, visibleRect.right), std::min(client.bottom, visibleRect.bottom));
    if (result.IsEmpty()) {
        return false;
    }
    if (out != nullptr) {
        *out = result.Moved(GetScrollX() - absoluteRect.left, GetScrollY() - absoluteRect.top);
    }
    return true;
}

bool CJWindow::IsInsideVisible(const CWindowPoint& point) const {
    return point.x >= visibleRect.left && point.x < visibleRect.right && point.y >= visibleRect.top &&
           point.y < visibleRect.bottom;
}

// ---------------------------------------------------------------------------------------------
// Scrolling

CJScrollState* CJWindow::GetScrollState() {
    // The scroll state is created on first use. FreeScrollStateIfZero drops it again when it holds
    // nothing, so windows that never scroll carry no state.
    if (scroll == nullptr) {
        scroll = std::make_unique<CJScrollState>();
    }
    return scroll.get();
}

void CJWindow::FreeScrollStateIfZero() {
    if (scroll != nullptr && scroll->IsZero()) {
        scroll.reset();
    }
}

void CJWindow::SetScrollExtent(int width, int height) {
    CJScrollState* state = GetScrollState();
    const bool changed = state->extentWidth != width || state->extentHeight != height;
    state->extentWidth = width;
    state->extentHeight = height;
    // This may free the state, so state must not be used after this line.
    FreeScrollStateIfZero();
    if (changed) {
        // SetRect runs only when the extent changed, to refresh the content size and the bars.
        SetRect(rect);
    }
}

void CJWindow::SetScrollPosition(int x, int y) {
    CJScrollState* state = GetScrollState();
    // x is clamped to the extent minus the client width, then to 0. Extent 500, client 185 and x
    // 400 give 315. With no extent set, only the lower bound applies.
    if (state->extentWidth != 0 && x > state->extentWidth - GetClientWidth()) {
        x = state->extentWidth - GetClientWidth();
    }
    if (state->extentHeight != 0 && y > state->extentHeight - GetClientHeight()) {
        y = state->extentHeight - GetClientHeight();
    }
    state->scrollX = std::max(x, 0);
    state->scrollY = std::max(y, 0);
    FreeScrollStateIfZero();
    // SetRect always runs so children's absolute rects follow the new scroll offset.
    SetRect(rect);
}

void CJWindow::SetScrollX(int x) {
    if (x != GetScrollX()) {
        SetScrollPosition(x, GetScrollY());
    }
}

void CJWindow::SetScrollY(int y) {
    if (y != GetScrollY()) {
        SetScrollPosition(GetScrollX(), y);
    }
}

void CJWindow::EnableScrollBars(bool on) {
    CJScrollState* state = GetScrollState();
    state->automaticBars = on;
    if (!on) {
        // The bar pointers are cleared as each bar leaves this window.
        DestroyChild(state->vertical);
        DestroyChild(state->horizontal);
    }
    FreeScrollStateIfZero();
    if (on) {
        UpdateScrollBars();
    }
}

void CJWindow::UpdateScrollBars() {
    CJScrollState* state = GetScrollState();
    const int w = rect.Width();
    const int h = rect.Height();
    // A vertical bar is needed when the extent is taller than the window. It is also needed when
    // the content fits only by up to a bar's thickness but is wider than the window, because the
    // horizontal bar will take that height. Height 200, extent height 190, width 300, extent width
    // 400: 200 < 205 and 300 < 400.
    const bool verticalNeeded =
        h < state->extentHeight || (h < state->extentHeight + kScrollBarThickness && w < state->extentWidth);
    const bool horizontalNeeded =
        verticalNeeded ? w < state->extentWidth + kScrollBarThickness : w < state->extentWidth;
    // A bar is made only when the window is large enough to hold it with room to spare. The limits
    // are higher when the other bar is also needed.
    const bool verticalRoom = horizontalNeeded ? (w > 30 && h > 60) : (w > 15 && h > 45);
    const bool horizontalRoom = verticalNeeded ? (h > 30 && w > 60) : (h > 15 && w > 45);
    // Removing a bar also resets the scroll offset on its axis to 0. A new bar is added keeping
    // its rect and without growing this window, and Configure ties it back to this window as its
    // owner.
    const auto ensure = [this](CJScrollBar*& bar, bool wanted, bool vertical, int32_t& offset) {
        if (!wanted) {
            DestroyChild(bar);
            bar = nullptr;
            offset = 0;
            return;
        }
        if (bar == nullptr) {
            bar = AddChild(std::make_unique<CJScrollBar>(this, vertical), Place::Keep, nullptr, 0, 0,
                           PlaceFlags::KeepParentSize | PlaceFlags::GrowWithoutMargin);
            bar->Configure(this);
        }
    };
    // The bar pointers are cleared before a bar goes, as its destruction unlinks it from this window.
    ensure(state->vertical, verticalNeeded && verticalRoom, true, state->scrollY);
    ensure(state->horizontal, horizontalNeeded && horizontalRoom, false, state->scrollX);
    // Bars are repositioned every time, even when none were added or removed, since the size or
    // scroll may have changed.
    PositionScrollBars();
}

void CJWindow::PositionScrollBars() {
    CJScrollState* state = scroll.get();
    const int w = rect.Width();
    const int h = rect.Height();
    const int sx = state->scrollX;
    const int sy = state->scrollY;
    if (CJScrollBar* bar = state->vertical) {
        // Bars are placed in content coordinates shifted by the scroll offset, so they stay still
        // in view while the content scrolls. The vertical bar stops above the horizontal bar when
        // both exist.
        const CRect place(w - kScrollBarThickness + sx, GetClientTop() + sy, w + sx,
                          h - (state->horizontal != nullptr ? kScrollBarThickness : 0) + sy);
        if (bar->GetRect() != place) {
            bar->SetRect(place);
        }
        const int clientHeight = h - GetClientTop() - (state->horizontal != nullptr ? kScrollBarThickness : 0);
        // The range runs from 0 to the extent minus the visible client height. The position is set
        // silently, so updating the bar does not scroll the window again.
        bar->SetRange(0.0f, static_cast<float>(state->extentHeight - clientHeight));
        bar->SetPosition(static_cast<float>(sy), true);
    }
    if (CJScrollBar* bar = state->horizontal) {
        const CRect place(GetClientLeft() + sx, h - kScrollBarThickness + sy,
                          w - (state->vertical != nullptr ? kScrollBarThickness : 0) + sx, h + sy);
        if (bar->GetRect() != place) {
            bar->SetRect(place);
        }
        bar->SetRange(0.0f, static_cast<float>(state->extentWidth - GetClientWidth()));
        bar->SetPosition(static_cast<float>(sx), true);
    }
}

// ---------------------------------------------------------------------------------------------
// Update and drawing

void CJWindow::Update(float seconds) {
    // Watches the next sibling so its deletion during the current child's update can be detected.
    CJWindowWatch nextChild;
    for (CJWindow* child = frontChild; child != nullptr;) {
        // The next child is fetched first: a child may close itself during its own update. One
        // that closes a sibling ends this pass; the rest update next time.
        nextChild.Set(child->next);
        const bool hadNext = child->next != nullptr;
        child->Update(seconds);
        // If the child had a next sibling but the watch is now empty, that sibling was destroyed,
        // and the pass stops here.
        if (hadNext && !nextChild) {
            break;
        }
        child = nextChild.Get();
    }
    // Automatic bars are checked every update, so changes in extent made during children's updates
    // show up.
    if (scroll != nullptr && scroll->automaticBars) {
        UpdateScrollBars();
    }
    // A requested close runs last, after the children, because Close may destroy this window.
    if (closeRequested) {
        (void)Close();
    }
}

void CJWindow::DrawChild(CJWindow* child, CFrameInterface* surface) {
    // Draw always passes children a proxy frame, so the cast relies on being called from Draw.
    auto* proxy = static_cast<COffsetClippedProxyFrame*>(surface);
    const int savedX = proxy->GetOffsetPartX();
    const int savedY = proxy->GetOffsetPartY();
    const CRect savedClip = proxy->GetClipRect();
    // The offset maps the child's content coordinates onto the surface, and the child's clip rect
    // limits its drawing to its visible part.
    proxy->SetOffset(child->GetScrollX() - child->absoluteRect.left, child->GetScrollY() - child->absoluteRect.top);
    proxy->SetClipRect(child->clipRect);
    child->Draw(surface);
    // The outline is drawn in this window's coordinates and clip, after the child, so it can sit
    // one pixel outside the child. The focus colour is used when keyboard navigation is on and the
    // child has focus; otherwise only outlined children get the border colour.
    if (child->tabStop || child->outline) {
        const bool focusRing = child->focus && IsKeyboardNavigation();
        if (focusRing || child->outline) {
            proxy->SetOffset(GetScrollX() - absoluteRect.left, GetScrollY() - absoluteRect.top);
            proxy->SetClipRect(clipRect);
            child->DrawOutline(surface, focusRing ? focusColor : borderColor);
        }
    }
    proxy->SetOffset(savedX, savedY);
    proxy->SetClipRect(savedClip);
}

void CJWindow::Draw(CFrameInterface* surface) {
    if (surface == nullptr) {
        return;
    }
    // Children draw through an offset proxy; a plain frame gets one for the length of this pass.
    std::optional<COffsetClippedProxyFrame> local;
    CFrameInterface* target = surface;
    // Only the outermost Draw call wraps a plain frame. Nested calls already receive a proxy and
    // reuse it.
    if (dynamic_cast<COffsetClippedProxyFrame*>(surface) == nullptr) {
        CRect bounds;
        surface->GetBounds(&bounds);
        local.emplace(surface);
        local->SetClipRect(bounds);
        target = &*local;
    }
    // A FirstDraw notice may destroy this window; the watch lets the pass stop without touching it
    // afterwards.
    CJWindowWatch self(this);
    // Walking from back to front draws the front child last, on top. Each child gets its FirstDraw
    // notice once, just before it is first drawn.
    for (CJWindow* child = backChild; child != nullptr; child = child->previous) {
        if (!child->firstDrawn) {
            child->firstDrawn = true;
            child->Notify(nullptr, WindowNotice::FirstDraw);
            if (!self) {
                return;
            }
        }
        // Hidden children and children whose visible rect was emptied to zero are skipped.
        if (child->visibleRect.right > 0 && child->visibleRect.bottom > 0 && child->IsShown()) {
            DrawChild(child, target);
        }
    }
    // With both bars present, the square between their ends is filled with the background texture
    // at its scrolled position.
    if (scroll != nullptr && scroll->vertical != nullptr && scroll->horizontal != nullptr) {
        const int w = rect.Width();
        const int h = rect.Height();
        const CRect corner(w - kScrollBarThickness + scroll->scrollX, h - kScrollBarThickness + scroll->scrollY,
                           w + scroll->scrollX, h + scroll->scrollY);
        if (CFrame* texture = GetBackgroundTexture()) {
            target->Blit(texture, corner, corner, TextureWrapType());
        }
    }
}

void CJWindow::DrawOutline(CFrameInterface* surface, const CColor& color) {
    surface->DrawRectOutline(CRect(rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1), color);
}

CFrame* CJWindow::GetBackgroundTexture() {
    if (theme != nullptr) {
        if (CFrame* texture = theme->GetWindowTexture(this)) {
            return texture;
        }
    }
    // A theme texture takes precedence; otherwise the shared texture depends on whether the window
    // is active.
    return GetWindowTexture(IsActive() ? WindowTexture::kWindow : WindowTexture::kInactiveWindow);
}

int CJWindow::GetLayoutUnit() const { return LayoutUnitOf(font); }

void CJWindow::DrawBevel(const CFont* bevelFont, CFrameInterface* surface, const CRect& area, bool raised, int edges,
                         int strength) {
    // The bevel is one layout unit thick, in pixels; a unit of 0, an empty area or no surface
    // draws nothing.
    const int n = LayoutUnitOf(bevelFont);
    if (n == 0 || area.IsEmpty() || surface == nullptr) {
        return;
    }
    const BevelShades& shades = GetBevelShades();
    // Only a strength of exactly 1 picks the stronger shades; any other value picks the weaker
    // ones.
    const bool strong = strength == 1;
    const CColor& whiteShade = strong ? shades.white48 : shades.white24;
    const CColor& blackShade = strong ? shades.black160 : shades.black128;
    const CColor& light = raised ? whiteShade : blackShade;
    const CColor& dark = raised ? blackShade : whiteShade;
    const uint8_t* lightTable =
        raised ? (strong ? shades.remap245 : shades.remap200) : (strong ? shades.remap40 : shades.remap80);
    const uint8_t* darkTable =
        raised ? (strong ? shades.remap40 : shades.remap80) : (strong ? shades.remap245 : shades.remap200);
    const bool remap = surface->GetBitsPerPixel() == 8 && lightTable != nullptr && darkTable != nullptr;
    // 8-bit surfaces with remap tables shade the existing pixels; other surfaces are filled flat.
    // Raised bevels are light at the top and left and dark at the right and bottom; sunken bevels
    // swap the two.
    const auto box = [&](int x1, int y1, int x2, int y2, bool lightSide) {
        if (remap) {
            surface->RemapBox(x1, y1, x2, y2, lightSide ? lightTable : darkTable);
        } else {
            surface->FillBox(x1, y1, x2, y2, lightSide ? light : dark);
        }
    };
    const int l = area.left;
    const int t = area.top;
    const int r = area.right;
    const int b = area.bottom;
    // Bit 2 is the top, 1 the left, 4 the right and 8 the bottom. Ring i is inset by i, and the
    // right and bottom strips start one pixel in so the top and left own the corners. With two
    // units on (0,0,10,10), the top rows cover x 0..10 at y 0 and x 1..9 at y 1.
    for (int i = 0; i < n; ++i) {
        if ((edges & 2) != 0) {
            box(l + i, t + i, r - i, t + i + 1, true);
        }
        if ((edges & 1) != 0) {
            box(l + i, t + i, l + i + 1, b - i, true);
        }
        if ((edges & 4) != 0) {
            box(r - i - 1, t + i + 1, r - i, b - i - 1, false);
        }
        if ((edges & 8) != 0) {
            box(l + i + 1, b - i - 1, r - i, b - i, false);
        }
    }
}

// Only the direct parent's enabled flag is checked, not the ancestors above it.
bool CJWindow::IsDimmed() const { return !enabled || (parent != nullptr && !parent->enabled); }

void CJWindow::DrawText(CFrameInterface* surface, int x, int y, Justify justification) {
    CBlitType* mask = GetBlitTypes().transparentMask;
    CBlitType* blackBias = GetBlitTypes().blendBlackBias;
    const bool dimmed = IsDimmed();
    // The two blend types are shared, so their alphas are saved and restored around drawing;
    // dimmed text is faded by lowering them.
    const float savedMask = mask->GetAlpha();
    const float savedBias = blackBias->GetAlpha();
    if (dimmed) {
        mask->SetAlpha(0.4f);
        blackBias->SetAlpha(0.6f);
    }
    if (text.IsEmpty() || surface == nullptr) {
        // Nothing to draw.
    } else if (text == "/\\" || text == "\\/") {
        const bool up = text.GetChar(0) == '/';
        for (int row = y - 2; row <= y + 1; ++row) {
            surface->SetPixelColor(x, row, highlightColor);
        }
        const int wingRow = up ? y - 1 : y;
        surface->SetPixelColor(x - 1, wingRow, highlightColor);
        surface->SetPixelColor(x + 1, wingRow, highlightColor);
    } else if (text == "><") {
        surface->DrawLine(x - 3, y - 2, x + 1, y + 2, highlightColor);
        surface->DrawLine(x + 1, y - 2, x - 3, y + 2, highlightColor);
    } else if (font != nullptr) {
        const char* raw = text.GetText();
        if (justification == Justify::Center) {
            x -= font->GetTextWidth(raw) / 2;
        } else if (justification == Justify::Right) {
            x -= font->GetTextWidth(raw);
        }
        // A position of 255 skips the underline, and dimmed text never gets one. The underline
        // runs under the accelerator characters, below the line by half a bevel, and is kept
        // inside the window's height.
        if (acceleratorPosition != 255 && !dimmed) {
            const int before = font->GetTextWidth(raw, acceleratorPosition);
            const int span = font->GetTextWidth(raw + acceleratorPosition, acceleratorLength);
            const int row = std::min(y + font->GetLineHeight() + bevel / 2, rect.Height() - 1);
            CColor underline(highlightColor.GetRed(), highlightColor.GetGreen(), highlightColor.GetBlue(),
                             static_cast<int>(mask->GetAlpha() * 255.0f));
            surface->FillBox(x + before + 1, row, x + before + span - 1, row + 1, underline);
        }
        font->DrawText(surface, x, y, raw, Justify::Left, 0);
    }
    mask->SetAlpha(savedMask);
    blackBias->SetAlpha(savedBias);
}
