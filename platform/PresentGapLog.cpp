// The present-gap log: one line a frame of the main loop, written at once so a killed run keeps every line.
#include "platform/PresentGapLog.h"

#include "platform/TestSwitches.h"

#include <time.h>

namespace platform {
namespace {

// Reads the given clock in milliseconds; if clock_gettime fails, the zeroed timespec gives 0.
double ClockMs(clockid_t clock) {
    timespec now{};
    (void)clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace

std::string FormatPresentGap(double monotonicMs, double gapMs, double cpuMs, bool presented) {
    char line[96];
    (void)std::snprintf(line, sizeof line, "%.3f %.3f %.3f %d\n", monotonicMs, gapMs, cpuMs, presented ? 1 : 0);
    return line;
}

// Built once, on the first call, from the test switch's path; an empty path leaves the log off.
PresentGapLog& PresentGapLog::Get() {
    static PresentGapLog log(GetPresentGapLogPathForTests());
    return log;
}

PresentGapLog::PresentGapLog(const std::string& path) {
    if (path.empty()) {
        return;
    }
    // Mode "w" empties any earlier log at this path.
    file_ = std::fopen(path.c_str(), "w");
    if (file_ != nullptr) {
        std::fputs("# monotonic_ms gap_ms main_thread_cpu_ms presented\n", file_);
        std::fflush(file_);
    }
}

PresentGapLog::~PresentGapLog() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

// The first frame only sets the baseline (lastWallMs_ starts at -1), so n frames give n-1 lines.
// Frames ending at 100.0 and 116.7 ms write a gap of 16.7.
void PresentGapLog::NoteFrame() {
    ++frames_;
    if (file_ == nullptr) {
        return;
    }
    const double wall = ClockMs(CLOCK_MONOTONIC);
    const double cpu = ClockMs(CLOCK_THREAD_CPUTIME_ID);
    if (lastWallMs_ >= 0.0) {
        std::fputs(FormatPresentGap(wall, wall - lastWallMs_, cpu - lastCpuMs_, presented_).c_str(), file_);
        std::fflush(file_);
    }
    lastWallMs_ = wall;
    lastCpuMs_ = cpu;
    // Cleared so each line reports only the presents since the previous frame.
    presented_ = false;
}

}  // namespace platform
