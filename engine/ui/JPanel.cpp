// The panel.
#include "engine/ui/JPanel.h"

bool CJPanel::Cut(int flag) { return GetFrontChild() != nullptr && GetFrontChild()->Cut(flag); }

bool CJPanel::Copy(int flag) { return GetFrontChild() != nullptr && GetFrontChild()->Copy(flag); }

bool CJPanel::Paste(int flag) { return GetFrontChild() != nullptr && GetFrontChild()->Paste(flag); }

bool CJPanel::Delete(int flag) { return GetFrontChild() != nullptr && GetFrontChild()->Delete(flag); }

bool CJPanel::UpdateToolTip(const CWindowPoint&) {
    (void)ShowToolTip(nullptr, 0, -1);
    return true;
}
