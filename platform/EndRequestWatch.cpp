// The end's watch: a thread woken by the termination handler or the end's beginning, timing the main thread's end on
// the monotonic clock. It touches only atomics, the background writer (never destroyed) and descriptor 2, so that it
// can run while the main thread is held anywhere, and during the exit's destructors.
#include "platform/EndRequestWatch.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/BackgroundWriter.h"
#include "platform/TerminationSignals.h"
#include "platform/TestSwitches.h"

namespace platform {
namespace {

enum class EndStage : int { Running, Begun, ExitSaveMade };

std::atomic<EndStage> g_stage{EndStage::Running};
std::atomic<bool> g_exitSaveFailed{false};
std::atomic<int> g_stepsUnderWay{0};
// Moves at each step's start and end, so that a step that came and went between two looks counts.
std::atomic<unsigned> g_stepChanges{0};
// The same for the boxes waiting for the player's answer.
std::atomic<int> g_boxesAwaitingAnswer{0};
std::atomic<unsigned> g_boxChanges{0};
// The waits under way that hold the main thread, by what they are for (Awaited's values).
std::atomic<int> g_waitsUnderWay[2] = {0, 0};

std::atomic<int>& WaitsFor(Awaited what) { return g_waitsUnderWay[static_cast<size_t>(what)]; }

// The thread that started the watch: the main thread, whose calls into the video system may hold.
std::atomic<pid_t> g_mainThread{0};

using SteadyClock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kLook{10};
// The most a look counts: a watch that slept far past its look was itself held (the whole process
// stopped from its terminal or by a debugger, every thread but one stopped by a leak check at the
// exit, a processor that is not free), and that time is not the main thread's.
constexpr std::chrono::milliseconds kMostALookCounts{2 * kLook};

// What a span of the watch's time lasts for at most.
enum class WatchSpan {
    UntilExitSave,  // the request's: it ends early once the exit save is made
    UntilTheEnd,    // the end's after that save
};

// Whether the main thread is on a processor or ready for one (state R): a start-up that loads for long,
// on a busy machine, is at work. Every other state counts: a thread held by a display that does not
// answer sleeps in its wait, and one waiting for a disk (state D) cannot be told from a driver's wait
// on a hung display.
bool MainThreadIsAtWork() {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", static_cast<int>(g_mainThread.load()));
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char stat[512];
    const ssize_t got = read(fd, stat, sizeof stat - 1);
    close(fd);
    if (got <= 0) {
        return false;
    }
    // "pid (name) state ...": the name may hold anything, the state follows its last ')'.
    const std::string_view line(stat, static_cast<size_t>(got));
    const size_t nameEnd = line.rfind(')');
    return nameEnd != std::string_view::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] == 'R';
}

// Waits until `limit` of time has passed with no save's step under way, no box waiting for its answer
// before a request, and the main thread not at work (true), or until the span ends (false).
bool TimeRunsOut(std::chrono::milliseconds limit, WatchSpan span) {
    const bool untilSaveMade = span == WatchSpan::UntilExitSave;
    SteadyClock::duration counted{};
    SteadyClock::time_point last = SteadyClock::now();
    unsigned changes = g_stepChanges.load();
    unsigned boxChanges = g_boxChanges.load();
    while (counted < limit) {
        if (untilSaveMade && g_stage.load() == EndStage::ExitSaveMade) {
            return false;
        }
        std::this_thread::sleep_for(kLook);
        const SteadyClock::time_point now = SteadyClock::now();
        const unsigned nowChanges = g_stepChanges.load();
        const unsigned nowBoxChanges = g_boxChanges.load();
        const bool boxAwaitsAnswer =
            (g_boxesAwaitingAnswer.load() > 0 || nowBoxChanges != boxChanges) && !IsTerminationRequested();
        if (g_stepsUnderWay.load() == 0 && nowChanges == changes && !boxAwaitsAnswer && !MainThreadIsAtWork()) {
            counted += std::min<SteadyClock::duration>(now - last, kMostALookCounts);
        }
        last = now;
        changes = nowChanges;
        boxChanges = nowBoxChanges;
    }
    return !(untilSaveMade && g_stage.load() == EndStage::ExitSaveMade);
}

// What the main thread waits for, as the line names it.
const char* WhatHoldsTheMainThread() {
    if (WaitsFor(Awaited::SettingsLock).load() > 0) {
        return "another process holds the settings' lock";
    }
    if (WaitsFor(Awaited::HiddenWindow).load() > 0) {
        return "the window manager keeps the game's window hidden";
    }
    return "the display or a disk does not answer";
}

// As the lost display's end: the queued saves land, one line, and no exit handler runs. A save the
// main thread has under way ends its step first (an unfinished one leaves the old file whole anyway).
[[noreturn]] void EndNow(const char* before, std::chrono::milliseconds limit, const char* after, const char* outcome,
                         int code) {
    const char* const held = WhatHoldsTheMainThread();  // when the time ran out, before the saves land
    FinishBackgroundSaves();
    while (g_stepsUnderWay.load() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    char line[200];
    const int length = std::snprintf(line, sizeof line, "%s%g s%s (%s): %s\n", before,
                                     static_cast<double>(limit.count()) / 1000.0, after, held, outcome);
    if (length > 0) {
        (void)!write(2, line, std::min(static_cast<size_t>(length), sizeof line - 1));
    }
    std::_Exit(code);
}

void Watch(std::chrono::milliseconds limit) {
    BlockTerminationSignalsOnThisThread();
    WaitForTerminationRequest();  // or the end's beginning without one (a close)
    if (TimeRunsOut(limit, WatchSpan::UntilExitSave)) {
        EndNow(IsTerminationRequested() ? "the end request was not taken within " : "the game did not close within ",
               limit, "", g_exitSaveFailed.load() ? "the exit save failed" : "the exit save was not made", 1);
    }
    if (TimeRunsOut(limit, WatchSpan::UntilTheEnd)) {
        EndNow("the game did not end within ", limit, " of its exit save",
               g_exitSaveFailed.load() ? "the exit save failed, its other saves are made" : "its saves are made", 0);
    }
}

}  // namespace

void WatchEndRequests(std::chrono::milliseconds limit) {
    static std::atomic<bool> started{false};
    if (started.exchange(true)) {
        return;
    }
    g_mainThread.store(static_cast<pid_t>(syscall(SYS_gettid)));
    try {
        if (GetUnmadeWatchThreadForTests() == WatchThread::End) {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        // Detached and never joined: it waits for a request for the program's whole life.
        std::thread(Watch, limit).detach();
    } catch (const std::system_error& error) {
        // Unwatched, an end the player asks for could be held for good by a display that does not answer:
        // the start cannot go on (a limit of processes reached). Nothing is loaded or saved yet.
        std::fprintf(stderr, "The game cannot start: no thread can be made to watch a request to end it (%s).\n",
                     error.code().message().c_str());
        std::_Exit(1);
    }
}

void NoteEndBegun() {
    EndStage running = EndStage::Running;
    (void)g_stage.compare_exchange_strong(running, EndStage::Begun);
    // A close has no request to wake the watch; raising one would keep its boxes from showing.
    WakeWaitForTerminationRequest();
}

void NoteExitSaveMade() {
    EndStage begun = EndStage::Begun;
    (void)g_stage.compare_exchange_strong(begun, EndStage::ExitSaveMade);
}

void NoteExitSaveFailed() { g_exitSaveFailed.store(true); }

SaveStepUnderWay::SaveStepUnderWay() {
    g_stepsUnderWay.fetch_add(1);
    g_stepChanges.fetch_add(1);
}

SaveStepUnderWay::~SaveStepUnderWay() {
    g_stepChanges.fetch_add(1);
    g_stepsUnderWay.fetch_sub(1);
}

BoxAwaitingAnswer::BoxAwaitingAnswer() {
    g_boxesAwaitingAnswer.fetch_add(1);
    g_boxChanges.fetch_add(1);
}

BoxAwaitingAnswer::~BoxAwaitingAnswer() {
    g_boxChanges.fetch_add(1);
    g_boxesAwaitingAnswer.fetch_sub(1);
}

WaitUnderWay::WaitUnderWay(Awaited what) : what_(what) { WaitsFor(what_).fetch_add(1); }

WaitUnderWay::~WaitUnderWay() { WaitsFor(what_).fetch_sub(1); }

}  // namespace platform
