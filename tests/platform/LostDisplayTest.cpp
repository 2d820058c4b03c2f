// A crash that follows a lost display connection ends the game as the lost connection does; any other
// crash is left to the handler that was there before.
#include "platform/LostDisplay.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <netinet/in.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A real fault, as a library reading a reply that never came makes: a write to a page that takes none.
void Fault() {
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    *static_cast<volatile int*>(page) = 1;
}

[[noreturn]] void EndWithSeven(int /*signal*/) { _exit(7); }

// The crash handler meets a connection whose server end is closed or still open; the handler before it
// ends with 7.
void CrashWithConnection(bool serverGone) {
    int ends[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
        _exit(20);
    }
    if (serverGone) {
        close(ends[1]);
    }
    signal(SIGSEGV, &EndWithSeven);
    platform::EndCrashesAfterLostConnection(ends[0]);
    Fault();
    _exit(21);  // not reached: the fault ends the process
}

TEST(LostConnectionCrashTest, ACrashEndsWithOneOnlyOnceTheServerIsGone) {
    EXPECT_EXIT(CrashWithConnection(true), ::testing::ExitedWithCode(1), "The X display is lost: the game ends.");
    EXPECT_EXIT(CrashWithConnection(false), ::testing::ExitedWithCode(7), "");
}

// A crash signal sent by another process is not a fault that comes again: it is sent again to the
// handler before.
void SendBusErrorWithLiveConnection() {
    int ends[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
        _exit(20);
    }
    signal(SIGBUS, &EndWithSeven);
    platform::EndCrashesAfterLostConnection(ends[0]);
    raise(SIGBUS);
    _exit(21);
}

TEST(LostConnectionCrashTest, ASentCrashSignalReachesTheHandlerBefore) {
    EXPECT_EXIT(SendBusErrorWithLiveConnection(), ::testing::ExitedWithCode(7), "");
}

// What happens to the display's connection before the crash.
enum class Server { Alive, Gone };
enum class Transport { Local, Tcp };
enum class Unread { Nothing, OneByte };
enum class Watch {
    Armed,
    Disarmed,              // while the connection is still open
    DisarmedNumberReused,  // closed and disarmed, and a socket whose other end is closed took its number
    DisarmedArmedAgain,    // closed and disarmed, then armed on a new connection
};

struct CrashCase {
    const char* name;
    Transport transport;
    Unread unread;
    Server server;
    Watch watch;
    bool lost;  // the lost display's ending; else the handler before takes the crash
};

// Both ends of a stream connection over TCP on 127.0.0.1; false when none could be made.
bool TcpPair(int ends[2]) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 1) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return false;
    }
    ends[0] = socket(AF_INET, SOCK_STREAM, 0);
    if (ends[0] < 0 || connect(ends[0], reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return false;
    }
    ends[1] = accept(listener, nullptr, nullptr);
    close(listener);
    return ends[1] >= 0;
}

bool Connect(Transport transport, int ends[2]) {
    return transport == Transport::Tcp ? TcpPair(ends) : socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0;
}

void CrashAfter(const CrashCase& c) {
    alarm(60);  // a handler that takes its own crash over and over would never end: a hang guard
    int ends[2] = {-1, -1};
    if (!Connect(c.transport, ends)) {
        _exit(20);
    }
    if (c.unread == Unread::OneByte && write(ends[1], "x", 1) != 1) {
        _exit(22);
    }
    if (c.server == Server::Gone) {
        close(ends[1]);
        // The server's close has reached this end once it polls so: over TCP that takes the FIN.
        pollfd watched{ends[0], POLLRDHUP, 0};
        while (poll(&watched, 1, 1000) == 0) {
        }
    }
    signal(SIGSEGV, &EndWithSeven);
    platform::EndCrashesAfterLostConnection(ends[0]);
    if (c.watch != Watch::Armed && c.watch != Watch::Disarmed) {
        close(ends[0]);
    }
    if (c.watch != Watch::Armed) {
        platform::ForgetDisplayConnection();
    }
    if (c.watch == Watch::DisarmedNumberReused) {
        int other[2] = {-1, -1};
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, other) != 0 || (other[0] != ends[0] && other[1] != ends[0])) {
            _exit(23);
        }
        close(other[0] == ends[0] ? other[1] : other[0]);
    }
    if (c.watch == Watch::DisarmedArmedAgain) {
        int again[2] = {-1, -1};
        if (!Connect(c.transport, again)) {
            _exit(20);
        }
        if (c.server == Server::Gone) {
            close(again[1]);
        }
        platform::EndCrashesAfterLostConnection(again[0]);
    }
    Fault();
    _exit(21);
}

// Once the server's end is closed a crash is the lost display's, bytes the game had not read or not,
// over a local socket or TCP; while it is open, and once the game's display has closed its connection
// (whatever takes the number next), the crash reaches the handler that was there before.
TEST(LostConnectionCrashTest, ACrashIsTheLostDisplaysOnlyWhileItsClosedConnectionIsWatched) {
    const CrashCase cases[] = {
        {"gone", Transport::Local, Unread::Nothing, Server::Gone, Watch::Armed, true},
        {"gone with a byte unread", Transport::Local, Unread::OneByte, Server::Gone, Watch::Armed, true},
        {"gone over TCP", Transport::Tcp, Unread::Nothing, Server::Gone, Watch::Armed, true},
        {"gone over TCP with a byte unread", Transport::Tcp, Unread::OneByte, Server::Gone, Watch::Armed, true},
        {"alive", Transport::Local, Unread::Nothing, Server::Alive, Watch::Armed, false},
        {"alive with a byte unread", Transport::Local, Unread::OneByte, Server::Alive, Watch::Armed, false},
        {"alive over TCP with a byte unread", Transport::Tcp, Unread::OneByte, Server::Alive, Watch::Armed, false},
        {"gone, disarmed", Transport::Local, Unread::Nothing, Server::Gone, Watch::Disarmed, false},
        {"disarmed, the number reused", Transport::Local, Unread::Nothing, Server::Gone, Watch::DisarmedNumberReused,
         false},
        {"alive, disarmed and armed again", Transport::Local, Unread::Nothing, Server::Alive, Watch::DisarmedArmedAgain,
         false},
        {"gone, disarmed and armed again", Transport::Local, Unread::Nothing, Server::Gone, Watch::DisarmedArmedAgain,
         true},
    };
    for (const CrashCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.lost) {
            EXPECT_EXIT(CrashAfter(c), ::testing::ExitedWithCode(1), "The X display is lost: the game ends.");
        } else {
            EXPECT_EXIT(CrashAfter(c), ::testing::ExitedWithCode(7), "");
        }
    }
}

}  // namespace
