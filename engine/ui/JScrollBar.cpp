// The scroll bar (staged).
#include "engine/ui/JScrollBar.h"

#include <algorithm>

CJScrollBar::CJScrollBar(CJWindow* parent, bool isVertical)
    : CJWindow(parent, "~CJScrollBar"), vertical(isVertical ? 1 : 0) {
    SetSize(isVertical ? 15 : 415, isVertical ? 415 : 15);
}

void CJScrollBar::SetRange(float newMinimum, float newMaximum) {
    minimum = newMinimum;
    maximum = newMaximum;
    position = std::clamp(position, minimum, std::max(minimum, maximum));
}

void CJScrollBar::MoveTo(float newPosition) {
    position = std::clamp(newPosition, minimum, std::max(minimum, maximum));
    NotifyParent(kNotifyChanged);
    if (owner == nullptr) {
        return;
    }
    if (vertical != 0) {
        owner->SetScrollY(static_cast<int>(newPosition));
    } else {
        owner->SetScrollX(static_cast<int>(newPosition));
    }
}

void CJScrollBar::SetPosition(float newPosition, bool silent) {
    if (newPosition == position) {
        return;
    }
    if (silent) {
        position = std::clamp(newPosition, minimum, std::max(minimum, maximum));
        return;
    }
    MoveTo(newPosition);
}

void CJScrollBar::Configure(CJWindow* scrolled) { owner = scrolled; }

bool CJScrollBar::OnMouseWheel(int steps, const CWindowPoint&) {
    const float wanted = position - static_cast<float>(steps) * arrowStep * 12.0f;
    if (std::clamp(wanted, minimum, std::max(minimum, maximum)) != position) {
        MoveTo(std::clamp(wanted, minimum, std::max(minimum, maximum)));
    }
    return true;
}
