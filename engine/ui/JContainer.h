// A framed panel, or a separator line when one pixel thin, that takes a fixed size or fills its
// parent in each direction whose requested size is 0.
#pragma once

#include <cstdint>

#include "engine/ui/JWindow.h"

class CJContainer : public CJWindow {
public:
    CJContainer(CJWindow* parent, int width, int height);

    void Draw(CFrameInterface* surface) override;
    void SetRect(const CRect& newRect) override;

private:
    void FitToParent();

    int32_t requestedWidth;
    int32_t requestedHeight;
    bool fitting = false;
};
