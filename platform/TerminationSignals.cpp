// Termination signals over sigaction. The handler only stores flags; no SA_RESTART, so a blocking
// call the signal interrupts returns and its caller can look at the flag. During a blocking wait of
// a program that asked for it the handler ends the process itself (_exit is safe in a handler).
#include "platform/TerminationSignals.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <initializer_list>

#include <pthread.h>
#include <signal.h>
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
std::atomic<pid_t> g_processId{0};

void OnTerminationSignal(int signal, siginfo_t* info, void* /*context*/) {
    int none = 0;
    if (g_signal.compare_exchange_strong(none, signal)) {
        g_fromTerminal.store(info != nullptr && info->si_code == SI_KERNEL);
    }
    g_requested.store(1);
    if (g_endBlockingWaits.load() && g_blockingWaits.load() > 0) {
        _exit(g_blockingExitCode.load());
    }
}

// A box may be shown by a child the video system forks: it must not outlive the process that
// waits for it, which a signal ends. The child keeps our handler, so SIGTERM ends it too.
void OnForkInChild() {
    if (g_endBlockingWaits.load() && g_blockingWaits.load() > 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != g_processId.load()) {
            _exit(g_blockingExitCode.load());  // the parent ended before the line above
        }
    }
}

}  // namespace

void CatchTerminationSignals(bool keepIgnored) {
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
    if (!requested) {
        g_signal.store(0);
        g_fromTerminal.store(false);
    }
}

void EndBlockingWaitsOnRequest(int exitCode) {
    static const bool registered = pthread_atfork(nullptr, nullptr, OnForkInChild) == 0;
    (void)registered;
    g_processId.store(getpid());
    g_blockingExitCode.store(exitCode);
    g_endBlockingWaits.store(true);
}

BlockingWait::BlockingWait() {
    g_blockingWaits.fetch_add(1);
    // A request that came just before the wait began would otherwise wait with it.
    if (g_endBlockingWaits.load() && g_requested.load() != 0) {
        std::fflush(nullptr);
        _exit(g_blockingExitCode.load());
    }
}

BlockingWait::~BlockingWait() { g_blockingWaits.fetch_sub(1); }

}  // namespace platform
