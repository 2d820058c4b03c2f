// Buttons: the push button, the two-state check button (also the members of option groups, where
// exactly one is on) and the choice button, a check box drawn as a small square with a label. A
// theme's painter draws them; a click runs the callback and tells the parent.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/input/TypedCodes.h"
#include "engine/ui/JCallback.h"
#include "engine/ui/JWindow.h"

class CButtonPainter;

class CJButton : public CJWindow {
public:
    // A group link joins the option group of that member; null for none.
    CJButton(CJWindow* parent, const char* text, CJButton* groupLink = nullptr);
    CJButton(CJWindow* parent, const CString& text, CJButton* groupLink = nullptr);
    ~CJButton() override;

    void Draw(CFrameInterface* surface) override;
    bool OnMouseDown(platform::MouseButton button, const CWindowPoint& point) override;
    bool OnMouseUp(platform::MouseButton button, const CWindowPoint& point) override;
    bool OnMouseRepeat(platform::MouseButton button, const CWindowPoint& point) override;
    bool OnMouseMove(const CWindowPoint& point, const CWindowPoint& delta, CSequence** cursor) override;
    bool OnKeyDown(TypedKey key) override;
    bool Activate() override;
    void UpdateCommandState() override;
    bool UpdateToolTip(const CWindowPoint& point) override;

    // The button's own operations, in table order.
    virtual bool PainterEvent(intptr_t event);
    virtual void FitSize();
    virtual void SetTextAlignment(Justify alignment) {
        textAlignment = alignment;
        Invalidate();
    }
    virtual void SetChecked(bool on);
    virtual bool IsChecked() const { return checked; }
    virtual bool WasClicked();
    virtual void Click();
    virtual void Fire();
    virtual bool HitTest(const CWindowPoint& point) { return true; }
    virtual void PlayClickSound();
    virtual void OnHoverEnter() {}

    // Takes the callback (deleting the previous one); null allowed.
    void SetCallback(std::unique_ptr<CJCallback> newCallback) { callback = std::move(newCallback); }
    // The picture is not owned. A borderless button loses its outline and bevel.
    void SetImage(CFrame* newPicture, bool borderless, bool centred);
    void SetToolTip(const char* tip, int keyPosition);
    void SetToolTip(const char* tip) { SetToolTip(tip, -1); }

    void SetDimmed(bool on) { SetShown(dimmed, on); }
    bool IsDimmedLook() const { return dimmed; }
    bool IsPressed() const { return pressed; }
    bool IsPointerInside() const { return inside; }
    bool HasPressedLook() const { return pressedLook; }
    Justify GetTextAlignment() const { return textAlignment; }
    CJButton* GetNextInGroup() const { return nextInGroup; }
    CFrame* GetPicture() const { return picture; }
    CFrame* GetDisabledPicture() const { return disabledPicture; }
    void SetDisabledPicture(CFrame* frame) {
        disabledPicture = frame;
        Invalidate();
    }
    bool IsPictureCentred() const { return pictureCentred; }
    bool IsBorderless() const { return borderless; }
    const CString& GetToolTipText() const { return toolTip; }
    CButtonPainter* GetPainter() const { return painter.get(); }
    CJCallback* GetCallback() const { return callback.get(); }

protected:
    // Sets the clicked flag and the pressed look, runs the callback and tells the parent; false
    // when the callback deleted this button (nothing of it may be touched then).
    bool RunCommand();
    void SetCheckedState(bool on) { SetShown(checked, on); }

private:
    void Build(CJButton* groupLink);

    bool dimmed = false;
    bool pressed = false;
    bool inside = false;
    bool clicked = false;
    bool pressedLook = false;
    bool checked = false;
    Justify textAlignment = Justify::Center;
    CJButton* nextInGroup = nullptr;
    CFrame* picture = nullptr;
    CFrame* disabledPicture = nullptr;
    bool pictureCentred = false;
    bool borderless = false;
    CString toolTip;
    int32_t toolTipKey = -1;
    std::unique_ptr<CJCallback> callback;
    std::unique_ptr<CButtonPainter> painter;
};

// Toggles on each click; in an option group only switches on.
class CJCheckButton : public CJButton {
public:
    CJCheckButton(CJWindow* parent, const char* text, CJButton* groupLink = nullptr);
    CJCheckButton(CJWindow* parent, const CString& text, CJButton* groupLink = nullptr);

    bool Activate() override;
    void Click() override;
    void PlayClickSound() override;
};

// A check box: a bevelled square with a cross, and a label to its right.
class CJChoiceButton : public CJCheckButton {
public:
    CJChoiceButton(CJWindow* parent, const char* text, CJButton* groupLink = nullptr);

    void SetText(const char* newText) override;
    void Draw(CFrameInterface* surface) override;

    virtual void DrawBoxPressed(CFrameInterface* surface);
    virtual void DrawBoxHovered(CFrameInterface* surface);
    virtual void DrawBoxNormal(CFrameInterface* surface);
    virtual void DrawCross(CFrameInterface* surface);
    virtual void DrawLabel(CFrameInterface* surface);

    int GetBoxSize() const { return boxSize; }

private:
    void SizeToLabel();

    int32_t boxSize = 0;
};
