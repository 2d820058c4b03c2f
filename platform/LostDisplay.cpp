// The end of the game on a lost display: Xlib's I/O error handler, and a crash handler for the libraries
// that meet the loss before Xlib does.
#include "platform/LostDisplay.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/BackgroundWriter.h"
#include "platform/ProtocolErrors.h"
#include "platform/SdlWindow.h"
#include "platform/SoundOutput.h"

#ifdef CAROMBLE_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace platform {

namespace {

constexpr char kLostLine[] = "The X display is lost: the game ends.\n";

std::atomic<int> g_connection{-1};
struct sigaction g_previous[2];
constexpr int kCrashSignals[2] = {SIGSEGV, SIGBUS};
// Whether OnCrash holds the signal, its previous handler kept: the connection alone cannot say, since
// it is -1 again once the display has closed.
std::atomic<bool> g_crashHandlerInstalled[2];

// Whether the server has closed its end. Bytes it sent before that and nobody read hide the end of
// the stream from a read, but not from poll. Safe in a signal handler.
bool ConnectionLost(int connection) {
    if (connection < 0) {
        return false;
    }
    const int saved = errno;
    pollfd watched{connection, POLLIN | POLLRDHUP, 0};
    bool lost = false;
    if (poll(&watched, 1, 0) == 1) {
        lost = (watched.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
        if (!lost && (watched.revents & POLLIN) != 0) {
            char byte = 0;
            const ssize_t got = recv(connection, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
            lost = got == 0 || (got < 0 && (errno == ECONNRESET || errno == ENOTCONN || errno == EPIPE));
        }
    }
    errno = saved;
    return lost;
}

void OnCrash(int signal, siginfo_t* info, void* context) {
    if (ConnectionLost(g_connection.load())) {
        (void)!write(2, kLostLine, sizeof kLostLine - 1);
        _exit(1);
    }
    EndOnNotedEndingError();
    // Not ours: the previous handler takes this crash. A fault comes again as the instruction runs
    // again; a signal sent by someone is sent again.
    for (int i = 0; i < 2; ++i) {
        if (kCrashSignals[i] == signal) {
            sigaction(signal, &g_previous[i], nullptr);
            g_crashHandlerInstalled[i].store(false);
        }
    }
    (void)context;
    if (info == nullptr || info->si_code <= 0) {
        raise(signal);
    }
}

}  // namespace

void EndCrashesAfterLostConnection(int connection) {
    g_connection.store(connection);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = &OnCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 2; ++i) {
        if (!g_crashHandlerInstalled[i].exchange(true)) {
            sigaction(kCrashSignals[i], &action, &g_previous[i]);
        }
    }
}

void ForgetDisplayConnection() { g_connection.store(-1); }

namespace {

std::atomic<bool> g_ending{false};
thread_local bool t_ending = false;

}  // namespace

void EndAsOnLostDisplay(const char* line) {
    if (g_ending.exchange(true)) {
        // Another thread is ending the process already (another connection met the lost server too).
        // The same thread comes again when stopping the sound meets the loss once more.
        if (t_ending) {
            std::_Exit(1);
        }
        for (;;) {
            pause();
        }
    }
    t_ending = true;
    StopSoundForExit();
    FinishBackgroundSaves();
    std::fputs(line, stderr);
    std::fflush(nullptr);
    std::_Exit(1);
}

#ifdef CAROMBLE_HAVE_X11
namespace {

bool g_installed = false;
pid_t g_game = 0;  // the process that installed the handler

// Xlib's own handler would exit: the exit handlers would then destroy what the audio device's thread
// and the music's refill use, and the window's, closing it on the dead connection, wait for its reply
// for good. The sound stops and the saves land; then the process ends without them, as a fatal error
// does, with the code Xlib gives.
int OnLostDisplay(::Display* /*display*/) {
    if (getpid() != g_game) {
        // A child forked for a box: its parent's sound and saves are not its to stop or wait for (their
        // threads do not run here), and the game meets the loss on its own connection.
        std::_Exit(1);
    }
    EndAsOnLostDisplay(kLostLine);
}

}  // namespace

void EndCleanlyOnLostDisplay() {
    // Xlib keeps a handler set before its first connection, so a loss while SDL connects is met too.
    if (!g_installed) {
        g_game = getpid();
        XSetIOErrorHandler(&OnLostDisplay);
        g_installed = true;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_Window* window = GetSdlWindow();
        window != nullptr && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        EndCrashesAfterLostConnection(ConnectionNumber(info.info.x11.display));
    }
}
#else
void EndCleanlyOnLostDisplay() {}
#endif

}  // namespace platform
