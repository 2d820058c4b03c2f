// The main menu's buttons: an arm reaching in from the right that holds a flipping panel with the
// command's text, and an invisible clickable area.
#pragma once

#include <memory>

#include "engine/ui/JButton.h"

class CCompositeSprite;
class CSequence;

// A push button drawn as a composite sprite at its centre, with its text once shown.
class CMenuPanelButton : public CJButton {
public:
    CMenuPanelButton(CJWindow* parent, const char* text);
    ~CMenuPanelButton() override;

    void Draw(CFrameInterface* surface) override;

    CCompositeSprite* GetSprite() const { return sprite.get(); }
    bool IsTextShown() const { return textShown; }

protected:
    // Places the sprite at the button's centre, draws it, then the text when shown.
    void DrawPanel(CFrameInterface* surface);
    void ShowText() { textShown = true; }

private:
    std::unique_ptr<CCompositeSprite> sprite;
    bool textShown = false;
};

// Part 0 of the sprite is the arm, part 1 the panel; the panel flips in once the button has slid
// into place, and lights up under the pointer or the keyboard focus.
class CMenuArmButton : public CMenuPanelButton {
public:
    static constexpr int kWidth = 291;
    static constexpr int kHeight = 54;
    static constexpr int kArmPart = 0;
    static constexpr int kPanelPart = 1;

    CMenuArmButton(CJWindow* parent, const char* text);
    ~CMenuArmButton() override;

    void Draw(CFrameInterface* surface) override;
    void Update(float seconds) override;

    // The sequence a part shows now.
    CSequence* GetPartSequence(int part) const;
    bool IsFlipping() const { return GetPartSequence(kPanelPart) == panelFlip; }

private:
    void ShowOnPart(int part, CSequence* sequence);

    CSequence* armNormal = nullptr;
    CSequence* armHover = nullptr;
    CSequence* panelFlip = nullptr;
    CSequence* panelPressed = nullptr;
    CSequence* panelNormal = nullptr;
    CSequence* panelHover = nullptr;
    bool wasHovered = false;
};

// Draws nothing: a clickable area over a part of the picture behind it.
class CMenuButton : public CJButton {
public:
    explicit CMenuButton(CJWindow* parent) : CJButton(parent, "") {}

    void Draw(CFrameInterface* /*surface*/) override {}
};
