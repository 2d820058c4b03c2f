// The test build's log of the main loop's frames: for each frame, when it ended, the wall time since
// the previous one, the main thread's own CPU time in that gap (so a stall can be told apart from a
// wait on the window server or the scheduler), and whether a picture was handed to the window in it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// One frame's line: the monotonic clock at the frame's end, the gap since the frame before and the
// calling thread's CPU time in it (milliseconds), and whether the picture was handed over.
std::string FormatPresentGap(double monotonicMs, double gapMs, double cpuMs, bool presented);

class PresentGapLog {
public:
    // The log of the process: on when a test build is asked for it (CAROMBLE_PRESENT_GAPS=<file>).
    static PresentGapLog& Get();
    // A log written to the file; off when the path is empty or the file cannot be made.
    explicit PresentGapLog(const std::string& path);
    ~PresentGapLog();
    PresentGapLog(const PresentGapLog&) = delete;
    PresentGapLog& operator=(const PresentGapLog&) = delete;

    // Called by the presenter each time it hands a picture to the window.
    void NotePresent() { presented_ = true; }
    // Called by the main loop at the end of every frame it runs, whether the frame presented a picture
    // or the picture stood still: a still moment is a run of short frames, not one long gap.
    void NoteFrame();
    // The frames noted so far, written or not.
    uint64_t GetFrameCount() const { return frames_; }

private:
    std::FILE* file_ = nullptr;
    double lastWallMs_ = -1.0;
    double lastCpuMs_ = 0.0;
    bool presented_ = false;
    uint64_t frames_ = 0;
};

}  // namespace platform
