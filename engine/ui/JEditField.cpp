// The edit field: keys, pointer, clipboard and drawing.
#include "engine/ui/JEditField.h"
#include "engine/input/TypedCodes.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/ClipboardBuffer.h"
#include "engine/graphics/Font.h"
#include "engine/input/KeyboardState.h"
#include "engine/ui/DrawingBrackets.h"
#include "engine/ui/WindowToolkit.h"

namespace {

// Draw also reads this mode to pick the caret's shape: a one-pixel bar while inserting, a block as
// wide as the character under the caret while overwriting.
bool g_insertMode = true;

bool IsControlHeld() { return CKeyboardState::Get().IsControlDown(); }

// Only single characters are checked, so text such as "1-.2" gets through this filter; Validate
// then reads the whole text with atof.
bool IsNumericCharacter(int key) { return (key >= '0' && key <= '9') || key == '.' || key == '-'; }

}  // namespace

bool CJEditField::IsInsertMode() { return g_insertMode; }

void CJEditField::SetInsertMode(bool on) { g_insertMode = on; }

CJEditField::CJEditField(CJWindow* parent, const char* text) : CJWindow(parent, nullptr) {
    SetAcceleratorParsing(false);
    CJWindow::SetText(text);
    SetTabStop(true);
    SetOutline(true);
    const CFont* font = GetFont();
    if (font != nullptr) {
        // A titled field is sized to its text plus the bevel, four "X" widths and one pixel of
        // slack; an empty one gets twelve "X" widths. The height is one line plus a bevel on each
        // side and two pixels.
        const int width = GetTextString().IsNotEmpty()
                              ? font->GetTextWidth(GetText()) + GetBevel() + font->GetTextWidth("XXXX") + 1
                              : font->GetTextWidth("XXXXXXXXXXXX");
        SetSize(width, font->GetLineHeight() + 2 * GetBevel() + 2);
    }
    // Anchor 0 and caret at the end select the whole initial text, the same state that SetFocus
    // and SetText leave.
    caret = GetTextString().GetLength();
    selectionEnd = caret;
    anchor = 0;
}

// ---------------------------------------------------------------------------------------------
// Keys

void CJEditField::MoveCaret(uint32_t index, bool extend) {
    // The caret and selectionEnd always move together, while the anchor stays put when extending.
    // So anchor 2 with Shift+Right from 5 gives the selection 2..6.
    caret = index;
    selectionEnd = index;
    if (!extend) {
        anchor = index;
    }
}

void CJEditField::RemoveSelection(std::string* value) {
    // The anchor may lie after selectionEnd, so the two ends are ordered, and the far end is
    // clamped to the string. For example, "abcdefgh" with anchor 7 and selectionEnd 3 loses
    // "defg", becomes "abch", and all three indices end at 3.
    const uint32_t first = std::min(anchor, selectionEnd);
    const uint32_t last = std::min<uint32_t>(std::max(anchor, selectionEnd), static_cast<uint32_t>(value->size()));
    if (first < last) {
        value->erase(first, last - first);
    }
    caret = anchor = selectionEnd = std::min<uint32_t>(first, static_cast<uint32_t>(value->size()));
}

void CJEditField::ValidateChange(const std::string& before) {
    if (!Validate(GetText())) {
        // The refused value comes back whole, however long it was.
        SetText(before.c_str());
        return;
    }
    NotifyParent(WindowNotice::Changed);
}

bool CJEditField::Validate(const char* candidate) {
    // The range is skipped when both bounds are 0 or the text is empty, so clearing a ranged field
    // always passes. With a range of 1..10, "12" reads as 12, so the error sound plays and false
    // is returned.
    if ((minimum == 0.0f && maximum == 0.0f) || candidate == nullptr || candidate[0] == 0) {
        return true;
    }
    const double value = std::atof(candidate);
    if (value >= minimum && value <= maximum) {
        return true;
    }
    PlayWindowSound("Player Error.wav");
    return false;
}

