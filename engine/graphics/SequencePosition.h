// The playback record of an animated sequence: a position from 0 to 1 and the frame it selects,
// advanced once per 1/60 s update.
#pragma once

#include <cstdint>

class CFrame;
class CSequence;

class CSequencePosition {
public:
    explicit CSequencePosition(int32_t frame = 0) : frameIndex(frame) {}

    // An unset position becomes 0; the frame follows the position.
    void SetSequence(CSequence* sequence);
    void SetPosition(float position);
    // Selects a frame directly (a grid of rotations picks its cell); the position stays.
    void SetFrameIndex(int32_t frame) { frameIndex = frame; }
    // One update: the position grows by rate / (frames x 60). True once the end is reached (the
    // position stays at 1 on the last frame), and for a sequence without frames.
    bool AdvanceClamped();
    // One update, wrapping past the end.
    void AdvanceLooped();

    CSequence* GetSequence() const { return sequence; }
    // The selected frame index; -1 when the sequence has no frames.
    int32_t GetFrameIndex() const { return frameIndex; }
    float GetPosition() const { return position; }
    CFrame* GetFrame() const;

private:
    void SelectFrame();
    // The step of one update, or 0 for a sequence without frames.
    float Step() const;

    CSequence* sequence = nullptr;
    int32_t frameIndex;
    float position = -1.0f;
};
