// Sequence playback arithmetic.
#include "engine/graphics/SequencePosition.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/Sequence.h"

namespace {

uint32_t FrameCountOf(const CSequence* sequence) {
    return sequence != nullptr ? static_cast<uint32_t>(sequence->GetFrameCount()) : 0;
}

}  // namespace

void CSequencePosition::SelectFrame() {
    const uint32_t n = FrameCountOf(sequence);
    if (n == 0) {
        // Nothing to select: no frame rather than frame -1 of an empty list.
        frameIndex = -1;
        return;
    }
    if (position >= 1.0f) {
        frameIndex = static_cast<int32_t>(n - 1);
        return;
    }
    // With 4 frames, position 0.6 scales to 2.4, frame 2, and 0.999 to 3.996, frame 3; the min
    // keeps float rounding from reaching n, and a zero or negative position selects frame 0.
    const float scaled = position * static_cast<float>(n);
    frameIndex = scaled > 0.0f ? static_cast<int32_t>(std::min(scaled, static_cast<float>(n - 1))) : 0;
}

float CSequencePosition::Step() const {
    const uint32_t n = FrameCountOf(sequence);
    if (n == 0) {
        return 0.0f;
    }
    // The step assumes 60 calls a second: 15 frames per second over 5 frames gives 15/300 = 0.05,
    // so 20 calls, a third of a second, play the sequence once.
    return sequence->GetFramesPerSecond() / static_cast<float>(n * 60u);
}

void CSequencePosition::SetSequence(CSequence* newSequence) {
    sequence = newSequence;
    // -1 marks a position never set; a set one is kept across sequence changes.
    if (position == -1.0f) {
        position = 0.0f;
    }
    SelectFrame();
}

void CSequencePosition::SetPosition(float newPosition) {
    position = newPosition;
    SelectFrame();
}

bool CSequencePosition::AdvanceClamped() {
    // Returns true once the end is reached, and at once for an empty or null sequence.
    if (FrameCountOf(sequence) == 0) {
        frameIndex = -1;
        return true;
    }
    position += Step();
    if (position >= 1.0f) {
        position = 1.0f;
        SelectFrame();
        return true;
    }
    SelectFrame();
    return false;
}

void CSequencePosition::AdvanceLooped() {
    position += Step();
    // Only values past 1 wrap, so landing exactly on 1.0 shows the last frame for one call.
    while (position > 1.0f) {
        position -= 1.0f;
    }
    SelectFrame();
}

CFrame* CSequencePosition::GetFrame() const { return sequence != nullptr ? sequence->GetFrame(frameIndex) : nullptr; }
