// A crash that follows a lost display connection ends the game as the lost connection does; any other
// crash is left to the handler that was there before.
#include "platform/LostDisplay.h"

#include <gtest/gtest.h>

#include <csignal>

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

}  // namespace
