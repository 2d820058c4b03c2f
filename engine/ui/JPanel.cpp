// The panel.
#include "engine/ui/JPanel.h"

// Each clipboard request goes to the front child, and returns false when there is no front child.
bool CJPanel::Cut() { return GetFrontChild() != nullptr && GetFrontChild()->Cut(); }

bool CJPanel::Copy() { return GetFrontChild() != nullptr && GetFrontChild()->Copy(); }

bool CJPanel::Paste() { return GetFrontChild() != nullptr && GetFrontChild()->Paste(); }

bool CJPanel::Delete() { return GetFrontChild() != nullptr && GetFrontChild()->Delete(); }

// The tool-tip is hidden and true is returned, so the request stops at the panel.
bool CJPanel::UpdateToolTip(const CWindowPoint&) {
    (void)ShowToolTip(nullptr, 0, -1);
    return true;
}
