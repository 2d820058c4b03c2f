// The sequence window.
#include "engine/ui/SequenceWindow.h"

#include <cmath>

#include "engine/graphics/Frame.h"
#include "engine/graphics/Sequence.h"

// Hands the sequence straight to Start, which does all the setup shared with the named-sequence
// constructor.
CSequenceWindow::CSequenceWindow(CJWindow* parent, CSequence* shown, const char* text) : CJWindow(parent, text) {
    Start(shown);
}

CSequenceWindow::CSequenceWindow(CJWindow* parent, const char* name, CSequenceResourceList* list)
    : CJWindow(parent, nullptr) {
    CString text;
    text.Format("!DEBUG! %s", name);
    SetText(text.GetText());
    // A null list falls back to the global sequence list.
    CSequenceResourceList& from = list != nullptr ? *list : GetSequenceList();
    const int index = from.FindOrFail(name, -1);
    // The sequence is fetched by the index FindOrFail returned, so no separate null check is made
    // on the name here.
    Start(from.GetSequence(index));
}

CSequenceWindow::~CSequenceWindow() = default;

// The window is disabled first. The position restarts at frame 0, and a null sequence gets a rate
// of 0, so Update never moves the position.
void CSequenceWindow::Start(CSequence* shown) {
    SetEnabled(false);
    sequence = shown;
    position = 0.0f;
    Invalidate();
    rate = sequence != nullptr ? sequence->GetFramesPerSecond() : 0.0f;
    if (sequence != nullptr) {
        // The window takes the right and bottom edges of the sequence bounds as its width and
        // height.
        SetSize(sequence->GetSequenceBounds().right, sequence->GetSequenceBounds().bottom);
    }
}

// lround rounds halves away from zero, so a position of 2.5 shows frame 3 and one of -0.4 shows
// frame 0.
int CSequenceWindow::GetShownFrameIndex() const { return static_cast<int>(std::lround(position)); }

void CSequenceWindow::Update(float seconds) {
    const int count = sequence != nullptr ? sequence->GetFrameCount() : 0;
    const int before = GetShownFrameIndex();
    // The position advances by elapsed time times frames per second. For example, 0.05 s at 20 fps
    // adds 1.0.
    position += seconds * rate;
    // The position wraps by one whole loop once the rounded index reaches the frame count. With 10
    // frames, 9.6 rounds to 10 and becomes -0.4, which still shows frame 0.
    if (count > 0 && GetShownFrameIndex() >= count) {
        position -= static_cast<float>(count);
    }
    // A repaint is requested only when the shown frame actually changed and the window is visible.
    if (GetShownFrameIndex() != before && IsVisible()) {
        Invalidate();
    }
}

void CSequenceWindow::Draw(CFrameInterface* surface) {
    if (sequence == nullptr || surface == nullptr) {
        return;
    }
    // The current frame is drawn at the window's origin with the sequence's own blit type. A frame
    // the sequence cannot supply is skipped.
    if (CFrame* frame = sequence->GetFrame(GetShownFrameIndex())) {
        surface->BlitAt(frame, 0, 0, sequence->GetBlitType());
    }
}

bool CSequenceWindow::UpdateToolTip(const CWindowPoint& point) {
    // A tooltip text set on this window takes priority over whatever the base window would show.
    if (toolTip.IsNotEmpty()) {
        (void)ShowToolTip(toolTip.GetText(), -1, -1);
        return true;
    }
    return CJWindow::UpdateToolTip(point);
}
