// Skin themes decide a window's look: they adjust its font and colours at creation, supply its
// background texture and create the painters of buttons, static texts and frame windows. The
// classic theme is built in; alpha themes come from ".JWindowSkin" files in the "Skin Themes" list.
#pragma once

#include <memory>

#include "engine/object/Object.h"
#include "engine/object/ResourceList.h"

class CAlphaSkinData;
class CButtonPainter;
class CFrame;
class CFrameInterface;
class CFramePainter;
class CJButton;
class CJFrameWindow;
class CJStaticText;
class CJWindow;
class CSkinBorder;
class CStaticTextPainter;
struct CRect;

class CSkinTheme : public CObject {
    CAROMBLE_OBJECT_CLASS(CSkinTheme)

public:
    CSkinTheme() = default;
    ~CSkinTheme() override = default;

    // Called once by every window's initialisation.
    virtual void ApplyToWindow(CJWindow* window, CJWindow* parent) = 0;
    // Null: the window uses the toolkit's window textures.
    virtual CFrame* GetWindowTexture(CJWindow* window) = 0;
    // The painters belong to the windows that asked for them.
    virtual std::unique_ptr<CButtonPainter> CreateButtonPainter(CJButton* button) = 0;
    virtual std::unique_ptr<CStaticTextPainter> CreateStaticTextPainter(CJStaticText* text) = 0;
    virtual std::unique_ptr<CFramePainter> CreateFramePainter(CJFrameWindow* frame) = 0;
};

// Window textures, flat colours and bevels.
class CJWindowClassicTheme : public CSkinTheme {
    CAROMBLE_OBJECT_CLASS(CJWindowClassicTheme)

public:
    CJWindowClassicTheme() = default;
    ~CJWindowClassicTheme() override = default;

    void ApplyToWindow(CJWindow* window, CJWindow* parent) override;
    CFrame* GetWindowTexture(CJWindow* window) override { return nullptr; }
    std::unique_ptr<CButtonPainter> CreateButtonPainter(CJButton* button) override;
    std::unique_ptr<CStaticTextPainter> CreateStaticTextPainter(CJStaticText* text) override;
    std::unique_ptr<CFramePainter> CreateFramePainter(CJFrameWindow* frame) override;
};

// Frames with alpha channels and the colours of its skin data ("Options").
class CJWindowAlphaTheme : public CSkinTheme {
    CAROMBLE_OBJECT_CLASS(CJWindowAlphaTheme)

public:
    CJWindowAlphaTheme() { ConstructOwnProperties(); }
    ~CJWindowAlphaTheme() override { DestructOwnProperties(); }

    void ApplyToWindow(CJWindow* window, CJWindow* parent) override;
    CFrame* GetWindowTexture(CJWindow* window) override;
    std::unique_ptr<CButtonPainter> CreateButtonPainter(CJButton* button) override;
    std::unique_ptr<CStaticTextPainter> CreateStaticTextPainter(CJStaticText* text) override;
    std::unique_ptr<CFramePainter> CreateFramePainter(CJFrameWindow* frame) override;

    CAlphaSkinData* GetOptions() const;

    // Draws a border in the rectangle: its background when asked, then its edges. A null border
    // draws nothing. The special corner replaces the top-right highlight when the skin sets it.
    static void DrawSkinBorder(CFrameInterface* surface, const CRect& rect, CSkinBorder* border, bool fillBackground,
                               bool specialCorner);
    static void DrawSkinBackground(CFrameInterface* surface, const CRect& rect, CSkinBorder* border);
    static void DrawSkinEdges(CFrameInterface* surface, const CRect& rect, CSkinBorder* border, bool specialCorner);

    CObject* options = nullptr;
};

// The classic theme, built on first use and kept for the life of the program.
CSkinTheme* GetDefaultWindowTheme();

using CSkinThemeList = CResourceFolderList<CSkinTheme>;
// The "Skin Themes" list of ".JWindowSkin" files.
CSkinThemeList& GetSkinThemeList();

// The index of the event that takes a button's border away and makes it transparent.
int GetRemoveButtonBorderEvent();
