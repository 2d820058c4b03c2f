// The boxes the game shows after its start, up when a termination signal comes: each ends, and the
// game ends as closing its window does.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "engine/core/MessagePump.h"
#include "engine/core/Processes.h"
#include "engine/graphics/jpeg/JpegCodec.h"
#include "platform/BackgroundWriter.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/TerminationSignals.h"
#include "platform/TestSwitches.h"
#include "tests/shell/BuiltSetGameTest.h"
#include "tests/support/StandInBox.h"

namespace {

namespace fs = std::filesystem;

// A colour picture cut inside its coded data: it decodes with a warning, which comes in a box.
std::vector<uint8_t> CutPicture() {
    constexpr int kSide = 128;
    std::vector<uint8_t> rgb;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            rgb.push_back(static_cast<uint8_t>(2 * x));
            rgb.push_back(static_cast<uint8_t>(2 * y));
            rgb.push_back(static_cast<uint8_t>((x * 37 + y * 11) % 64 + 96));
        }
    }
    CFileStream stream;
    if (!stream.Attach(std::make_unique<CMemoryFileBuf>(), kOpenRead | kOpenWrite) ||
        !EncodeJPEG(stream, rgb.data(), kSide, kSide, true, 90)) {
        return {};
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(stream.GetSize()));
    (void)stream.Seek(0);
    stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    bytes.resize(bytes.size() / 2);
    return bytes;
}

// Each shows its box; the game, where one runs, is the application's.
void OpenAPageWithoutAnOpener(std::unique_ptr<CApplication>& /*game*/) {
    const fs::path empty = testenv::TestFolder() / "no-opener";
    fs::create_directories(empty);
    setenv("PATH", empty.c_str(), 1);
    (void)OpenWithShell("https://example.com/help");
}

void ShowACutPicture(std::unique_ptr<CApplication>& /*game*/) {
    const std::vector<uint8_t> picture = CutPicture();
    int width = 0;
    int height = 0;
    (void)DecodeJPEGMemory(picture.data(), picture.size(), &width, &height);
}

// The player closes the game, whose last save of the statistics fails.
void FailTheExitSave(std::unique_ptr<CApplication>& game) {
    platform::SetFolderNotWritableForTests(fs::current_path().string(), true);
    game.reset();
}

}  // namespace

class BoxEndTest : public BuiltSetGameTest {};

// Each box, up when SIGTERM or a closed terminal's SIGHUP comes, with a save held in the queue (on a
// disk slow until the end is asked for): the box's process ends, the wait returns, and the game ends
// with 0, the save landed. Nobody answered the box: its text is on standard error.
TEST_F(BoxEndTest, ATerminationSignalEndsEachBoxAndTheGameEndsItsOwnWay) {
    const struct {
        const char* what;
        bool game;
        void (*show)(std::unique_ptr<CApplication>& game);
        const char* reported;
    } boxes[] = {
        {"Open By Hand", false, OpenAPageWithoutAnOpener, "Open By Hand: No program was found to open this page"},
        {"JPEG Error", false, ShowACutPicture, "JPEG Error: "},
        {"the failed exit save", true, FailTheExitSave,
         "Error: The statistics could not be saved to Stats\\.dat\\.  The games of this session are not recorded\\."},
    };
    // Without the test switches the save is not held for the signal: it lands first, and the end
    // must still be the normal one.
    SCOPED_TRACE(platform::AreTestSwitchesBuiltIn() ? "the save held until the signal" : "the save not held");
    const fs::path held = testenv::TestFolder() / "saves" / "Held.dat";
    fs::create_directories(held.parent_path());
    for (const auto& box : boxes) {
        for (const int signal : {SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(box.what) + ", signal " + std::to_string(signal));
            testenv::WriteFile(held, "before");
            const fs::path idFile = testenv::TestFolder() / ("box-" + std::to_string(signal));
            fs::remove(idFile);
            EXPECT_EXIT(
                {
                    // The game keeps a signal its starter ignores (SIGHUP under nohup): the signal
                    // sent here is to end it, however the test program was started.
                    std::signal(signal, SIG_DFL);
                    platform::CatchTerminationSignals(true);
                    platform::IgnoreBrokenPipes();
                    std::unique_ptr<CApplication> game;
                    if (box.game) {
                        game = CreateGame();
                        platform::FinishBackgroundSaves();
                    }
                    setenv("CAROMBLE_SAVE_FAULT", "Held.dat:1:hold", 1);
                    platform::SaveFileInBackground(held.string(), "the player's save");
                    testenv::StandInBoxEnd end = testenv::StandInBoxEnd::Other;
                    platform::SetMessageBoxHook([&](const char*, const char*, int) {
                        end = testenv::ShowStandInBox(idFile, [signal] { kill(getpid(), signal); });
                        return platform::ResultOk;
                    });
                    box.show(game);
                    if (end != testenv::StandInBoxEnd::Ended) {
                        std::_Exit(7);
                    }
                    PumpMessages();
                    std::_Exit(4);  // never reached: the pump ends the game
                },
                ::testing::ExitedWithCode(0), box.reported);
            EXPECT_EQ(testenv::ReadFile(held), "the player's save");
            const pid_t shown = testenv::StandInBoxId(idFile);
            EXPECT_GT(shown, 0);
            EXPECT_TRUE(testenv::ProcessHasEnded(shown));
        }
    }
}
