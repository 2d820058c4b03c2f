// A plain container window: clipboard requests go to its front child, and tool-tip requests stop
// here with the tool-tip hidden.
#pragma once

#include "engine/ui/JWindow.h"

class CJPanel : public CJWindow {
public:
    CJPanel(CJWindow* parent, const char* text) : CJWindow(parent, text) {}
    CJPanel(CJWindow* parent, const CString& text) : CJWindow(parent, text) {}

    bool Cut() override;
    bool Copy() override;
    bool Paste() override;
    bool Delete() override;
    bool UpdateToolTip(const CWindowPoint& point) override;
};
