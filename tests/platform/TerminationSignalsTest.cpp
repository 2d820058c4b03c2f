// Termination signals raise the request instead of ending the process; one the process was started
// with ignored stays ignored when asked; a write to a pipe without reader fails instead of ending it.
#include "platform/TerminationSignals.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(TerminationSignalsTest, EachSignalRaisesTheRequestAndAnIgnoredOneStaysIgnoredWhenAsked) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                std::signal(signal, SIG_DFL);
                platform::CatchTerminationSignals(true);
                std::raise(signal);
                std::_Exit(platform::IsTerminationRequested() && platform::GetTerminationSignal() == signal ? 5 : 6);
            },
            ::testing::ExitedWithCode(5), "");
        EXPECT_EXIT(
            {
                std::signal(signal, SIG_IGN);  // as nohup or a shell's background job starts it
                platform::CatchTerminationSignals(true);
                std::raise(signal);
                std::_Exit(platform::IsTerminationRequested() ? 6 : 5);
            },
            ::testing::ExitedWithCode(5), "");
        EXPECT_EXIT(
            {
                std::signal(signal, SIG_IGN);
                platform::CatchTerminationSignals();
                std::raise(signal);
                std::_Exit(platform::IsTerminationRequested() ? 5 : 6);
            },
            ::testing::ExitedWithCode(5), "");
    }
}

// The handler ends the box's process of a blocking wait with kill; one that has already ended and been
// waited for makes kill fail. The thread the signal interrupted finds errno as it left it.
TEST(TerminationSignalsTest, TheHandlerLeavesErrnoAsTheInterruptedThreadHadIt) {
    EXPECT_EXIT(
        {
            platform::CatchTerminationSignals();
            platform::ReturnFromBlockingWaitsOnRequest();
            const platform::BlockingWait wait;
            const pid_t box = fork();
            if (box == 0) {
                _exit(0);  // notes itself as the wait's box first
            }
            int status = 0;
            if (box < 0 || waitpid(box, &status, 0) != box) {
                std::_Exit(7);
            }
            errno = EDOM;
            std::raise(SIGTERM);  // its handler runs before raise returns
            std::_Exit(platform::IsTerminationRequested() && errno == EDOM ? 5 : 6);
        },
        ::testing::ExitedWithCode(5), "");
}

// 5 when a write to a pipe whose reader is gone fails with EPIPE.
[[noreturn]] void WriteToAPipeWithoutReader() {
    int ends[2] = {-1, -1};
    if (pipe(ends) != 0) {
        std::_Exit(7);
    }
    close(ends[0]);
    const bool failed = write(ends[1], "line\n", 5) < 0 && errno == EPIPE;
    std::_Exit(failed ? 5 : 6);
}

TEST(TerminationSignalsTest, AWriteToAPipeWithoutReaderFailsInsteadOfEndingTheProcess) {
    EXPECT_EXIT(
        {
            platform::IgnoreBrokenPipes();
            WriteToAPipeWithoutReader();
        },
        ::testing::ExitedWithCode(5), "");
    EXPECT_EXIT(
        {
            std::signal(SIGPIPE, SIG_DFL);  // as a process starts, whatever runs the tests
            WriteToAPipeWithoutReader();
        },
        ::testing::KilledBySignal(SIGPIPE), "");
}

}  // namespace
