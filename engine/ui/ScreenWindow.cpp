// The root window: input dispatch once per update, mouse repeat, and the tool-tip.
#include "engine/ui/ScreenWindow.h"

#include <algorithm>

#include "engine/graphics/Font.h"
#include "engine/graphics/ProxyFrame.h"
#include "engine/graphics/Sequence.h"
#include "engine/input/KeyboardState.h"
#include "engine/input/Mouse.h"
#include "engine/ui/WindowToolkit.h"

namespace {

// One handler serves every screen window; while it is null, keys the tree declines go straight to
// the clipboard keys.
ApplicationKeyHandler g_keyHandler = nullptr;
// The button mask from the previous dispatch is file-wide, so it is shared by every CScreenWindow;
// ResetButtonMask empties it.
platform::MouseButtons g_previousButtons;
// The tool-tip's frame lies this far outside its box.
constexpr int kToolTipMargin = 2;

}  // namespace

void SetApplicationKeyHandler(ApplicationKeyHandler handler) { g_keyHandler = handler; }

void CScreenWindow::ResetButtonMask() { g_previousButtons = {}; }

CScreenWindow::CScreenWindow(CFrameInterface* screen, CFont* font)
    : CJWindow(nullptr, "~CScreenWindow"), screenFrame(screen) {
    inputOn = true;
    // Whatever ShowPointer returns is kept and handed back to SetPointerVisible when the window is
    // destroyed.
    savedPointerVisible = CMouse::Get().ShowPointer();
    if (font != nullptr) {
        SetDefaultWindowFont(font);
    }
    CJWindow::SetFocus(true);
    // Keys held or typed before the tree existed are flushed so the first update does not dispatch
    // them.
    CKeyboardState::Get().ClearAll(true);
    CKeyboardState::Get().ClearTypedChars(true);
    // All drawing goes through this proxy over the screen; its clip rectangle is set to the
    // content area right after the window takes the screen's size.
    target = std::make_unique<COffsetClippedProxyFrame>(screen);
    // A null screen gives a zero-size window.
    SetRect(CRect(0, 0, screen != nullptr ? screen->GetWidth() : 0, screen != nullptr ? screen->GetHeight() : 0));
    target->SetClipRect(CRect(0, 0, GetContentWidth(), GetContentHeight()));
    // The pointer's current position is recorded so the first SyncPointer reacts only to a real
    // move.
    CMouse::Get().GetPosition(lastPointer.x, lastPointer.y);
}

CScreenWindow::~CScreenWindow() {
    (void)CMouse::Get().SetPointerVisible(savedPointerVisible);
    CKeyboardState::Get().ClearAll(true);
    CKeyboardState::Get().ClearTypedChars(true);
    // The tree goes before the surface it draws on.
    DestroyChildren();
    target.reset();
}

// ---------------------------------------------------------------------------------------------
// Dispatch

void CScreenWindow::ApplyCursor(CSequence* cursor) {
    // A null cursor, or the one already set, leaves the pointer sequence untouched.
    if (cursor != nullptr && cursor != CMouse::Get().GetPointerSequence()) {
        (void)CMouse::Get().SetPointerSequence(cursor);
    }
}

void CScreenWindow::SyncPointer() {
    CWindowPoint now;
    CMouse::Get().GetPosition(now.x, now.y);
    if (now.x == lastPointer.x && now.y == lastPointer.y) {
        return;
    }
    // A move from (10,10) to (13,8) is dispatched with delta (3,-2).
    const CWindowPoint delta{now.x - lastPointer.x, now.y - lastPointer.y};
    // Stored first: a window answering the move may move the pointer and sync again.
    lastPointer = now;
    MarkInvalidated();
    CSequence* cursor = nullptr;
    (void)OnMouseMove(now, delta, &cursor);
    ApplyCursor(cursor);
}

// Re-sends a zero-delta move at the last position, so windows can choose the cursor again after a
// press, release or key changed their state.
void CScreenWindow::RefreshPointer() {
    CSequence* cursor = nullptr;
    (void)OnMouseMove(lastPointer, CWindowPoint{0, 0}, &cursor);
    ApplyCursor(cursor);
}

