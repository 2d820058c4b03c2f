// The painters a skin theme makes for the windows that own them: buttons, static texts and frame
// windows, each in a classic and an alpha kind.
#pragma once

#include <cstdint>

#include "engine/core/EventHandler.h"

class CFrameInterface;
class CJButton;
class CJFrameWindow;
class CJStaticText;
class CJWindow;
class CJWindowAlphaTheme;
class CSkinTheme;

class CButtonPainter : public CWindowEventHandler {
public:
    CButtonPainter(CJButton* button, CSkinTheme* theme);
    ~CButtonPainter() override;

    void Attach(CJWindow* target) override { window = target; }
    CJWindow* GetWindow() const override { return window; }
    virtual void Draw(CFrameInterface* surface) = 0;
    // Sizes the button to its text and bevel.
    virtual void FitSize();

protected:
    CJButton* Button() const;
    // The pressed look: pressed with the pointer inside, a fired click not yet drawn, or checked.
    bool IsDown() const;
    // The picture and the text, as both kinds draw them.
    void DrawContent(CFrameInterface* surface, bool down, bool pictureAsDisabled);

    CSkinTheme* theme;
};

class CClassicButtonPainter : public CButtonPainter {
public:
    using CButtonPainter::CButtonPainter;
    void Draw(CFrameInterface* surface) override;
};

class CAlphaButtonPainter : public CButtonPainter {
public:
    CAlphaButtonPainter(CJButton* button, CJWindowAlphaTheme* theme);
    bool HandleEvent(intptr_t event) override;
    void Draw(CFrameInterface* surface) override;
    bool IsBorderRemoved() const { return borderRemoved; }

private:
    bool borderRemoved = false;
};

class CStaticTextPainter : public CWindowRefEventHandler {
public:
    CStaticTextPainter(CJStaticText* text, CSkinTheme* theme);
    ~CStaticTextPainter() override;

protected:
    CJWindow* boundText;
    CSkinTheme* theme;
};

class CClassicStaticTextPainter : public CStaticTextPainter {
public:
    using CStaticTextPainter::CStaticTextPainter;
};

// Gives the static text the skin's static text font.
class CAlphaStaticTextPainter : public CStaticTextPainter {
public:
    CAlphaStaticTextPainter(CJStaticText* text, CJWindowAlphaTheme* theme);
};

// The event holder keeps a 32-bit value; the frame window is kept beside it at full pointer size.
class CFramePainter : public CValueEventHandler {
public:
    CFramePainter(CJFrameWindow* frame, CSkinTheme* theme);
    ~CFramePainter() override;

    bool HandleValue(int32_t) override { return false; }
    virtual void Draw(CFrameInterface* surface) = 0;
    CJFrameWindow* GetFrame() const { return frame; }

protected:
    CJFrameWindow* frame;
    CSkinTheme* theme;
};

class CClassicFramePainter : public CFramePainter {
public:
    using CFramePainter::CFramePainter;
    void Draw(CFrameInterface* surface) override;
};

class CAlphaFramePainter : public CFramePainter {
public:
    CAlphaFramePainter(CJFrameWindow* frame, CJWindowAlphaTheme* theme);
    void Draw(CFrameInterface* surface) override;
};
