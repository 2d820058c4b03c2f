// A one-line text entry: caret, selection, insert and overwrite modes, an optional numeric filter
// with a value range, a maximum length, upper-casing and the clipboard operations.
#pragma once

#include <cstdint>
#include <string>

#include "engine/input/TypedCodes.h"
#include "engine/ui/JWindow.h"

class CJEditField : public CJWindow {
public:
    CJEditField(CJWindow* parent, const char* text);

    // Asks for a draw when the caret's blink turns.
    void Update(float seconds) override;
    void Draw(CFrameInterface* surface) override;
    bool OnMouseDown(platform::MouseButton button, const CWindowPoint& point) override;
    bool OnMouse(const CWindowPoint& point, const CWindowPoint& delta, platform::MouseButtons buttons,
                 CSequence** cursor) override;
    bool OnKeyDown(TypedKey key) override;
    void SetFocus(bool on) override;
    bool Cut() override;
    bool Copy() override;
    bool Paste() override;
    bool Delete() override;
    void SetText(const char* newText) override;
    CSequence* GetCursor(const CWindowPoint& point) override;

    // Whether a changed text may stand; plays the error sound when it may not.
    virtual bool Validate(const char* candidate);

    void SetNumericOnly(bool on) { numericOnly = on; }
    void SetMaximumLength(int n) { maximumLength = static_cast<uint8_t>(n); }
    // Both 0: any text; otherwise a non-empty text must read between them, inclusive.
    void SetRange(float low, float high) {
        minimum = low;
        maximum = high;
    }
    void SetUpperCase(bool on) { upperCase = on; }
    void SetClipboardAllowed(bool on) { clipboardAllowed = on; }
    void SetEditable(bool on) { editable = on; }
    bool IsEditable() const { return editable; }

    uint32_t GetCaret() const { return caret; }
    uint32_t GetAnchor() const { return anchor; }
    uint32_t GetSelectionEnd() const { return selectionEnd; }
    int32_t GetScroll() const { return scroll; }
    bool HasSelection() const { return anchor != selectionEnd; }

    // Insert (the start) or overwrite: one setting for every edit field; Insert toggles it.
    static bool IsInsertMode();
    static void SetInsertMode(bool on);

private:
    void MoveCaret(uint32_t index, bool extend);
    bool TypeCharacter(int key);
    bool Backspace();
    void ValidateChange(const std::string& before);
    uint32_t IndexAt(int x) const;
    void RemoveSelection(std::string* value);
    void KeepCaretVisible(int caretX, int caretWidth, int areaWidth);
    // Whether the blinking caret is in its lit half now.
    static bool IsCaretLit();

    uint32_t caret = 0;
    uint32_t anchor = 0;
    uint32_t selectionEnd = 0;
    int32_t scroll = 0;
    bool numericOnly = false;
    uint8_t maximumLength = 0;
    float minimum = 0.0f;
    float maximum = 0.0f;
    bool upperCase = false;
    bool clipboardAllowed = true;
    bool editable = true;
    // The caret's half of the blink as last drawn; null before the first draw with the focus.
    int8_t caretDrawn = -1;
};