void CScreenWindow::DispatchButtons(const CWindowPoint& point) {
    CMouse& mouse = CMouse::Get();
    platform::MouseButtons snapshot = mouse.GetButtons();
    for (const platform::MouseButton button : platform::kMouseButtons) {
        // Double clicks are dispatched first as presses; when the tree takes one, keep decides
        // whether the button still counts as held in this update. With keep false on a held
        // button, no OnMouseDown or repeat follows, and if the button was held last update,
        // OnMouseUp fires.
        if (!mouse.TakeDoubleClick(button)) {
            continue;
        }
        MarkInvalidated();
        bool keep = false;
        if (OnMousePress(button, point, &keep)) {
            snapshot = keep ? snapshot | button : snapshot.Without(button);
        }
    }
    // The buttons newly down are those in this snapshot but not in the previous mask.
    const platform::MouseButtons pressed = snapshot.Without(g_previousButtons);
    // A button held may drag, repeat or light what it presses.
    if (!snapshot.IsEmpty() || !g_previousButtons.IsEmpty()) {
        MarkInvalidated();
    }
    const uint32_t now = GetToolkitTime();
    for (const platform::MouseButton button : platform::kMouseButtons) {
        RepeatRecord& record = repeats[platform::IndexOf(button)];
        // Each button takes one of three paths: a new press gets OnMouseDown with a fresh repeat
        // record, a held button may repeat, and a release gets OnMouseUp.
        if (pressed.Has(button)) {
            // currentButton is set before dispatch so StartMouseRepeat and HasMouseRepeatFired,
            // called from the handlers, use this button's record.
            currentButton = button;
            SetKeyboardNavigation(false);
            record.window.Set(nullptr);
            record.fired = false;
            (void)OnMouseDown(button, point);
            RefreshPointer();
        } else if (snapshot.Has(button)) {
            // A repeat fires only while the watched window still exists and its fire time has
            // passed; a point outside that window's visible area skips the call but still marks
            // the repeat fired and schedules the next one.
            if (record.window && IsToolkitTimeAfter(now, record.nextFire)) {
                if (record.window.Get()->IsInsideVisible(point)) {
                    (void)record.window.Get()->OnMouseRepeat(button, point);
                }
                record.fired = true;
                // Masked to 24 bits, as the first fire time is in StartMouseRepeat.
                record.nextFire = (now + record.interval) & 0xFFFFFFu;
            }
        } else if (g_previousButtons.Has(button)) {
            currentButton = button;
            (void)OnMouseUp(button, point);
            RefreshPointer();
            record.window.Set(nullptr);
        }
    }
    // This snapshot, double-click changes included, becomes the previous mask for the next update.
    g_previousButtons = snapshot;
}

void CScreenWindow::DispatchKeys() {
    CKeyboardState& keys = CKeyboardState::Get();
    // Drains the typed-key queue until it returns 0.
    for (uint32_t key = keys.GetTypedChar(); key != 0; key = keys.GetTypedChar()) {
        MarkInvalidated();
        // With Alt down, OnChar gets the key first and OnKeyDown is skipped when it takes it;
        // otherwise OnKeyDown runs and then the cursor is picked again.
        if (keys.IsAltDown() && OnChar(static_cast<TypedKey>(key))) {
            continue;
        }
        (void)OnKeyDown(static_cast<TypedKey>(key));
        RefreshPointer();
    }
}

void CScreenWindow::Update(float seconds) {
    // Suspended input skips all dispatch and CJWindow::Update as well.
    if (!inputOn) {
        return;
    }
    // Order per update: pointer move, wheel, buttons, typed keys, then the base window update.
    SyncPointer();
    CWindowPoint point;
    CMouse::Get().GetPosition(point.x, point.y);
    const int steps = CMouse::Get().TakeWheelSteps();
    if (steps != 0) {
        MarkInvalidated();
        (void)OnMouseWheel(steps, point);
    }
    DispatchButtons(point);
    DispatchKeys();
    CJWindow::Update(seconds);
}

bool CScreenWindow::OnKeyDown(TypedKey key) {
    // A key goes to the window tree, then OnChar, then the application handler, and finally the
    // clipboard keys.
    if (CJWindow::OnKeyDown(key) || OnChar(key)) {
        return true;
    }
    if (g_keyHandler != nullptr && g_keyHandler(key)) {
        return true;
    }
    return OnClipboardKey(key);
}

