// The present-gap log: a line for every frame after the first, saying whether the frame handed a
// picture to the window.
#include "platform/PresentGapLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"

namespace {

struct Line {
    double monotonicMs = 0.0;
    double gapMs = 0.0;
    double cpuMs = 0.0;
    // -1 is no valid flag, so a row whose fields fail to parse fails the presented check instead
    // of passing as 0.
    int presented = -1;
};

std::vector<Line> ReadLines(const std::string& path) {
    std::vector<Line> lines;
    std::istringstream text(testenv::ReadFile(path));
    std::string row;
    while (std::getline(text, row)) {
        // Blank rows and the '#' header are skipped, leaving one Line per frame row.
        if (row.empty() || row[0] == '#') {
            continue;
        }
        Line line;
        std::istringstream fields(row);
        fields >> line.monotonicMs >> line.gapMs >> line.cpuMs >> line.presented;
        lines.push_back(line);
    }
    return lines;
}

// Each case: the presents in each frame, in order. The first frame starts the clock and writes no line.
TEST(PresentGapLogTest, WritesEveryFrameWithWhetherItPresented) {
    struct Case {
        const char* name;
        std::vector<int> presents;
    };
    const Case cases[] = {
        {"every frame presents", {1, 1, 1, 1}},
        {"the picture stands still", {1, 0, 0, 0, 0}},
        {"still, then moving again", {0, 0, 1, 0, 2, 1}},
        {"a present before the first frame", {3, 0, 1}},
        {"one frame only", {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (testenv::TestFolder() / "gaps.log").string();
        {
            platform::PresentGapLog log(path);
            for (const int presents : c.presents) {
                for (int i = 0; i < presents; ++i) {
                    log.NotePresent();
                }
                log.NoteFrame();
            }
        }
        // rfind from position 0 is a starts-with test. The header must open the file, which also
        // shows that each case's log replaced the previous case's file at the same path.
        EXPECT_EQ(testenv::ReadFile(path).rfind("# monotonic_ms gap_ms main_thread_cpu_ms presented\n", 0), 0u);
        const std::vector<Line> lines = ReadLines(path);
        ASSERT_EQ(lines.size(), c.presents.size() - 1);
        for (size_t i = 0; i < lines.size(); ++i) {
            // Line i describes frame i + 1, and presents before the first frame count for nothing,
            // so {3, 0, 1} gives flags 0 then 1.
            EXPECT_EQ(lines[i].presented, c.presents[i + 1] > 0 ? 1 : 0) << "frame " << i + 1;
            EXPECT_GE(lines[i].gapMs, 0.0);
            EXPECT_GE(lines[i].cpuMs, 0.0);
            if (i > 0) {
                // Each gap is the time since the previous frame, so consecutive stamps differ by
                // it. The first line is skipped because its gap reaches back to the clock-starting
                // frame, which has no line.
                EXPECT_NEAR(lines[i].monotonicMs - lines[i - 1].monotonicMs, lines[i].gapMs, 0.01);
            }
        }
    }
}

}  // namespace
