// Termination requests from outside the program (Ctrl+C, SIGTERM, a closed terminal). Once caught
// they no longer end the process at once: they are remembered, and the program cancels its work and
// ends its own way, cleaning up behind it.
#pragma once

namespace platform {

// From now on SIGINT, SIGTERM and SIGHUP only raise the request. Call it before the video system
// starts, so it never turns them into a window's quit request. With keepIgnored, a signal the process
// was started with ignored stays ignored (nohup ignores SIGHUP, a shell's background job SIGINT).
void CatchTerminationSignals(bool keepIgnored = false);
bool IsTerminationRequested();
// From now on a write to a pipe or socket whose reader is gone fails with EPIPE instead of ending the
// process: a closed terminal or a log reader that quit must not cut the program's saves short.
// Processes it starts get the default back (Spawn.h).
void IgnoreBrokenPipes();
// Blocks the termination signals and SIGPIPE on the calling thread, so that they are taken by the
// others and never interrupt its work: for threads that write the player's files.
void BlockTerminationSignalsOnThisThread();
// The signal that raised the request first (SIGINT, SIGTERM or SIGHUP); 0 without one.
int GetTerminationSignal();
// Whether the kernel made that signal (si_code SI_KERNEL): the terminal's Ctrl+C, which goes to its
// whole foreground process group, or its hang-up, which goes to the session's leader alone (and to
// the foreground process group once the leader has ended).
bool IsTerminationSignalFromTerminal();
// Tests raise and clear the request without a signal.
void SetTerminationRequestedForTests(bool requested);
// Blocks until there is a request, one raised before the call included, or until the wait is woken
// without one (below, before the call included): for a thread that watches the program's end
// (EndRequestWatch.h). The handler wakes it.
void WaitForTerminationRequest();
// Wakes WaitForTerminationRequest, now and from now on, without raising the request: the program's own
// end (its window closed) has begun. A box may still be shown and answered, as no request was made.
void WakeWaitForTerminationRequest();

// Where a thread waits on something that does not return to it until a person answers (a modal
// message box, which the video system shows in a process it forks and waits for), it cannot look at
// the request. A request that comes during such a wait ends that process, so that the wait returns and
// the program ends its own way. A program with nothing of its own to clean up may ask instead to be
// ended at once, with the exit code, by a request that comes during such a wait or came before it.
void EndBlockingWaitsOnRequest(int exitCode);
// Back to the first way: a request during a wait ends what it waits for, and the wait returns.
void ReturnFromBlockingWaitsOnRequest();

// Marks such a wait for as long as it lives. A process forked during it is the box's: it ends when
// the program ends, however it ends, and on a termination request.
class BlockingWait {
public:
    BlockingWait();
    ~BlockingWait();
    BlockingWait(const BlockingWait&) = delete;
    BlockingWait& operator=(const BlockingWait&) = delete;
};

}  // namespace platform