bool CJEditField::Backspace() {
    // A Backspace at the start with nothing selected is still consumed, so it does not travel
    // further.
    if (caret == 0 && !HasSelection()) {
        return true;
    }
    const std::string before = GetText();
    if (!HasSelection()) {
        // Either way one character before the caret goes. Without Shift the caret simply steps
        // back and Delete erases forward. With Shift the step makes a one-character selection,
        // which Delete removes.
        MoveCaret(caret - 1, CKeyboardState::Get().IsShiftDown());
    }
    // Delete notifies the parent, and its handler may destroy this field, so nothing of it is
    // touched unless the watch still holds.
    CJWindowWatch self(this);
    (void)Delete();
    if (self) {
        ValidateChange(before);
    }
    return true;
}

bool CJEditField::TypeCharacter(int key) {
    // A read-only field swallows typed keys. A key refused by the numeric filter returns false so
    // that it stays unhandled. Upper-casing comes first, so the filter sees the converted
    // character.
    if (!editable) {
        return true;
    }
    if (upperCase && key >= 'a' && key <= 'z') {
        key = key - 'a' + 'A';
    }
    if (numericOnly && !IsNumericCharacter(key)) {
        return false;
    }
    const std::string before = GetText();
    std::string value = before;
    const char typed = static_cast<char>(key);
    // Replacing a selection or overwriting a character never lengthens the text beyond what it
    // was, so only plain insertion checks maximumLength. For example, with a limit of 8 and 8
    // characters present, the key is consumed with the error sound.
    if (HasSelection()) {
        RemoveSelection(&value);
        value.insert(caret, 1, typed);
        MoveCaret(caret + 1, false);
    } else if (!g_insertMode && caret < value.size()) {
        value[caret] = typed;
        MoveCaret(caret + 1, false);
    } else {
        if (maximumLength != 0 && value.size() >= maximumLength) {
            PlayWindowSound("Player Error.wav");
            return true;
        }
        value.insert(std::min<size_t>(caret, value.size()), 1, typed);
        MoveCaret(caret + 1, false);
    }
    // The base SetText is used so that the caret placed by MoveCaret survives. The override would
    // move it to the end and select everything.
    CJWindow::SetText(value.c_str());
    ValidateChange(before);
    return true;
}

bool CJEditField::OnKeyDown(TypedKey key) {
    // The length is read once here, before any edit, so it is the bound for the caret keys below.
    const uint32_t length = GetTextString().GetLength();
    const bool shift = CKeyboardState::Get().IsShiftDown();
    switch (key) {
        case TypedKey::SelectAll:
            anchor = 0;
            caret = selectionEnd = length;
            return true;
        case TypedKey::Home: MoveCaret(0, shift); return true;
        case TypedKey::Backspace: return Backspace();
        case TypedKey::Left: MoveCaret(caret > 0 ? caret - 1 : 0, shift); return true;
        case TypedKey::Right: MoveCaret(std::min(caret + 1, length), shift); return true;
        case TypedKey::End: MoveCaret(length, shift); return true;
        case TypedKey::Insert:
            if (shift) {
                // With Shift the screen window pastes, unless this field takes no input.
                return !editable;
            }
            // Control+Insert is left unhandled and does not toggle the mode.
            if (IsControlHeld()) {
                return false;
            }
            g_insertMode = !g_insertMode;
            return true;
        default: break;
    }
    // Any other key types its code if it is a printable byte from 32 to 255. Control codes and
    // larger codes return false.
    const uint32_t code = CodeOf(key);
    if (code < 32 || code > 255) {
        return false;
    }
    return TypeCharacter(static_cast<int>(code));
}

void CJEditField::SetFocus(bool on) {
    // Gaining the focus selects the whole text, with the caret at the end; losing it leaves the
    // indices alone.
    if (on) {
        anchor = 0;
        caret = selectionEnd = GetTextString().GetLength();
    }
    CJWindow::SetFocus(on);
}

// The bit with value 256 of the toolkit time flips the caret between lit and dark halves of equal
// length.
bool CJEditField::IsCaretLit() { return (GetToolkitTime() & 256u) != 0; }

void CJEditField::Update(float seconds) {
    // Draw stores the drawn half in caretDrawn, so a redraw is asked for only when the blink has
    // turned. The initial -1 never matches, so the first check with the focus always redraws.
    if (HasFocus() && IsEnabledInTree() && IsVisible() && caretDrawn != (IsCaretLit() ? 1 : 0)) {
        Invalidate();
    }
    CJWindow::Update(seconds);
}

