// The base window's input: pointer events walked down the tree, keys and accelerators, focus and
// tab stops, visibility, the text and the colours.
#include <cstdlib>

#include "engine/input/KeyboardState.h"
#include "engine/input/Mouse.h"
#include "engine/input/TypedCodes.h"
#include "engine/ui/JScrollBar.h"
#include "engine/ui/JWindow.h"
#include "engine/ui/ScreenWindow.h"
#include "engine/ui/WindowToolkit.h"

namespace {

// Folds only ASCII a to z to capitals and returns any other value unchanged, so 'q' gives 'Q'
// while '1' or 0xE9 stay as they are; accelerator matching relies on this to ignore case.
int UpperCase(int key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }

// Whether window lies behind from in their parent's list.
bool LiesBehind(const CJWindow* from, const CJWindow* window) {
    // The walk starts after from and only follows next links, so from itself and every sibling in
    // front of it give false.
    for (const CJWindow* w = from->GetNext(); w != nullptr; w = w->GetNext()) {
        if (w == window) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Offers the event to the children from front to back and stops at the first that takes it. The
// walk also stops at a child that was modal before or after its handler ran, so nothing behind a
// modal window sees the event. In that case the result is true only when that child was deleted.
template <typename Offer>
bool CJWindow::WalkChildren(Offer offer) {
    for (CJWindow* child = frontChild; child != nullptr;) {
        // Read before the offer because the handler may change the child's modal flag.
        const bool wasModal = child->modal;
        CJWindowWatch watch(child);
        if (offer(child)) {
            return true;
        }
        // A window deleted while it handled the event counts as having taken it.
        if (!watch || wasModal || child->modal) {
            return !watch;
        }
        // The next link is read only after the watch shows the child still exists.
        child = child->next;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Pointer

bool CJWindow::OfferPress(platform::MouseButton button, const CWindowPoint& point, bool* keep, bool down) {
    bool activated = false;
    // Each shown, enabled child under the point gets the press. The front child also gets it when
    // it is modal, even if the point lies outside it.
    for (CJWindow* child = frontChild; child != nullptr;) {
        if (child->IsShown() && child->enabled) {
            const bool inside = child->IsInsideVisible(point);
            // A modal child behind the front one that misses the point swallows the press without
            // anyone taking it.
            if (!inside && child != frontChild && child->modal) {
                return false;
            }
            if (inside || (child == frontChild && child->modal)) {
                // Only the first hit child that is not already in front is activated, so one press
                // never activates two siblings.
                if (down && !activated && child != frontChild) {
                    activated = true;
                    ActivateChild(child);
                }
                CJWindowWatch watch(child);
                // A down press recurses through the child's own OnMouseDown, and so into its
                // children. Other presses pass keep through unchanged.
                const bool taken = down ? child->OnMouseDown(button, point) : child->OnMousePress(button, point, keep);
                if (taken || !watch) {
                    return true;
                }
            }
        }
        // The walk never passes a modal child, even a hidden, disabled or missed one.
        if (child->modal) {
            return false;
        }
        child = child->next;
    }
    return false;
}

// The base window only forwards the press and never takes it itself.
bool CJWindow::OnMousePress(platform::MouseButton button, const CWindowPoint& point, bool* keep) {
    return OfferPress(button, point, keep, false);
}

bool CJWindow::OnMouseDown(platform::MouseButton button, const CWindowPoint& point) {
    // Children get the press first. This window records a press only when none of them takes it.
    if (OfferPress(button, point, nullptr, true)) {
        return true;
    }
    // Stored before OnMouse runs; Escape later moves the pointer back here.
    pressPoint = point;
    CSequence* cursor = nullptr;
    CJWindowWatch self(this);
    if (!OnMouse(point, CWindowPoint{0, 0}, button, &cursor)) {
        return false;
    }
    // OnMouse may delete this window, so no member is touched afterwards.
    if (!self) {
        return true;
    }
    // The recorded buttons route later moves and the release to this window.
    pressedButtons |= button;
    Invalidate();
    CMouse& mouse = CMouse::Get();
    if (cursor != nullptr && cursor != mouse.GetPointerSequence()) {
        (void)mouse.SetPointerSequence(cursor);
    }
    return true;
}

bool CJWindow::OnMouseUp(platform::MouseButton button, const CWindowPoint& point) {
    // A window holding the button takes the release itself. Otherwise the release is passed down
    // to the children.
    if (pressedButtons.Has(button)) {
        pressedButtons = pressedButtons.Without(button);
        Invalidate();
        return true;
    }
    return WalkChildren([&](CJWindow* child) { return child->OnMouseUp(button, point); });
}

// A repeat replays a full down, including the child offers and activation.
bool CJWindow::OnMouseRepeat(platform::MouseButton button, const CWindowPoint& point) {
    return OnMouseDown(button, point);
}

// The base window takes no press or drag. Because of that, OnMouseDown returns false for it and
// records no button.
bool CJWindow::OnMouse(const CWindowPoint&, const CWindowPoint&, platform::MouseButtons, CSequence**) { return false; }

bool CJWindow::OnMouseMove(const CWindowPoint& point, const CWindowPoint& delta, CSequence** cursor) {
    CJWindowWatch self(this);
    // While buttons are held, the move first goes to OnMouse as a drag.
    if (!pressedButtons.IsEmpty() && OnMouse(point, delta, pressedButtons, cursor)) {
        return true;
    }
    if (!self) {
        return true;
    }
    // Set to the frontmost shown, enabled child containing the point.
    CJWindow* under = nullptr;
    const bool taken = WalkChildren([&](CJWindow* child) {
        if (!child->IsShown() || !child->enabled) {
            return false;
        }
        const bool inside = child->IsInsideVisible(point);
        if (under == nullptr && inside) {
            under = child;
            CJWindowWatch watch(child);
            // Only leaf windows update the tooltip here. A container leaves it to its children, or
            // to its own check further down when no child is under the pointer.
            if (!child->HasChildren()) {
                (void)child->UpdateToolTip(point);
            }
            // The cursor is asked in child coordinates. For example, point (120,45) with the child
            // at (100,40) gives (20,5).
            if (watch && cursor != nullptr) {
                *cursor = child->GetCursor(
                    CWindowPoint{point.x - child->absoluteRect.left, point.y - child->absoluteRect.top});
            }
            if (!watch) {
                return true;
            }
        } else if (under != nullptr && inside) {
            // Covered at the pointer by the window under it.
            return false;
        }
        // Children that miss the point still get the move, so one holding a button keeps its drag.
        return child->OnMouseMove(point, delta, cursor);
    });
    if (taken || !self) {
        return true;
    }
    // This window shows its own tooltip only when it has children but none of them is under the
    // pointer.
    if (under == nullptr && HasChildren() && IsShown() && enabled && IsInsideVisible(point)) {
        (void)UpdateToolTip(point);
    }
    return false;
}

bool CJWindow::OnMouseWheel(int steps, const CWindowPoint& point) {
    const bool taken = WalkChildren([&](CJWindow* child) {
        // The wheel reaches shown, enabled children that are under the pointer or focused.
        return child->IsShown() && child->enabled && (child->IsInsideVisible(point) || child->focus) &&
               child->OnMouseWheel(steps, point);
    });
    if (taken) {
        return true;
    }
    // When no child takes the wheel, the automatic scroll bars get it, vertical first.
    if (scroll != nullptr && scroll->automaticBars) {
        for (CJWindow* bar : {static_cast<CJWindow*>(GetScrollState()->vertical),
                              static_cast<CJWindow*>(GetScrollState()->horizontal)}) {
            if (bar != nullptr && bar->OnMouseWheel(steps, point)) {
                return true;
            }
        }
    }
    return false;
}

CSequence* CJWindow::GetCursor(const CWindowPoint&) { return GetCursorShape(0); }

// No part of the program registers pointer shapes.
CSequence* CJWindow::GetCursorShape(int) { return nullptr; }

// The request climbs the parent chain. At the base root it returns false.
bool CJWindow::UpdateToolTip(const CWindowPoint& point) { return parent != nullptr && parent->UpdateToolTip(point); }

// A key position of -1 is passed when the caller gives none.
bool CJWindow::ShowToolTip(const char* tip, int x, int y) { return ShowToolTipWithKey(-1, tip, x, y); }

bool CJWindow::ShowToolTipWithKey(int keyPosition, const char* tip, int x, int y) {
    // A window not attached to a screen cannot show a tooltip and reports false.
    CScreenWindow* screen = GetScreenWindow();
    if (screen == nullptr) {
        return false;
    }
    screen->LayoutToolTip(this, keyPosition, tip, x, y);
    return true;
}

void CJWindow::StartMouseRepeat(int delay, int interval) {
    if (CScreenWindow* screen = GetScreenWindow()) {
        screen->StartMouseRepeat(this, delay, interval);
    }
}

bool CJWindow::HasMouseRepeatFired() {
    CScreenWindow* screen = GetScreenWindow();
    return screen != nullptr && screen->HasMouseRepeatFired();
}

void CJWindow::ResendPointer() {
    if (CScreenWindow* screen = GetScreenWindow()) {
        screen->SyncPointer();
    }
}

// ---------------------------------------------------------------------------------------------
// Keys

bool CJWindow::OnKeyDown(TypedKey key) {
    const bool taken = WalkChildren(
        [&](CJWindow* child) { return child->focus && child->IsShown() && child->enabled && child->OnKeyDown(key); });
    if (taken) {
        return true;
    }
    // Tab needs at least two children. It starts from the front child, Shift reverses the
    // direction, and the key is consumed even when no tab stop is found.
    if (key == TypedKey::Tab && frontChild != nullptr && frontChild->next != nullptr) {
        SetKeyboardNavigation(true);
        CJWindow* target =
            CKeyboardState::Get().IsShiftDown() ? frontChild->PreviousTabStop() : frontChild->NextTabStop();
        if (target != nullptr) {
            ActivateChild(target);
        }
        return true;
    }
    if (key == TypedKey::Escape && !pressedButtons.IsEmpty()) {
        // The pointer goes back to where the press began, and what it dragged follows it there.
        CMouse::Get().SetPosition(pressPoint.x, pressPoint.y);
        // ResendPointer may delete this window, so the press is cleared only if the window
        // survived.
        CJWindowWatch self(this);
        ResendPointer();
        if (self) {
            pressedButtons = {};
            Invalidate();
        }
        return true;
    }
    return false;
}

bool CJWindow::OfferAccelerator(TypedKey key) {
    bool disabledMatch = false;
    // The code is upper-cased so that 'f' matches an acceleratorKey of 'F'.
    const int wanted = UpperCase(static_cast<int>(CodeOf(key)));
    for (CJWindow* child = frontChild; child != nullptr;) {
        // Containers get the key first through OnChar, so nested accelerators are searched
        // depth-first.
        if (child->HasChildren()) {
            CJWindowWatch watch(child);
            if (child->OnChar(key) || !watch) {
                return true;
            }
        }
        CJWindow* resume = child;
        if (child->acceleratorKey != 0 && child->acceleratorKey == wanted) {
            CJWindow* target = child;
            // A child that is neither a tab stop nor an accelerator target hands activation to the
            // next tab stop after it. When there is none, it keeps the activation itself.
            if (!child->tabStop && !child->acceleratorTarget) {
                if (CJWindow* following = child->NextTabStop()) {
                    target = following;
                }
            }
            if (target->enabled) {
                // Sibling activation happens only in a visible window, but Activate runs either
                // way.
                if (IsVisible()) {
                    ActivateChild(target);
                }
                (void)target->Activate();
                return true;
            }
            // A disabled match is remembered while the walk looks for an enabled one.
            disabledMatch = true;
            // The walk goes on after a target behind the label; one that wrapped to the front
            // would bring the walk back to the label.
            if (LiesBehind(child, target)) {
                resume = target;
            }
        }
        // The walk stops at a modal child, or at a modal target it would resume from.
        if (child->modal || resume->modal) {
            break;
        }
        child = resume->next;
    }
    // When only disabled windows matched, an error sound plays and the key is consumed.
    if (disabledMatch) {
        PlayWindowSound("Player Error.wav");
        return true;
    }
    return false;
}

// Without children there is nothing to offer the accelerator to.
bool CJWindow::OnChar(TypedKey key) { return frontChild != nullptr && OfferAccelerator(key); }

bool CJWindow::Cut() {
    // The base window cuts nothing itself. The first shown child that takes the action ends the
    // walk; Copy, Paste and Delete work the same way.
    return WalkChildren([](CJWindow* child) { return child->IsShown() && child->Cut(); });
}

bool CJWindow::Copy() {
    return WalkChildren([](CJWindow* child) { return child->IsShown() && child->Copy(); });
}

bool CJWindow::Paste() {
    return WalkChildren([](CJWindow* child) { return child->IsShown() && child->Paste(); });
}

bool CJWindow::Delete() {
    return WalkChildren([](CJWindow* child) { return child->IsShown() && child->Delete(); });
}

// ---------------------------------------------------------------------------------------------
// Focus and visibility

void CJWindow::SetFocus(bool on) {
    SetShown(focus, on);
    // Focus is pushed only down the chain of front children, so a single path through the tree
    // carries it.
    if (frontChild != nullptr) {
        frontChild->SetFocus(on);
    }
}

CJWindow* CJWindow::NextTabStop() {
    if (parent == nullptr) {
        return nullptr;
    }
    // Siblings behind this one are searched first, then the search wraps from the parent's front
    // up to this window. This window itself is never returned, and a root window gets null.
    for (CJWindow* w = next; w != nullptr; w = w->next) {
        if (w->tabStop && w->IsShown()) {
            return w;
        }
    }
    for (CJWindow* w = parent->frontChild; w != nullptr && w != this; w = w->next) {
        if (w->tabStop && w->IsShown()) {
            return w;
        }
    }
    return nullptr;
}

CJWindow* CJWindow::PreviousTabStop() {
    if (parent == nullptr) {
        return nullptr;
    }
    // Mirrors NextTabStop, walking toward the front and wrapping from the parent's back child.
    for (CJWindow* w = previous; w != nullptr; w = w->previous) {
        if (w->tabStop && w->IsShown()) {
            return w;
        }
    }
    for (CJWindow* w = parent->backChild; w != nullptr && w != this; w = w->previous) {
        if (w->tabStop && w->IsShown()) {
            return w;
        }
    }
    return nullptr;
}

bool CJWindow::FocusTabStop(bool forward) {
    if (frontChild == nullptr) {
        return false;
    }
    SetKeyboardNavigation(true);
    // The front child is treated as the current position.
    CJWindow* target = forward ? frontChild->NextTabStop() : frontChild->PreviousTabStop();
    if (target == nullptr) {
        return false;
    }
    ActivateChild(target);
    return true;
}

bool CJWindow::FocusNextTabStop() { return FocusTabStop(true); }

bool CJWindow::FocusPreviousTabStop() { return FocusTabStop(false); }

void CJWindow::Show(bool on, bool activate) {
    // Showing an already shown window, or hiding a hidden one, does nothing, including no
    // activation.
    if (shown == on) {
        return;
    }
    shown = on;
    Invalidate();
    OnShowChanged(on);
    if (!activate || parent == nullptr) {
        return;
    }
    if (on) {
        parent->ActivateChild(this);
    } else if (next != nullptr) {
        parent->ActivateChild(next);
    }
}

// True only when this window and every ancestor are shown.
bool CJWindow::IsVisible() const { return IsShown() && (parent == nullptr || parent->IsVisible()); }

// Only the root's focus flag decides.
bool CJWindow::IsActive() const { return parent != nullptr ? parent->IsActive() : focus; }

// Only this window and its direct parent are checked, not the ancestors above them.
bool CJWindow::IsEnabledInTree() const { return enabled && (parent == nullptr || parent->enabled); }

void CJWindow::SetTransparent(bool on) {
    SetShown(transparent, on);
    // The flag is pushed through the whole subtree.
    for (CJWindow* child = frontChild; child != nullptr; child = child->next) {
        child->SetTransparent(on);
    }
}

// ---------------------------------------------------------------------------------------------
// Text and colours

bool CJWindow::ClearAccelerator() {
    // TakeText stores positions only below 255, so this value never marks a real character.
    acceleratorPosition = 255;
    acceleratorLength = 0;
    acceleratorKey = 0;
    return false;
}

void CJWindow::SetText(const char* newText) {
    // Copies are taken so that identical text and underline cause no redraw.
    const CString before = text;
    const uint8_t positionBefore = acceleratorPosition;
    const uint8_t lengthBefore = acceleratorLength;
    TakeText(newText);
    if (!(text == before) || acceleratorPosition != positionBefore || acceleratorLength != lengthBefore) {
        Invalidate();
    }
}

void CJWindow::TakeText(const char* newText) {
    // The old text and accelerator are cleared first, so a null argument leaves empty text.
    text.Empty();
    (void)ClearAccelerator();
    if (newText == nullptr) {
        return;
    }
    text = newText;
    if (!acceleratorParsing) {
        return;
    }
    const int mark = text.Find('&');
    if (mark < 0) {
        return;
    }
    // The first '&' is removed. A byte of value 1 directly after it is removed as well.
    text.ReplaceAt(mark, 1, CString());
    if (text.GetCharAt(mark) == 1) {
        text.ReplaceAt(mark, 1, CString());
    }
    int last = -1;
    // Finds the last '&' after the mark. For "Save &as&" the mark is 5, the last '&' is 7 after
    // the first removal, and the result is "Save as" with position 5 and length 2. A ranged mark
    // sets no accelerator key.
    for (int at = text.Find('&', static_cast<uint32_t>(mark)); at >= 0;
         at = text.Find('&', static_cast<uint32_t>(at) + 1)) {
        last = at;
    }
    // Positions past what the byte holds keep no underline.
    const bool fits = mark < 255;
    if (last >= 0) {
        text.ReplaceAt(last, 1, CString());
        if (fits && last - mark < 256) {
            acceleratorPosition = static_cast<uint8_t>(mark);
            acceleratorLength = static_cast<uint8_t>(last - mark);
        }
        return;
    }
    // A single mark needs a character after it: "&File" gives "File" with key 'F', but "Ok&" gives
    // none.
    if (fits && static_cast<uint32_t>(mark) < text.GetLength()) {
        acceleratorPosition = static_cast<uint8_t>(mark);
        acceleratorLength = 1;
        acceleratorKey = static_cast<uint8_t>(UpperCase(static_cast<int>(text.GetCharAt(mark) & 0xFF)));
    }
}

// Non-numeric text gives 0, as atoi and atof do.
int CJWindow::GetTextAsInt() const { return std::atoi(GetText()); }

float CJWindow::GetTextAsFloat() const { return static_cast<float>(std::atof(GetText())); }

void CJWindow::SetTextInt(int value) {
    CString formatted;
    formatted.Format("%d", value);
    SetText(formatted.GetText());
}

void CJWindow::SetTextFloat(float value) {
    CString formatted;
    // %g keeps short forms, so 0.5 becomes "0.5" and 1e7 becomes "1e+07".
    formatted.Format("%g", static_cast<double>(value));
    SetText(formatted.GetText());
}

// Every RGB setter makes the colour fully opaque with alpha 255.
void CJWindow::SetTextColorRgb(int red, int green, int blue) { SetTextColor(CColor(red, green, blue, 255)); }

void CJWindow::SetBackColorRgb(int red, int green, int blue) {
    const CColor color(red, green, blue, 255);
    SetShown(backColor, color);
}

void CJWindow::SetFocusColorRgb(int red, int green, int blue) {
    const CColor color(red, green, blue, 255);
    SetShown(focusColor, color);
}

void CJWindow::SetExtraColorRgb(int red, int green, int blue) {
    const CColor color(red, green, blue, 255);
    SetShown(extraColor, color);
}

void CJWindow::SetBorderColorRgb(int red, int green, int blue) {
    const CColor color(red, green, blue, 255);
    SetShown(borderColor, color);
}
