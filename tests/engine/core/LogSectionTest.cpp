/*
 * Checks that begin and end calls move one shared nesting depth whether or not a log stream is
 * set, that a CLogSection holds one level for its scope, and that with a stream set each begin
 * writes its title framed in asterisks and each end writes a closing line.
 */
#include "engine/core/LogSection.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/FileStream.h"
#include "tests/support/TestEnvironment.h"

TEST(LogSectionTest, WithoutALogOnlyTheDepthChanges) {
    EXPECT_EQ(GetLogSectionDepth(), 0);
    BeginLogSection("Game Startup");
    BeginLogSection("Setup Game");
    EXPECT_EQ(GetLogSectionDepth(), 2);
    EndLogSection();
    EndLogSection();
    EXPECT_EQ(GetLogSectionDepth(), 0);
    {
        CLogSection section("Scoped");
        EXPECT_EQ(GetLogSectionDepth(), 1);
    }
    EXPECT_EQ(GetLogSectionDepth(), 0);
}

TEST(LogSectionTest, LinesGoToTheLogStreamWhenOneIsSet) {
    CFileStream log;
    ASSERT_TRUE(log.Open("log.txt", kOpenCreate | kOpenWrite | kOpenLiteral));
    SetLogStream(&log);
    BeginLogSection("Outer");
    BeginLogSection("Inner");
    EndLogSection();
    // The outermost end writes the line for all active sections, not the "section done" line an
    // inner end writes.
    EndLogSection();
    SetLogStream(nullptr);
    log.Close();
    EXPECT_EQ(testenv::ReadFile("log.txt"),
              "*** Outer ***\n*** Inner ***\n*** section done ***\n*** END of all active section ***\n");
}