void CJEditField::SetText(const char* newText) {
    Invalidate();
    scroll = 0;
    // A null text is stored as empty. The whole new text is then selected, with the caret at its
    // end and the scroll back at 0.
    CJWindow::SetText(newText != nullptr ? newText : "");
    caret = selectionEnd = GetTextString().GetLength();
    anchor = 0;
}

// ---------------------------------------------------------------------------------------------
// Clipboard

bool CJEditField::Copy() {
    if (!clipboardAllowed || !HasSelection()) {
        return false;
    }
    const uint32_t first = std::min(anchor, selectionEnd);
    const uint32_t last = std::max(anchor, selectionEnd);
    // The bytes between the ordered ends are copied straight from the stored text.
    TheClipboardBuffer.Copy(GetText() + first, last - first);
    return true;
}

bool CJEditField::Cut() {
    // Copy already checks clipboardAllowed and the selection. For a read-only field the text is
    // still copied, and Delete then changes nothing.
    if (!clipboardAllowed || !Copy()) {
        return false;
    }
    (void)Delete();
    return true;
}

bool CJEditField::Paste() {
    if (!clipboardAllowed) {
        return false;
    }
    const char* pasted = TheClipboardBuffer.Paste();
    if (pasted == nullptr) {
        return false;
    }
    // The clipboard's text is held only until the next paste: typing works on a copy.
    const std::string text = pasted;
    // A selection is removed first so that the pasted characters land where it began. In a
    // read-only field the selection stays, and each replayed key is swallowed.
    if (editable && HasSelection()) {
        std::string value = GetText();
        RemoveSelection(&value);
        CJWindow::SetText(value.c_str());
    }
    CJWindowWatch self(this);
    // Each character is replayed as a key press, so upper-casing, the numeric filter, the length
    // limit and validation all apply one character at a time. Bytes above 127 are dropped, and
    // replay stops if a notice destroyed the field.
    for (const char c : text) {
        if (static_cast<unsigned char>(c) > 127) {
            continue;
        }
        (void)OnKeyDown(TypedChar(c));
        if (!self) {
            break;
        }
    }
    return true;
}

