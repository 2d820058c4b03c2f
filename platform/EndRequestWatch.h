// The watch over a termination request: the main thread takes the request at its next pump, but a
// display that does not answer can hold it in the video system's calls for good. A thread of its own
// then ends the program, its queued saves landed.
#pragma once

#include <chrono>

namespace platform {

// How long the main thread has to take a request and make the game's exit save, and then again to
// end once that save is made. The time counted is the time the main thread spends off a processor
// while no save's step runs: asleep, held in a call that waits (a display that does not answer holds
// it in a wait on the server), or waiting for a disk (a read on a slow network folder, state D,
// counts too: a driver's wait on a hung display looks the same). Time while a save's step (any of its
// disk calls, from its first look at the file to its last sync) runs on any thread, while the main thread is on a
// processor or ready for one (state R: a long start-up on a busy machine), while the watch itself is held (the process
// stopped), or, as long as no termination request was made, while a box waits for the player's answer, does not count:
// a slow save never has its step cut short, a busy main thread is given its time, and a player reading a box during a
// close is never hurried, but a start or load that waits on a disk that does not answer is ended as a held display is.
inline constexpr std::chrono::milliseconds kEndRequestLimit{5000};

// Starts the watch, once, from the main thread; CatchTerminationSignals comes first. From a request, or from the
// beginning of an end without one (NoteEndBegun: the window closed), on: when the game's exit save is not made within
// the limit, the queued saves land, a line on standard error says that the end request was not taken (or, for a close
// without a request, that the game did not close) within the limit, what the main thread waits for (a wait marked by
// WaitUnderWay, else that the display or a disk does not answer) and that the exit save was not made (or failed, see
// NoteExitSaveFailed), and the process ends with code 1; when the end after it does not finish within its own limit,
// the same with code 0. The watch calls neither the video nor the sound system (the thread held in them keeps their
// locks) and runs no exit handler or static destructor.
// Where its thread cannot be made (a limit of processes reached) the start ends at once with code 1 and "The game
// cannot start: no thread can be made to watch a request to end it (<reason>)." on standard error.
void WatchEndRequests(std::chrono::milliseconds limit = kEndRequestLimit);

// The main thread's steps of the end: it has begun (a request taken, or the window closed), and the
// game's exit save is made. The second counts only after the first. The first wakes the watch without
// raising the termination request, so that a box of the end (an exit save that failed) is still shown.
void NoteEndBegun();
void NoteExitSaveMade();
// The game's exit save was tried and failed (and reported so): the watch's line then says that
// it failed rather than that it was not made. The steps above go on as they would.
void NoteExitSaveFailed();

// A step of a save (any of its disk calls: the looks at the file and its folder, the checks made before
// a save is handed to the background writer among them, the read of the old file, the writing, syncing
// and renaming) under way for as long as it lives: meanwhile the watch's time stands still, however long
// the disk takes, so that a disk that never answers holds the end for as long. A wait for another
// process (a lock it holds) is no disk call and is kept out of the step. Steps nest: the time runs again
// once the outermost has ended.
class SaveStepUnderWay {
public:
    SaveStepUnderWay();
    ~SaveStepUnderWay();
    SaveStepUnderWay(const SaveStepUnderWay&) = delete;
    SaveStepUnderWay& operator=(const SaveStepUnderWay&) = delete;
};

// What a wait that holds the main thread is for, where neither the display nor a disk holds it.
enum class Awaited {
    HiddenWindow,  // "the window manager keeps the game's window hidden" (taken and not shown: another workspace)
    SettingsLock,  // "another process holds the settings' lock" (the registry store's)
};

// A wait for `what` that holds the main thread, for as long as it lives: its time counts as any wait's, and
// the watch's line names it should the time run out meanwhile. A thread that watches the main thread's
// wait may mark it (the window show watch marks the wait for a window the window manager took).
class WaitUnderWay {
public:
    explicit WaitUnderWay(Awaited what);
    ~WaitUnderWay();
    WaitUnderWay(const WaitUnderWay&) = delete;
    WaitUnderWay& operator=(const WaitUnderWay&) = delete;

private:
    Awaited what_;
};

// A box waiting for the player's answer for as long as it lives (the main thread waits for the box's
// process): meanwhile, until a termination request is made, the watch's time stands still. A request
// ends the box, and from then on its time counts.
class BoxAwaitingAnswer {
public:
    BoxAwaitingAnswer();
    ~BoxAwaitingAnswer();
    BoxAwaitingAnswer(const BoxAwaitingAnswer&) = delete;
    BoxAwaitingAnswer& operator=(const BoxAwaitingAnswer&) = delete;
};

}  // namespace platform
