// Video options and the display mode chosen at start-up.
#pragma once

#include <cstdint>

#include "engine/ui/JDialog.h"
#include "shell/options/DeferredSettings.h"

class CApplication;
class CGameHost;
class CJButton;
class CJDropList;
class CJPanel;
class CJSlider;
class CJStaticText;
class CJTabControl;

// Sets the screen's mode from the settings and switches, or from the given mode when width and
// height are not 0, and applies the saved brightness. The stored size is written back at every
// start; the switches count for this run only. Ends the process when no mode can be set. The
// application's start-up calls it with the application's screen made and nothing after it.
void SetStartupDisplayMode(CApplication& app, int bits, int width, int height);

// The brightness of the settings, held to 0 .. 1.5; a value that is no number counts as 1.
float ReadScreenBrightness();

// The brightness slider's rule: position = (brightness - 1) x 200 over 0 .. 100, so that 0 is
// 1.0 and 100 is 1.5; values outside give the nearest end.
uint32_t BrightnessToSliderPosition(float brightness);
float SliderPositionToBrightness(uint32_t position);

// The video options: brightness, and what the screen reports of its mode, with the switch of the
// 16-bit layout. The display mode itself stays as it was set at start-up.
class CVideoOptionsDialog : public CJDialog {
public:
    static constexpr uint32_t kSliderTop = 100;

    // The game, when given, draws its whole picture again when the picture's colours change.
    CVideoOptionsDialog(CJWindow* parent, CGameHost* game);
    ~CVideoOptionsDialog() override;
    void Update(float seconds) override;
    void Notify(CJWindow* child, WindowNotice code) override;

    CJSlider* GetBrightnessSlider() const { return brightnessSlider; }
    CJButton* GetFixColorsButton() const { return fixColorsButton; }
    CJTabControl* GetTabControl() const { return tabControl; }
    CJPanel* GetGeneralPage() const { return generalPage; }
    CJPanel* GetInfoPage() const { return infoPage; }
    // Null on screens other than 16 bits.
    CJStaticText* GetPixelFormatText() const { return pixelFormatText; }
    CJStaticText* GetBackBuffersText() const { return backBuffersText; }
    CJButton* GetDoneButton() const { return doneButton; }

protected:
    // Puts the tab control and " &Done " in place again after a page grew.
    void LayOutAroundPages();

    CGameHost* game;

private:
    void SetPixelFormatText();
    void RedrawScene();

    CJStaticText* brightnessLabel = nullptr;
    CJSlider* brightnessSlider = nullptr;
    CJButton* fixColorsButton = nullptr;
    CJTabControl* tabControl = nullptr;
    CJPanel* generalPage = nullptr;
    CJPanel* infoPage = nullptr;
    CJStaticText* backBuffersLabel = nullptr;
    CJStaticText* backBuffersText = nullptr;
    CJStaticText* pixelFormatLabel = nullptr;
    CJStaticText* pixelFormatText = nullptr;
    CJButton* doneButton = nullptr;
    CDeferredSettings pending;
};

// The game's video options: the general ones and the background detail, which the game keeps.
class CGameVideoOptionsDialog : public CVideoOptionsDialog {
public:
    CGameVideoOptionsDialog(CJWindow* parent, CGameHost* game);
    ~CGameVideoOptionsDialog() override;
    void Notify(CJWindow* child, WindowNotice code) override;

    CJDropList* GetBackgroundList() const { return backgroundList; }

private:
    CJStaticText* backgroundLabel = nullptr;
    CJDropList* backgroundList = nullptr;
};