bool CJEditField::Delete() {
    if (!editable) {
        return true;
    }
    std::string value = GetText();
    // A selection is erased, otherwise the character at the caret (forward delete). At the end of
    // the text nothing changes and no notice is sent. Unlike typing, deletion sends Changed
    // without calling Validate.
    if (HasSelection()) {
        RemoveSelection(&value);
    } else if (caret < value.size()) {
        value.erase(caret, 1);
    } else {
        return true;
    }
    CJWindow::SetText(value.c_str());
    NotifyParent(WindowNotice::Changed);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Pointer

uint32_t CJEditField::IndexAt(int x) const {
    // The x coordinate is absolute, so it is made relative to the field's left edge. Points left
    // or right of the field give index 0.
    const int d = x - GetAbsoluteRect().left;
    const CFont* font = GetFont();
    if (font == nullptr || d < 0 || d >= GetWidth()) {
        return 0;
    }
    // Prefixes are tried from the longest down, and the first whose width, less 2 pixels, lies
    // left of the scrolled point wins. With prefix widths 6, 12 and 18 and d=10 at scroll 0: 16<10
    // fails, 10<10 fails, 4<10 holds, giving index 1.
    for (uint32_t n = GetTextString().GetLength(); n >= 1; --n) {
        if (font->GetTextWidth(GetText(), static_cast<int>(n)) - 2 < d + scroll) {
            return n;
        }
    }
    return 0;
}

bool CJEditField::OnMouseDown(platform::MouseButton button, const CWindowPoint& point) {
    CJWindowWatch self(this);
    // The base handler runs first and may give the focus, which selects everything. Placing the
    // caret afterwards replaces that selection, or extends from the anchor with Shift.
    const bool taken = CJWindow::OnMouseDown(button, point);
    if (!self || button != platform::MouseButton::Left) {
        return taken;
    }
    MoveCaret(IndexAt(point.x), CKeyboardState::Get().IsShiftDown());
    return true;
}

bool CJEditField::OnMouse(const CWindowPoint& point, const CWindowPoint& delta, platform::MouseButtons buttons,
                          CSequence** cursor) {
    // Only a drag with exactly the left button held moves the caret and selectionEnd. The anchor
    // stays where the press put it, so dragging selects.
    if (buttons != platform::MouseButton::Left) {
        return CJWindow::OnMouse(point, delta, buttons, cursor);
    }
    caret = selectionEnd = IndexAt(point.x);
    return true;
}

CSequence* CJEditField::GetCursor(const CWindowPoint& point) {
    return IsEnabledInTree() ? GetCursorShape(1) : CJWindow::GetCursor(point);
}

// ---------------------------------------------------------------------------------------------
// Drawing

void CJEditField::KeepCaretVisible(int caretX, int caretWidth, int areaWidth) {
    // The scroll is the text's left offset in pixels. When scrolled, and the text's right end (or
    // the caret's) would leave slack, the scroll is pulled back so that the end meets the area's
    // right edge, never below 0.
    const int whole = GetFont() != nullptr ? GetFont()->GetTextWidth(GetText()) : 0;
    const int m = std::max(whole, caretX + caretWidth);
    if (scroll != 0 && m - scroll < areaWidth) {
        scroll = std::max(0, m - areaWidth);
    }
    // A caret left of the view scrolls to the caret. One past the right edge scrolls so that its
    // last pixel is the area's last: area 100, caretX 130, width 1 gives scroll 32, and the caret
    // is drawn at 98.
    if (caretX < scroll) {
        scroll = caretX;
    }
    if (caretX + caretWidth - scroll >= areaWidth) {
        scroll = caretX + caretWidth - areaWidth + 1;
    }
}

void CJEditField::Draw(CFrameInterface* surface) {
    CFont* font = GetFont();
    const bool enabledInTree = IsEnabledInTree();
    CScopedDimming dimming(!enabledInTree);
    DrawBevel(font, surface, CRect(0, 0, GetWidth(), GetHeight()), false, 15, 0);
    CRect area;
    // Without a font or a visible client area, the method returns before CJWindow::Draw, so no
    // children are drawn either.
    if (font == nullptr || !GetVisibleClientRect(GetBevel(), 0, &area)) {
        return;
    }
    const char* text = GetText();
    const bool active = enabledInTree && HasFocus();
    {
        CScopedClip clip(surface);
        clip.Intersect(area);
        // The selection box is filled before the text so that the text shows on top. It appears
        // only while the field has the focus and is enabled.
        if (active && HasSelection()) {
            const int first = font->GetTextWidth(text, static_cast<int>(std::min(anchor, selectionEnd)));
            const int last = font->GetTextWidth(text, static_cast<int>(std::max(anchor, selectionEnd)));
            surface->FillBox(area.left + first - scroll, area.top, area.left + last - scroll, area.bottom,
                             GetExtraColor());
        }
        font->DrawText(surface, area.left - scroll, area.top + GetBevel(), text, Justify::Left, 0);
        if (active) {
            const int c = font->GetTextWidth(text, static_cast<int>(caret));
            KeepCaretVisible(c, 1, area.Width());
            const bool lit = IsCaretLit();
            // The half drawn is recorded here for Update's blink check.
            caretDrawn = lit ? 1 : 0;
            if (lit) {
                if (g_insertMode || caret >= GetTextString().GetLength()) {
                    surface->FillBox(area.left + c - scroll, area.top, area.left + c - scroll + 1, area.bottom,
                                     GetHighlightColor());
                } else {
                    // An overwrite block is as wide as the character under the caret, and the view
                    // is scrolled again so that the whole block fits.
                    const int width = font->GetCharWidth(GetTextString().GetCharAt(static_cast<int>(caret)));
                    KeepCaretVisible(c, width, area.Width());
                    surface->FillBox(area.left + c - scroll, area.top, area.left + c - scroll + width, area.bottom,
                                     GetHighlightColor());
                }
            }
        }
    }
    // Children are drawn after the clip bracket closes, so the field's client clip does not limit
    // them.
    CJWindow::Draw(surface);
}
