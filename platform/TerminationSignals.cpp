// Termination signals over sigaction. The handler only stores a flag; no SA_RESTART, so a blocking
// call the signal interrupts returns and its caller can look at the flag.
#include "platform/TerminationSignals.h"

#include <csignal>
#include <initializer_list>

#include <signal.h>

namespace platform {
namespace {

volatile std::sig_atomic_t g_requested = 0;

void OnTerminationSignal(int) { g_requested = 1; }

}  // namespace

void CatchTerminationSignals() {
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
}

bool IsTerminationRequested() { return g_requested != 0; }

void SetTerminationRequestedForTests(bool requested) { g_requested = requested ? 1 : 0; }

}  // namespace platform
