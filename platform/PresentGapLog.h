// The test build's log of the gaps between the frames handed to the window: for each frame, when it
// ended, the wall time since the previous one and the main thread's own CPU time in that gap, so a
// stall can be told apart from a wait on the window server or the scheduler.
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
    ~PresentGapLog();
    PresentGapLog(const PresentGapLog&) = delete;
    PresentGapLog& operator=(const PresentGapLog&) = delete;

    // Called by the presenter at the end of every frame, presented or left out as unchanged.
    void NoteFrame(bool presented);

private:
    explicit PresentGapLog(const std::string& path);

    std::FILE* file_ = nullptr;
    double lastWallMs_ = -1.0;
    double lastCpuMs_ = 0.0;
};

}  // namespace platform
