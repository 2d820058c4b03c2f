// Every screen depth shows the same game: the game starts on a built set at 16 bits and at another
// depth, plays into a round of each theme with the same random numbers and clock, and each picture
// the display presents is compared with the 16-bit one. With CAROMBLE_DEPTH_SHOTS set to a folder,
// every picture is also written there (as "Reef-32.ppm" and so on) to look at.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/blit/pixel/Rect.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/graphics/DirtyRectFrame.h"
#include "engine/input/TypedCodes.h"
#include "game/Playfield.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "shell/Game.h"
#include "shell/menus/GameMenuBalls.h"
#include "shell/menus/MainMenuDialog.h"
#include "tests/shell/BuiltSetGameTest.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
// The main menu, then a round of each theme.
constexpr const char* kPictureNames[] = {"main menu", "Space", "Reef", "Wreck"};

struct Picture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

Picture Presented(const std::string& name) {
    const platform::PresentedPicture shown = platform::Display::Current()->ReadPresentedPixels();
    return Picture{name, shown.width, shown.height, std::vector<uint32_t>(shown.pixels.begin(), shown.pixels.end())};
}

void SavePicture(const Picture& picture, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return;
    }
    std::fprintf(file, "P6 %d %d 255\n", picture.width, picture.height);
    for (uint32_t p : picture.pixels) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                      static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, file);
    }
    std::fclose(file);
}

// The same frames at every depth: the clock and both generators start alike for each round.
void RunFrames(CGame* game, int frames) {
    for (int i = 0; i < frames; ++i) {
        platform::AdvanceCounter(1000000 / 60);
        game->Update(kStep);
        (void)game->Draw();
    }
}

// Sprites cover at most this many pixels of the band rows; a band drawn twice changes whole tiles.
constexpr int kMostSpritePixels = 3000;

// The pixels of the band's rows where the back buffer shows other than its background picture:
// the sprites over the band, and nothing more, since the background already holds a still band.
int BandPixelsOffTheBackground(CGame* game) {
    CDirtyRectFrame* buffer = game->GetBackBuffer();
    CFrameInterface* background = buffer->GetBackground();
    if (background == nullptr) {
        return 0;
    }
    int off = 0;
    for (int y = 150; y < 330; ++y) {
        for (int x = 11; x < 501; ++x) {
            if (y >= 220 && y < 270 && x >= 100 && x < 410) {
                continue;  // the round's name over the field
            }
            off += buffer->GetPixelValue(x, y) != background->GetPixelValue(x, y) ? 1 : 0;
        }
    }
    return off;
}

// Plays the main menu and a round of each theme ("Space", "Reef", "Wreck") at the depth.
std::vector<Picture> PlayEachTheme(int depth) {
    SetCommandLine(("/ScreenBitDepth " + std::to_string(depth)).c_str());
    std::vector<Picture> pictures;
    {
        std::unique_ptr<CApplication> app = CreateGameOnRunningClock();
        CGame* game = RunningGame();
        EXPECT_EQ(game->GetScreen()->GetBitsPerPixel(), depth);
        game->SetWindowActive(true);
        platform::DriveClock(1000000, 1000000000);
        GameplayRandom().Seed(29);
        ShellRandom().Seed(29);
        // The menu picture without the toy's balls, which move on their own.
        GetMenuBallToy().count = 0;
        RunFrames(game, 35);  // past the menu's half-second fade-in
        pictures.push_back(Presented(kPictureNames[0]));
        CloseMainMenu();
        for (uint32_t round = 0; round < 3; ++round) {
            platform::SetCounter(2000000000);
            GameplayRandom().Seed(round + 1);
            ShellRandom().Seed(round + 1);
            game->StartNewGame(Difficulty::Normal, round);
            (void)game->GetPlayfield()->OnKey(TypedKey::Space);
            RunFrames(game, 30);
            pictures.push_back(Presented(kPictureNames[round + 1]));
            if (round == 1) {
                EXPECT_LT(BandPixelsOffTheBackground(game), kMostSpritePixels) << "the still band of the Reef";
            }
        }
        platform::ReleaseClock();
    }
    if (const char* folder = std::getenv("CAROMBLE_DEPTH_SHOTS")) {
        for (const Picture& picture : pictures) {
            SavePicture(picture, std::string(folder) + "/" + picture.name + "-" + std::to_string(depth) + ".ppm");
        }
    }
    return pictures;
}

// The game keeps its lists for the life of the process, so each depth starts in a process of its
// own: a child plays and writes its pictures to a file that the test reads back.
std::vector<Picture> PlayEachThemeInAChild(int depth) {
    const std::string path = (testenv::TestFolder() / ("pictures-" + std::to_string(depth) + ".bin")).string();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const std::vector<Picture> pictures = PlayEachTheme(depth);
        FILE* file = std::fopen(path.c_str(), "wb");
        bool written = file != nullptr;
        for (const Picture& picture : pictures) {
            const int size[2] = {picture.width, picture.height};
            written = written && std::fwrite(size, sizeof size, 1, file) == 1 &&
                      std::fwrite(picture.pixels.data(), 4, picture.pixels.size(), file) == picture.pixels.size();
        }
        written = file != nullptr && std::fclose(file) == 0 && written;
        // Straight out: the child's copy of the test process has nothing more to do.
        _exit(written && !::testing::Test::HasFailure() ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the game at " << depth << " bits";
    std::vector<Picture> pictures;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return pictures;
    }
    for (const char* name : kPictureNames) {
        Picture picture;
        picture.name = name;
        int size[2] = {0, 0};
        if (std::fread(size, sizeof size, 1, file) != 1 || size[0] <= 0 || size[1] <= 0 || size[0] > 4096 ||
            size[1] > 4096) {
            break;
        }
        picture.width = size[0];
        picture.height = size[1];
        picture.pixels.resize(static_cast<size_t>(size[0]) * static_cast<size_t>(size[1]));
        if (std::fread(picture.pixels.data(), 4, picture.pixels.size(), file) != picture.pixels.size()) {
            break;
        }
        pictures.push_back(std::move(picture));
    }
    std::fclose(file);
    return pictures;
}