bool CScreenWindow::OnClipboardKey(TypedKey key) {
    const bool shift = CKeyboardState::Get().IsShiftDown();
    // Control-D copies like Control-C; Insert pastes with Shift, copies with Control and is
    // declined otherwise; Delete cuts with Shift.
    switch (key) {
        case TypedKey::ControlX: return Cut();
        case TypedKey::ControlC:
        case TypedKey::ControlD: return Copy();
        case TypedKey::ControlV: return Paste();
        case TypedKey::Insert:
            if (shift) {
                return Paste();
            }
            return CKeyboardState::Get().IsControlDown() && Copy();
        case TypedKey::Delete: return shift ? Cut() : Delete();
        default: return false;
    }
}

// The inputOn check lets each call act only once; resuming also flushes the keys pressed while
// input was off.
void CScreenWindow::SuspendInput() {
    if (inputOn) {
        inputOn = false;
        (void)CMouse::Get().HidePointer();
    }
}

void CScreenWindow::ResumeInput() {
    if (!inputOn) {
        inputOn = true;
        (void)CMouse::Get().ShowPointer();
        CKeyboardState::Get().ClearAll(true);
        CKeyboardState::Get().ClearTypedChars(true);
    }
}

// ---------------------------------------------------------------------------------------------
// Mouse repeat

void CScreenWindow::StartMouseRepeat(CJWindow* window, int delay, int interval) {
    // The record is that of currentButton, the button last pressed or released.
    RepeatRecord& record = repeats[platform::IndexOf(currentButton)];
    // Asking again for the same window keeps its running schedule.
    if (record.window.Get() == window) {
        return;
    }
    // A delay of 0 takes the keyboard repeat delay, in seconds, as milliseconds: 0.5 s gives 500.
    if (delay == 0) {
        delay = static_cast<int>(GetKeyRepeatDelay() * 1000.0f);
    }
    if (interval == 0) {
        interval = static_cast<int>(GetKeyRepeatInterval() * 1000.0f);
    }
    record.window.Set(window);
    record.interval = static_cast<uint32_t>(interval);
    record.nextFire = (GetToolkitTime() + static_cast<uint32_t>(delay)) & 0xFFFFFFu;
}

bool CScreenWindow::HasMouseRepeatFired() const { return repeats[platform::IndexOf(currentButton)].fired; }

CJWindow* CScreenWindow::GetRepeatWindow(platform::MouseButton button) const {
    return repeats[platform::IndexOf(button)].window.Get();
}

// ---------------------------------------------------------------------------------------------
// Tool-tip

bool CScreenWindow::UpdateToolTip(const CWindowPoint&) {
    // The screen has no tip of its own: it hides any tip shown and reports the point handled.
    HideToolTip();
    return true;
}

