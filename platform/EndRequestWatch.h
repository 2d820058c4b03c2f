// The watch over a termination request: the main thread takes the request at its next pump, but a
// display that does not answer can hold it in the video system's calls for good. A thread of its own
// then ends the program, its queued saves landed.
#pragma once

#include <chrono>

namespace platform {

// How long the main thread has to take a request and make the game's exit save, and then again to
// end once that save is made. Time while a save's step runs, while the main thread is at work (on a
// processor or waiting for one, as a long start-up on a busy machine), or while the watch
// itself is held (the process stopped), does not count: a slow disk or a slow machine delays the end,
// it never cuts a save or a start short. A held main thread sleeps.
inline constexpr std::chrono::milliseconds kEndRequestLimit{5000};

// Starts the watch, once, from the main thread; CatchTerminationSignals comes first. From a request on: when the game's
// exit save is not made within the limit, the queued saves land, a line on standard error says the exit save was not
// made, and the process ends with code 1; when the end after it does not finish within its own limit, the same with
// code 0. The watch calls neither the video nor the sound system (the thread held in them keeps their locks) and runs
// no exit handler or static destructor.
void WatchEndRequests(std::chrono::milliseconds limit = kEndRequestLimit);

// The main thread's steps of the end: it has begun (a request taken, or the window closed), and the
// game's exit save is made. The second counts only after the first.
void NoteEndBegun();
void NoteExitSaveMade();

// A step of a save (writing, syncing, renaming) under way for as long as it lives: meanwhile the
// watch's time stands still.
class SaveStepUnderWay {
public:
    SaveStepUnderWay();
    ~SaveStepUnderWay();
    SaveStepUnderWay(const SaveStepUnderWay&) = delete;
    SaveStepUnderWay& operator=(const SaveStepUnderWay&) = delete;
};

}  // namespace platform
