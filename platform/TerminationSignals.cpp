// Termination signals over sigaction. The handler only stores flags and wakes the end's watch; no
// SA_RESTART, so a blocking call the signal interrupts returns and its caller can look at the flag.
// During a blocking wait it also ends the box's process the wait is for (kill is safe in a handler),
// or, in a program that asked for it, the process itself (so is _exit).
#include "platform/TerminationSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <initializer_list>

#include <new>

#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace platform {
namespace {

// Lock-free atomics: safe to touch from the handler, whichever thread it runs on.
std::atomic<int> g_requested{0};
std::atomic<int> g_signal{0};
std::atomic<bool> g_fromTerminal{false};
std::atomic<bool> g_endBlockingWaits{false};
std::atomic<int> g_blockingExitCode{0};
std::atomic<int> g_blockingWaits{0};
std::atomic<pid_t> g_forkingProcess{0};

// Posted at each request: sem_post is safe in a handler. Ready once made, before any handler runs.
sem_t g_requestPosted;
std::atomic<bool> g_requestPostedReady{false};
// Set once the program's own end has begun without a request: the wait for one returns.
std::atomic<bool> g_waitWoken{false};

void PrepareRequestPosted() {
    static const bool ready = sem_init(&g_requestPosted, 0, 0) == 0;
    g_requestPostedReady.store(ready);
}

void PostRequest() {
    if (g_requestPostedReady.load()) {
        sem_post(&g_requestPosted);
    }
}

// The box's process and the program waiting for it share a page: the process notes its id in the
// place its wait took, and sees a request the program raised between the box's start and its own.
constexpr int kWaitPlaces = 8;
struct SharedWaits {
    std::atomic<int> requested{0};
    std::atomic<pid_t> boxes[kWaitPlaces]{};
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free);
std::atomic<SharedWaits*> g_shared{nullptr};
std::atomic<bool> g_placeTaken[kWaitPlaces]{};

// The waits of this thread, and the place its outermost one took (-1 without one). Read in the child
// of a fork too, which runs on a copy of the forking thread.
thread_local int t_waits = 0;
thread_local int t_place = -1;

SharedWaits* MapSharedWaits() {
    void* page = mmap(nullptr, sizeof(SharedWaits), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return page == MAP_FAILED ? nullptr : new (page) SharedWaits();
}

void ShareWaits() {
    static SharedWaits* const shared = MapSharedWaits();
    g_shared.store(shared);
}

void NoteRequestForBoxes(int requested) {
    if (SharedWaits* shared = g_shared.load()) {
        shared->requested.store(requested);
    }
}

// Safe in a handler: atomics and kill.
void EndBoxes() {
    SharedWaits* shared = g_shared.load();
    if (shared == nullptr) {
        return;
    }
    for (std::atomic<pid_t>& box : shared->boxes) {
        if (const pid_t pid = box.load(); pid > 0) {
            kill(pid, SIGKILL);
        }
    }
}

void OnTerminationSignal(int signal, siginfo_t* info, void* /*context*/) {
    // The thread the signal lands on may be between a call and its look at errno; a box that has
    // already ended makes kill fail with ESRCH.
    const int interruptedErrno = errno;
    int none = 0;
    if (g_signal.compare_exchange_strong(none, signal)) {
        g_fromTerminal.store(info != nullptr && info->si_code == SI_KERNEL);
    }
    g_requested.store(1);
    NoteRequestForBoxes(1);
    PostRequest();
    if (g_blockingWaits.load() > 0) {
        EndBoxes();
        if (g_endBlockingWaits.load()) {
            _exit(g_blockingExitCode.load());
        }
    }
    errno = interruptedErrno;
}

void NoteForkingProcess() { g_forkingProcess.store(getpid()); }

// A process forked during a blocking wait shows the box: it must not outlive the program that waits
// for it, which may be killed, and it ends on a termination signal as any process does. Only calls
// that are safe after a fork.
void OnForkInChild() {
    if (t_waits == 0) {
        return;
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != g_forkingProcess.load()) {
        _exit(1);  // the program ended before the line above
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &fallback, nullptr);
    }
    SharedWaits* shared = g_shared.load();
    if (shared == nullptr) {
        return;
    }
    if (t_place >= 0) {
        shared->boxes[t_place].store(getpid());
    }
    // After the note: a request from now on finds it, one from before is seen here.
    if (shared->requested.load() != 0) {
        _exit(1);
    }
}

int TakeWaitPlace() {
    for (int place = 0; place < kWaitPlaces; ++place) {
        bool free = false;
        if (g_placeTaken[place].compare_exchange_strong(free, true)) {
            return place;
        }
    }
    return -1;  // more boxes at once than places: these end with the program only
}

}  // namespace

void CatchTerminationSignals(bool keepIgnored) {
    ShareWaits();
    PrepareRequestPosted();
    struct sigaction action {};
    action.sa_sigaction = OnTerminationSignal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction present {};
        if (keepIgnored && sigaction(signal, nullptr, &present) == 0 && present.sa_handler == SIG_IGN) {
            continue;
        }
        sigaction(signal, &action, nullptr);
    }
}

bool IsTerminationRequested() { return g_requested.load() != 0; }

void IgnoreBrokenPipes() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

void BlockTerminationSignalsOnThisThread() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        sigaddset(&blocked, signal);
    }
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
}

int GetTerminationSignal() { return g_signal.load(); }

bool IsTerminationSignalFromTerminal() { return g_signal.load() != 0 && g_fromTerminal.load(); }

void SetTerminationRequestedForTests(bool requested) {
    g_requested.store(requested ? 1 : 0);
    NoteRequestForBoxes(requested ? 1 : 0);
    if (requested) {
        PostRequest();
    } else {
        g_signal.store(0);
        g_fromTerminal.store(false);
    }
}

void WaitForTerminationRequest() {
    PrepareRequestPosted();
    while (g_requested.load() == 0 && !g_waitWoken.load()) {
        if (!g_requestPostedReady.load() || (sem_wait(&g_requestPosted) != 0 && errno != EINTR)) {
            // No semaphore to wait on: the request is looked at often enough for a watch.
            usleep(10000);
        }
    }
}

void WakeWaitForTerminationRequest() {
    PrepareRequestPosted();
    g_waitWoken.store(true);
    PostRequest();
}

void EndBlockingWaitsOnRequest(int exitCode) {
    g_blockingExitCode.store(exitCode);
    g_endBlockingWaits.store(true);
}

void ReturnFromBlockingWaitsOnRequest() { g_endBlockingWaits.store(false); }

BlockingWait::BlockingWait() {
    static const bool registered = pthread_atfork(NoteForkingProcess, nullptr, OnForkInChild) == 0;
    (void)registered;
    ShareWaits();
    if (t_waits++ == 0) {
        t_place = TakeWaitPlace();
    }
    g_blockingWaits.fetch_add(1);
    // A request that came just before the wait began would otherwise wait with it.
    if (g_endBlockingWaits.load() && g_requested.load() != 0) {
        std::fflush(nullptr);
        _exit(g_blockingExitCode.load());
    }
}

BlockingWait::~BlockingWait() {
    g_blockingWaits.fetch_sub(1);
    if (--t_waits == 0 && t_place >= 0) {
        if (SharedWaits* shared = g_shared.load()) {
            shared->boxes[t_place].store(0);
        }
        g_placeTaken[t_place].store(false);
        t_place = -1;
    }
}

}  // namespace platform
