// The virtual X server the display tests start: ended, running or held, it leaves no socket and no
// lock file behind, so that runs of the tests do not fill the machine's X folders.
#include "tests/support/VirtualXServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(VirtualXServerTest, AnEndedServerLeavesNeitherSocketNorLock) {
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "running");
        testenv::VirtualXServer server;
        if (!server.Start()) {
            GTEST_SKIP() << "needs Xvfb";
        }
        const std::string number = server.display.substr(1);
        const std::filesystem::path socket = "/tmp/.X11-unix/X" + number;
        const std::filesystem::path lock = "/tmp/.X" + number + "-lock";  // where the server makes one
        EXPECT_TRUE(std::filesystem::exists(socket)) << socket;
        if (held) {
            server.Stop();
        }
        server.End();
        EXPECT_EQ(server.pid, -1);
        EXPECT_FALSE(std::filesystem::exists(socket)) << socket;
        EXPECT_FALSE(std::filesystem::exists(lock)) << lock;
    }
}

}  // namespace
