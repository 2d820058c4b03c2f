// The scripted test server the HTTP tests rest on: it stops whenever its test stops it, also before
// its listener has begun to listen, and within a bounded time.
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

namespace {

// Runs work on its own thread; a run that does not end in time fails the test and ends the
// process, as a hung join could not be taken back.
void RunBounded(const char* what, void (*work)()) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([done, work] {
        work();
        done->set_value();
    }).detach();
    if (finished.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << what << " did not end";
        std::_Exit(1);
    }
}

TEST(TestHttpServerTest, StopsAtOnceEvenBeforeItListens) {
    RunBounded("stopping at once", [] {
        for (int i = 0; i < 20; ++i) {
            testhttp::TestHttpServer server;
            server.Stop();
            server.Stop();  // again, and once more by the destructor
        }
    });
    RunBounded("destroying at once", [] {
        for (int i = 0; i < 20; ++i) {
            testhttp::TestHttpServer server;
        }
    });
}

}  // namespace
