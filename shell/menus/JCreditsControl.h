// The credits panel: a sunken bevel around the scrolling credits text.
#pragma once

#include <memory>

#include "engine/ui/JWindow.h"

class CCreditsScroller;

class CJCreditsControl : public CJWindow {
public:
    // The scroller reads the file with the control's font.
    CJCreditsControl(CJWindow* parent, const char* fileName);
    ~CJCreditsControl() override;

    // The credits scroll with the clock: drawn at every frame while shown.
    void Update(float seconds) override;
    void Draw(CFrameInterface* surface) override;

    void SetPanel(bool on) { panel = on; }
    bool IsPanel() const { return panel; }
    CCreditsScroller* GetScroller() const { return scroller.get(); }

private:
    bool panel = false;
    std::unique_ptr<CCreditsScroller> scroller;
};