void CScreenWindow::LayoutToolTip(CJWindow* window, int keyPosition, const char* tip, int x, int y) {
    // An empty string counts as no tip, so it hides the tip shown.
    if (tip != nullptr && tip[0] == '\0') {
        tip = nullptr;
    }
    // The same text again keeps the tip's layout and position and does not invalidate.
    if (tip != nullptr && toolTipText == tip) {
        return;
    }
    // A redraw is needed only if a tip was shown or one is about to be.
    if (tip != nullptr || !toolTipText.IsEmpty()) {
        MarkInvalidated();
    }
    underlineOn = false;
    toolTipText.Empty();
    toolTipLines.Empty();
    // Without a window or a window font, the tip stays hidden after being cleared.
    if (tip == nullptr || window == nullptr || window->GetFont() == nullptr) {
        return;
    }
    toolTipFont = window->GetFont();
    toolTipFill = window->GetTextColor();
    toolTipFrame = window->GetHighlightColor();
    toolTipText = tip;
    // An x of -1 places the tip at the pointer, moved down by the pointer sequence's height, or by
    // 20 pixels without one.
    if (x == -1) {
        CMouse::Get().GetPosition(x, y);
        const CSequence* pointer = CMouse::Get().GetPointerSequence();
        y += pointer != nullptr ? pointer->GetSequenceBounds().bottom - pointer->GetSequenceBounds().top : 20;
    }
    // Wraps to 80% of the screen width: 640 pixels on an 800-pixel screen.
    toolTipLines = toolTipFont->WrapText(tip, static_cast<int>(static_cast<float>(GetWidth()) * 0.8f));
    toolTipBox = CRect(x, y, x + toolTipFont->GetMultiLineTextWidth(toolTipLines.GetText()),
                       y + toolTipFont->GetTextHeight(toolTipLines.GetText(), 2));
    if (keyPosition != -1) {
        // The key position is held to the text, so the underline never measures past its end.
        const int length = static_cast<int>(toolTipText.GetLength());
        // For a 5-character tip and key position 9, at becomes 4, so the underline runs from the
        // width of 4 characters to the width of 5.
        const int at = std::clamp(keyPosition, 0, std::max(length - 1, 0));
        underlineOn = true;
        // The underline lies one pixel below the font height, and the box bottom grows so the line
        // and 2 more pixels fit inside.
        underlineRow = FontHeightOf(toolTipFont) + 1;
        underlineFrom = toolTipFont->GetTextWidth(tip, at);
        underlineTo = toolTipFont->GetTextWidth(tip, std::min(at + 1, length));
        toolTipBox.bottom = std::max(toolTipBox.bottom, toolTipBox.top + underlineRow + 2);
    }
    // The frame is drawn outside the box: the box keeps that margin from every screen edge, so
    // frame and text stay whole at the right and bottom edges.
    const int overRight = toolTipBox.right + kToolTipMargin - GetWidth();
    // For a 640-pixel screen and a box right edge at 650, overRight is 12 and the box moves left
    // so its right edge sits at 638.
    if (overRight > 0) {
        toolTipBox.Offset(-overRight, 0);
    }
    // The left check comes after the right one, so a tip wider than the screen ends at the left
    // margin.
    if (toolTipBox.left < kToolTipMargin) {
        toolTipBox.Offset(kToolTipMargin - toolTipBox.left, 0);
    }
    const int overBottom = toolTipBox.bottom + kToolTipMargin - GetHeight();
    if (overBottom > 0) {
        toolTipBox.Offset(0, -overBottom);
    }
    if (toolTipBox.top < kToolTipMargin) {
        toolTipBox.Offset(0, kToolTipMargin - toolTipBox.top);
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing

void CScreenWindow::DrawIfShown() {
    // The tree counts as drawn even when hidden, so a hidden tree stops reporting changes.
    invalidated = false;
    if (IsShown()) {
        Draw(target.get());
    }
}

void CScreenWindow::Draw(CFrameInterface* surface) {
    // When the screen frame's width differs from the window's, the window takes the frame's size
    // and the proxy is pointed at the frame again.
    if (screenFrame != nullptr && screenFrame->GetWidth() != GetRect().right) {
        SetRect(CRect(0, 0, screenFrame->GetWidth(), screenFrame->GetHeight()));
        target->SetFrame(screenFrame);
    }
    target->SetOffset(0, 0);
    target->SetClipRect(CRect(0, 0, GetContentWidth(), GetContentHeight()));
    CJWindow::Draw(surface);
    // Offset and clip are reset after the tree so the tool-tip draws in screen coordinates over
    // the whole screen, whatever the tree left set.
    target->SetOffset(0, 0);
    target->SetClipRect(CRect(0, 0, GetContentWidth(), GetContentHeight()));
    DrawToolTip();
}

void CScreenWindow::DrawToolTip() {
    if (toolTipText.IsEmpty() || toolTipFont == nullptr) {
        return;
    }
    const CRect& box = toolTipBox;
    // The fill reaches one pixel past the text box, and the outline lies kToolTipMargin pixels
    // out.
    target->FillBox(box.left - 1, box.top - 1, box.right + 1, box.bottom + 1, toolTipFill);
    target->DrawRectOutline(CRect(box.left - kToolTipMargin, box.top - kToolTipMargin, box.right + kToolTipMargin,
                                  box.bottom + kToolTipMargin),
                            toolTipFrame);
    toolTipFont->DrawMultiLineText(target.get(), box.left, box.top, toolTipLines.GetText(), 2, Justify::Left);
    if (underlineOn) {
        const int row = box.top + underlineRow;
        // The underline offsets from LayoutToolTip count from the box's left edge; the line takes
        // the screen window's highlight colour rather than the tip's frame colour.
        target->DrawLine(box.left + underlineFrom, row, box.left + underlineTo, row, GetHighlightColor());
    }
}