class DepthPictureTest : public BuiltSetGameTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        BuiltSetGameTest::SetUp();
        WriteIniInt(SettingsLocation.fileName, SettingsLocation.section, "Background Detail Level", 2);
    }
};

// Areas where the depths differ by design, named and left out of the comparison.
struct ExcludedArea {
    const char* why;
    int depth;
    const char* picture;  // null: every picture
    CRect area;
};

const ExcludedArea kExcludedAreas[] = {
    // 8-bit screens blend translucent run-length pixels through the palette in steps of a fifth.
    {"the midground band's palette blend", 8, "Space", CRect(11, 150, 501, 330)},
    {"the midground band's palette blend", 8, "Reef", CRect(11, 150, 501, 330)},
    // 8-bit rectangle fills take no alpha, so the box under the round's name is opaque.
    {"the round name's translucent box", 8, nullptr, CRect(100, 220, 410, 270)},
    // The buttons' bevels are white and black rectangles at alpha 100, opaque at 8 bits likewise.
    {"the menu buttons' translucent bevels", 8, "main menu", CRect(352, 22, 432, 108)},
    // 24-bit rectangle fills take no alpha either.
    {"the round name's translucent box", 24, nullptr, CRect(100, 220, 410, 270)},
    // "Blit As Shadow" has no routine for 24-bit screens, so the shadows under the bricks, the rocks,
    // the fish and the ship are missing there.
    {"the bricks' shadows", 24, "Reef", CRect(100, 60, 501, 112)},
    {"the bricks' shadows", 24, "Space", CRect(215, 60, 365, 80)},
    {"the rocks' shadows", 24, "Space", CRect(300, 25, 340, 115)},
    {"the rocks' shadows", 24, "Space", CRect(480, 90, 495, 100)},
    {"the rocks' shadows", 24, "Space", CRect(85, 145, 100, 158)},
    {"the fish's shadow", 24, "Reef", CRect(425, 35, 440, 50)},
    {"the ship's shadow", 24, nullptr, CRect(11, 415, 75, 462)},
};

bool IsExcluded(int depth, const std::string& picture, int x, int y) {
    for (const ExcludedArea& excluded : kExcludedAreas) {
        if (excluded.depth == depth && (excluded.picture == nullptr || picture == excluded.picture) &&
            x >= excluded.area.left && x < excluded.area.right && y >= excluded.area.top && y < excluded.area.bottom) {
            return true;
        }
    }
    return false;
}

int Channel(uint32_t argb, int channel) { return static_cast<int>((argb >> (16 - 8 * channel)) & 0xFF); }

// The comparison's cell: one pixel at 32 bits; at 8 bits an 8 x 8 block, whose mean evens out the
// dither's spread of each colour over neighbouring palette entries.
struct Cell {
    int side;
    int tolerance;  // per channel, of the cell's mean
};

// 16-bit channels step by 8 (green by 4) and a blended pixel may end two steps off; the game
// palette's nearest entries to the field's dark blues lie up to about 40 apart.
Cell CellFor(int depth) { return depth == 8 ? Cell{8, 40} : Cell{1, 20}; }

TEST_P(DepthPictureTest, EveryThemeLooksAsAtSixteenBits) {
    const int depth = GetParam();
    const std::vector<Picture> sixteen = PlayEachThemeInAChild(16);
    const std::vector<Picture> other = PlayEachThemeInAChild(depth);
    ASSERT_EQ(sixteen.size(), std::size(kPictureNames));
    ASSERT_EQ(other.size(), std::size(kPictureNames));
    const Cell cell = CellFor(depth);
    for (size_t i = 0; i < sixteen.size(); ++i) {
        const Picture& a = sixteen[i];
        const Picture& b = other[i];
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        int differing = 0;
        int worst = 0;
        int worstX = 0;
        int worstY = 0;
        for (int y = 0; y + cell.side <= a.height; y += cell.side) {
            for (int x = 0; x + cell.side <= a.width; x += cell.side) {
                if (IsExcluded(depth, a.name, x, y) ||
                    IsExcluded(depth, a.name, x + cell.side - 1, y + cell.side - 1)) {
                    continue;
                }
                for (int c = 0; c < 3; ++c) {
                    int sum = 0;
                    for (int dy = 0; dy < cell.side; ++dy) {
                        for (int dx = 0; dx < cell.side; ++dx) {
                            const size_t at = static_cast<size_t>(y + dy) * static_cast<size_t>(a.width) +
                                              static_cast<size_t>(x + dx);
                            sum += Channel(b.pixels[at], c) - Channel(a.pixels[at], c);
                        }
                    }
                    const int difference = std::abs(sum) / (cell.side * cell.side);
                    if (difference > worst) {
                        worst = difference;
                        worstX = x;
                        worstY = y;
                    }
                    if (difference > cell.tolerance) {
                        ++differing;
                        break;
                    }
                }
            }
        }
        EXPECT_EQ(differing, 0) << a.name << ": the largest difference " << worst << " at (" << worstX << ", " << worstY
                                << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, DepthPictureTest, ::testing::Values(8, 24, 32),
                         [](const ::testing::TestParamInfo<int>& depth) {
                             return std::to_string(depth.param) + "Bit";
                         });

}  // namespace
