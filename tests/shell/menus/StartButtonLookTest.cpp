// The start buttons of the new-game dialog as a new player sees them, at every screen depth and at
// the normal and the brightest screen: each round's label keeps a contrast of at least 4.5:1 to what
// lies behind it, measured on the presented picture as tools/screenshot-contrast.py measures
// screenshots, and a locked round's picture looks clearly other than an open one. With
// CAROMBLE_LOOK_SHOTS set to a folder, each dialog is also written there ("new-game-32-1.5.ppm").
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/core/CommandLine.h"
#include "engine/core/Settings.h"
#include "shell/menus/NewGameDialog.h"
#include "tests/shell/players/PlayerDialogsDriver.h"

namespace {

double Linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(uint32_t rgb) {
    return 0.2126 * Linear(static_cast<int>((rgb >> 16) & 0xFF)) +
           0.7152 * Linear(static_cast<int>((rgb >> 8) & 0xFF)) + 0.0722 * Linear(static_cast<int>(rgb & 0xFF));
}

double Ratio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// Colours with their counts, in the order first seen (the order that breaks ties).
struct Tally {
    std::vector<std::pair<uint32_t, int>> counts;
    std::map<uint32_t, size_t> where;
    int total = 0;

    void Add(uint32_t rgb) {
        const auto found = where.find(rgb);
        if (found == where.end()) {
            where.emplace(rgb, counts.size());
            counts.emplace_back(rgb, 1);
        } else {
            ++counts[found->second].second;
        }
        ++total;
    }
    // The commonest first; equal counts keep the order first seen.
    std::vector<std::pair<uint32_t, int>> Commonest() const {
        std::vector<std::pair<uint32_t, int>> sorted = counts;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        return sorted;
    }
};

// The contrast of a region's text against its panel, as tools/screenshot-contrast.py gives it: the
// panel is the bulk of the region (within 1.5:1 of the median luminance), counted at the nearest of
// its commonest colours (together 60 % of it); the text is the commonest colour at least 2:1 from
// the median. 0 when no text is found.
double TextContrast(const std::vector<uint32_t>& region) {
    if (region.empty()) {
        return 0.0;
    }
    std::vector<double> sorted;
    for (uint32_t p : region) {
        sorted.push_back(Luminance(p));
    }
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    Tally bulk;
    Tally apart;
    Tally faint;
    for (uint32_t p : region) {
        const double r = Ratio(Luminance(p), median);
        if (r < 1.5) {
            bulk.Add(p);
        }
        if (r >= 2.0) {
            apart.Add(p);
        }
        if (r >= 1.15) {
            faint.Add(p);
        }
    }
    if (apart.total < static_cast<int>(region.size()) / 100) {
        apart = faint;
    }
    if (apart.total == 0) {
        return 0.0;
    }
    std::vector<double> panel;
    int covered = 0;
    for (const auto& [rgb, n] : bulk.Commonest()) {
        if (covered >= bulk.total * 6 / 10) {
            break;
        }
        panel.push_back(Luminance(rgb));
        covered += n;
    }
    const double text = Luminance(apart.Commonest().front().first);
    double worst = 1e9;
    for (double l : panel) {
        worst = std::min(worst, Ratio(l, text));
    }
    return worst;
}

struct Look {
    int depth;
    float brightness;
};

// What one start of the game measured.
struct Figures {
    double worstContrast = 0.0;     // the lowest of the labels' contrasts
    double lockedDifference = 0.0;  // mean change per channel when a picture's lock goes
};

class StartButtonLookTest : public PlayerDialogsDriver, public ::testing::WithParamInterface<Look> {
protected:
    static std::vector<uint32_t> Region(const CRect& area) {
        const platform::PresentedPicture picture = platform::Display::Current()->ReadPresentedPixels();
        std::vector<uint32_t> pixels;
        for (int y = std::max(0, area.top); y < std::min(picture.height, area.bottom); ++y) {
            for (int x = std::max(0, area.left); x < std::min(picture.width, area.right); ++x) {
                pixels.push_back(picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) +
                                                static_cast<size_t>(x)] &
                                 0xFFFFFFu);
            }
        }
        return pixels;
    }

    static void SaveShot(const std::string& path) {
        const platform::PresentedPicture picture = platform::Display::Current()->ReadPresentedPixels();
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

    // Starts the game at the look, opens the new-game dialog for the new guest and measures.
    Figures Measure(const Look& look) {
        Figures figures;
        SetCommandLine(("/ScreenBitDepth " + std::to_string(look.depth)).c_str());
        WriteIniFloat((testenv::TestFolder() / "Caromble.CFG").string().c_str(), "Options", "Screen Brightness",
                      look.brightness);
        Start();
        EXPECT_EQ(game->GetScreen()->GetBitsPerPixel(), look.depth);
        EXPECT_FLOAT_EQ(game->GetScreen()->GetBrightness(), look.brightness);
        CSelectPlayerDialog* select = OpenSelectPlayer();
        if (select == nullptr) {
            return figures;
        }
        Click(select->GetPlayerButtons()[GetStats()->GetCurrentPlayerIndex()]);
        auto* options = Front<CNewGameDialog>();
        if (options == nullptr) {
            ADD_FAILURE() << "no new-game dialog";
            return figures;
        }
        // The pointer away from the buttons, so none is drawn hovered.
        CMouse::Get().OnMove(0, 0);
        Frames(2);
        if (const char* folder = std::getenv("CAROMBLE_LOOK_SHOTS")) {
            char name[64];
            std::snprintf(name, sizeof name, "/new-game-%d-%.1f.ppm", look.depth, static_cast<double>(look.brightness));
            SaveShot(folder + std::string(name));
        }
        const auto& buttons = options->GetStartButtons();
        EXPECT_EQ(buttons.size(), 5u);
        figures.worstContrast = 1e9;
        for (CStartRoundButton* button : buttons) {
            const CRect& place = button->GetAbsoluteRect();
            const CRect plate = button->GetLabelPlate().Moved(place.left, place.top);
            const double contrast = TextContrast(Region(plate));
            EXPECT_GE(contrast, 4.5) << button->GetLabel().GetText();
            figures.worstContrast = std::min(figures.worstContrast, contrast);
        }
        // A locked picture against the same picture open: the picture's upper half, clear of the label.
        CStartRoundButton* locked = buttons.size() > 1 ? buttons[1] : nullptr;
        if (locked == nullptr || !locked->IsDimmedLook()) {
            ADD_FAILURE() << "no locked start button";
            return figures;
        }
        const CRect& place = locked->GetAbsoluteRect();
        const CRect sample(place.left + 4, place.top + 4, place.right - 4, place.top + place.Height() / 2);
        const std::vector<uint32_t> dimmed = Region(sample);
        locked->SetDimmed(false);
        Frames(2);
        const std::vector<uint32_t> open = Region(sample);
        locked->SetDimmed(true);
        Frames(2);
        EXPECT_EQ(Region(sample), dimmed) << "the lock's look comes back with the lock";
        double sum = 0.0;
        for (size_t i = 0; i < dimmed.size() && i < open.size(); ++i) {
            for (int shift : {0, 8, 16}) {
                sum += std::abs(static_cast<int>((dimmed[i] >> shift) & 0xFF) -
                                static_cast<int>((open[i] >> shift) & 0xFF));
            }
        }
        figures.lockedDifference = dimmed.empty() ? 0.0 : sum / (3.0 * static_cast<double>(dimmed.size()));
        return figures;
    }

    // The game keeps its lists for the life of the process: each look starts in a process of its own,
    // which hands its figures back through a file.
    Figures MeasureInAChild(const Look& look) {
        const std::string path = (testenv::TestFolder() / "look-figures.bin").string();
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            const Figures figures = Measure(look);
            app.reset();
            FILE* file = std::fopen(path.c_str(), "wb");
            const bool written =
                file != nullptr && std::fwrite(&figures, sizeof figures, 1, file) == 1 && std::fclose(file) == 0;
            // Straight out: the child's copy of the test process has nothing more to do.
            _exit(written && !::testing::Test::HasFailure() ? 0 : 1);
        }
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the dialog at " << look.depth << " bits";
        Figures figures;
        if (FILE* file = std::fopen(path.c_str(), "rb")) {
            EXPECT_EQ(std::fread(&figures, sizeof figures, 1, file), 1u);
            std::fclose(file);
        }
        return figures;
    }
};

TEST_P(StartButtonLookTest, LabelsReadAndLockedPicturesLookLocked) {
    const Look look = GetParam();
    const Figures figures = MeasureInAChild(look);
    std::printf("%d bits, brightness %.1f: lowest label contrast %.2f:1, a lock changes the picture by %.1f\n",
                look.depth, static_cast<double>(look.brightness), figures.worstContrast, figures.lockedDifference);
    EXPECT_GE(figures.worstContrast, 4.5);
    // At 40 % over the light button face a dark picture lightens by well over this; at 8 bits,
    // where the palette blend takes a fifth, still by more.
    EXPECT_GE(figures.lockedDifference, 20.0);
}

INSTANTIATE_TEST_SUITE_P(EveryDepth, StartButtonLookTest,
                         ::testing::Values(Look{8, 1.0f}, Look{8, 1.5f}, Look{16, 1.0f}, Look{16, 1.5f}, Look{24, 1.0f},
                                           Look{24, 1.5f}, Look{32, 1.0f}, Look{32, 1.5f}),
                         [](const ::testing::TestParamInfo<Look>& look) {
                             return std::to_string(look.param.depth) + "Bits" +
                                    (look.param.brightness > 1.0f ? "Brightened" : "Normal");
                         });

}  // namespace
