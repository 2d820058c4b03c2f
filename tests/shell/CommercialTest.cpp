// Commercials: the stored form with its clips named by file, the lists the load step fills, and
// captions that show their delays after one another in the game's banner.
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/FileNameList.h"
#include "engine/input/KeyboardState.h"
#include "engine/input/TypedCodes.h"
#include "engine/object/ArrayProperties.h"
#include "engine/ui/MessageBanner.h"
#include "engine/ui/MessageDisplay.h"
#include "game/DemoRecorder.h"
#include "game/DemoStream.h"
#include "game/Playfield.h"
#include "game/SpriteList.h"
#include "game/Stats.h"
#include "shell/Commercial.h"
#include "shell/Game.h"
#include "shell/menus/MainMenuDialog.h"
#include "tests/shell/BuiltSetGameTest.h"
#include "tests/support/TestEnvironment.h"
#include "tools/content/ContentLists.h"
#include "tools/content/ContentShell.h"
#include "tools/demo-stream/DemoStreamEncoder.h"

namespace {

struct LineSpec {
    const char* text;
    float delay;
};

// Sizes the commercial's arrays and fills them: clips by their index in the clip list.
void Fill(CCommercial& commercial, const std::vector<int32_t>& clips, const std::vector<LineSpec>& lines) {
    commercial.ResetProperties();
    const CClassDescriptor* d = CCommercial::GetStaticClassDescriptor();
    const auto* clipArray = static_cast<const CValueArrayProperty*>(d->FindProperty("Demo Clips"));
    const auto* lineArray = static_cast<const CObjectArrayProperty*>(d->FindProperty("Lines"));
    ASSERT_NE(clipArray, nullptr);
    ASSERT_NE(lineArray, nullptr);
    ASSERT_TRUE(clipArray->Resize(&commercial, static_cast<uint32_t>(clips.size())));
    ASSERT_TRUE(lineArray->Resize(&commercial, static_cast<uint32_t>(lines.size())));
    for (size_t i = 0; i < clips.size(); ++i) {
        *static_cast<int32_t*>(clipArray->GetElement(&commercial, static_cast<uint32_t>(i))) = clips[i];
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        CCommercialLine* line = commercial.GetLine(static_cast<uint32_t>(i));
        line->text.first = lines[i].text;
        line->text.second = lines[i].text;
        line->delay = lines[i].delay;
    }
}

TEST(CommercialTest, StoredFormNamesClipsByFileAndReadsBackThroughTheList) {
    // The lists look in the test's own folder, whatever an earlier game left as the data folder.
    const content::CDataFolderScope data(testenv::TestFolder());
    testenv::WriteFile("Resources/Second.Demo", "x");
    testenv::WriteFile("Resources/First.Demo", "x");
    testenv::WriteFile("Resources/Ignored.txt", "x");
    ASSERT_EQ(FillCommercialList(), 0);
    ASSERT_EQ(GetDemoClipList().GetCount(), 2);
    const int first = GetDemoClipList().Find("First.Demo", -1);
    ASSERT_GE(first, 0);

    CCommercial written;
    Fill(written, {first}, {{"Hello", 1.5f}});
    const std::vector<uint8_t> text = content::TextOf(written);
    const std::string body(text.begin(), text.end());
    EXPECT_NE(body.find("First.Demo"), std::string::npos) << body;
    EXPECT_NE(body.find("Center"), std::string::npos) << body;
    testenv::WriteFile("Resources/Tour.Commercial", body);

    ASSERT_EQ(FillCommercialList(), 1);
    CCommercial* read = GetCommercialList().GetItemByName("Tour");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetClipCount(), 1u);
    EXPECT_EQ(read->GetClip(0), first);
    ASSERT_EQ(read->GetLineCount(), 1u);
    EXPECT_STREQ(read->GetLine(0)->text.first.GetText(), "Hello");
    EXPECT_FLOAT_EQ(read->GetLine(0)->delay, 1.5f);
    EXPECT_EQ(read->GetLine(0)->yPosition, CCommercialLine::kCentred);
    EXPECT_FLOAT_EQ(read->GetLine(0)->duration, 4.0f);
    GetCommercialList().Clear();
}

using CommercialGameTest = BuiltSetGameTest;

TEST_F(CommercialGameTest, CaptionsShowTheirDelaysAfterOneAnother) {
    auto game = std::make_unique<CGame>(nullptr);
    game->Load(nullptr);
    CMessageBanner* banner = game->GetMessageBanner();
    ASSERT_NE(banner, nullptr);
    CCommercial commercial;
    Fill(commercial, {}, {{"one", 2.0f}, {"two", 0.0f}, {"three", 3.0f}});
    commercial.Start(nullptr);
    EXPECT_EQ(commercial.GetElapsed(), 0.0f);
    // Steps of half a second: the first two lines in the step past 2 s, the third past 5 s.
    std::vector<std::string> shown;
    for (int step = 0; step < 12; ++step) {
        commercial.Advance(0.5f, banner);
        const char* text = banner->GetText().GetText();
        shown.emplace_back(text != nullptr ? text : "");
    }
    EXPECT_EQ(shown[3], "");
    EXPECT_EQ(shown[4], "two");
    EXPECT_EQ(shown[9], "two");
    EXPECT_EQ(shown[10], "three");
    EXPECT_FLOAT_EQ(commercial.GetElapsed(), 6.0f);
}

// A clip of empty frames, each closed by its end-of-frame command.
std::vector<uint8_t> EmptyClip(int frames) {
    demostream::Encoder encoder;
    encoder.Command(1);  // re-init
    for (int i = 0; i < frames; ++i) {
        encoder.Command(10);  // end of frame
    }
    return encoder.bytes;
}

// The game as the entry starts it, with one demo clip of empty frames written first.
CGame* StartWithClip(std::unique_ptr<CApplication>* app, const char* path, int frames) {
    const std::vector<uint8_t> clip = EmptyClip(frames);
    testenv::WriteFile(path, std::string(clip.begin(), clip.end()));
    *app = CreateGameOnRunningClock();
    CGame* game = RunningGame();
    game->SetWindowActive(true);
    return game;
}

TEST_F(CommercialGameTest, ACommercialPlaysInPlaceOfTheGameAndAKeyEndsItInTheMainMenu) {
    const std::vector<uint8_t> clip = EmptyClip(600);
    testenv::WriteFile("Data/Resources/Empty.Demo", std::string(clip.begin(), clip.end()));
    std::unique_ptr<CApplication> app = CreateGameOnRunningClock();
    CGame* game = RunningGame();
    game->SetWindowActive(true);
    ASSERT_NE(GetOpenMainMenu(), nullptr);
    CCommercial commercial;
    Fill(commercial, {GetDemoClipList().Find("Empty.Demo", -1)}, {{"caption", 0.0f}});

    game->StartCommercial(&commercial);
    EXPECT_EQ(GetOpenMainMenu(), nullptr);
    EXPECT_TRUE(game->IsPlaying());
    EXPECT_TRUE(game->IsPlayingCommercial());
    EXPECT_EQ(game->GetPlayfield()->balls.GetCount(), 0);
    CMessageDisplay* display = game->GetMessageDisplay();
    // The texts wrap to the box's width.
    std::string shown;
    for (int i = 0; i < display->GetLineCount(); ++i) {
        shown += std::string(i > 0 ? " " : "") + display->GetLine(i).GetText();
    }
    EXPECT_EQ(shown, "Demo Mode Press any key to exit");
    EXPECT_TRUE(display->IsBlinking());
    for (int i = 0; i < 10; ++i) {
        game->Update(1.0f / 60.0f);
        (void)game->Draw();
    }
    EXPECT_TRUE(GetDemoRecorder().IsPlaying());
    EXPECT_STREQ(game->GetMessageBanner()->GetText().GetText(), "caption");

    // Any key that reaches the game ends it, back in the main menu with the texts cleared.
    EXPECT_TRUE(game->OnKey(TypedChar('a')));
    EXPECT_FALSE(GetDemoRecorder().IsPlaying());
    EXPECT_EQ(game->GetCurrentCommercial(), nullptr);
    EXPECT_TRUE(game->IsInMainMenu());
    EXPECT_NE(GetOpenMainMenu(), nullptr);
    EXPECT_EQ(display->GetLineCount(), 0);
    EXPECT_EQ(game->GetMessageBanner()->GetTimeLeft(), 0.0f);
}

TEST_F(CommercialGameTest, ACommercialRunToItsEndReturnsToTheMainMenu) {
    std::unique_ptr<CApplication> app;
    CGame* game = StartWithClip(&app, "Data/Resources/Short.Demo", 4);
    CCommercial commercial;
    Fill(commercial, {GetDemoClipList().Find("Short.Demo", -1)}, {});
    game->StartCommercial(&commercial);
    for (int i = 0; i < 12 && game->GetCurrentCommercial() != nullptr; ++i) {
        game->Update(1.0f / 60.0f);
        (void)game->Draw();
    }
    EXPECT_EQ(game->GetCurrentCommercial(), nullptr);
    EXPECT_TRUE(game->IsInMainMenu());
    // A commercial whose clips do not play ends at once.
    CCommercial empty;
    Fill(empty, {}, {});
    game->StartCommercial(&empty);
    EXPECT_TRUE(game->IsInMainMenu());
    EXPECT_EQ(game->GetCurrentCommercial(), nullptr);
}

TEST_F(CommercialGameTest, AClipEndingWhileTheGameDrawsReturnsToTheMainMenuAtTheNextUpdate) {
    std::unique_ptr<CApplication> app;
    CGame* game = StartWithClip(&app, "Data/Resources/Short.Demo", 4);
    CCommercial commercial;
    Fill(commercial, {GetDemoClipList().Find("Short.Demo", -1)}, {});
    game->StartCommercial(&commercial);
    ASSERT_TRUE(GetDemoRecorder().IsPlaying());
    // Only drawing plays the clip's frames, so it ends inside a draw.
    for (int i = 0; i < 12 && GetDemoRecorder().IsPlaying(); ++i) {
        (void)game->Draw();
    }
    ASSERT_FALSE(GetDemoRecorder().IsPlaying());
    EXPECT_FALSE(game->IsInMainMenu());
    EXPECT_EQ(GetOpenMainMenu(), nullptr);
    EXPECT_EQ(game->GetCurrentCommercial(), &commercial);
    (void)game->Draw();
    EXPECT_EQ(GetOpenMainMenu(), nullptr);

    game->Update(1.0f / 60.0f);
    EXPECT_TRUE(game->IsInMainMenu());
    EXPECT_NE(GetOpenMainMenu(), nullptr);
    EXPECT_EQ(game->GetCurrentCommercial(), nullptr);
}

// The sample set's own commercials, started as "Sho&w Demo" starts one.
class SampleCommercialTest : public BuiltSetGameTest {
protected:
    CGame* Start() {
        app = CreateGameOnRunningClock();
        CGame* game = RunningGame();
        game->SetWindowActive(true);
        return game;
    }
    // One step as the frame driver takes it while a clip plays: an update, and a draw after every
    // second one. Returns the banner's text after the update.
    std::string Step(CGame* game, int step) {
        game->Update(1.0f / 60.0f);
        const char* text = game->GetMessageBanner()->GetText().GetText();
        if (step % 2 == 1) {
            drawnWhilePlaying += GetDemoRecorder().IsPlaying() ? 1 : 0;
            (void)game->Draw();
        }
        if (text == nullptr || game->GetMessageBanner()->GetTimeLeft() <= 0.0f) {
            return "";
        }
        // The banner wraps a long caption at blanks.
        std::string shown;
        for (const char* c = text; *c != 0; ++c) {
            const char next = *c == '\n' || *c == '\r' ? ' ' : *c;
            if (next != ' ' || (!shown.empty() && shown.back() != ' ')) {
                shown += next;
            }
        }
        while (!shown.empty() && shown.back() == ' ') {
            shown.pop_back();
        }
        return shown;
    }

    std::unique_ptr<CApplication> app;
    int drawnWhilePlaying = 0;
};

TEST_F(SampleCommercialTest, TheFirstDemoWithoutFinishedGamesIsTheIntroWithItsCaptionsToItsEnd) {
    CGame* game = Start();
    ASSERT_EQ(game->GetStats()->allPlayersTotals.gamesFinished, 0u);
    game->ShowDemo();
    CCommercial* intro = GetCommercialList().GetItemByName("1 Intro");
    ASSERT_NE(intro, nullptr);
    ASSERT_EQ(game->GetCurrentCommercial(), intro);
    EXPECT_EQ(GetOpenMainMenu(), nullptr);
    ASSERT_TRUE(GetDemoRecorder().IsPlaying());

    // Each caption appears in the step that passes the sum of the delays so far.
    const std::span<const content::CaptionSpec> captions = content::CommercialCaptions("1 Intro");
    ASSERT_EQ(intro->GetLineCount(), captions.size());
    std::vector<int> firstStep(captions.size(), -1);
    int step = 0;
    for (; step < 60 * 20 && game->GetCurrentCommercial() != nullptr; ++step) {
        const std::string shown = Step(game, step);
        for (size_t i = 0; i < captions.size(); ++i) {
            if (firstStep[i] < 0 && shown == captions[i].text) {
                firstStep[i] = step;
            }
        }
    }
    float due = 0.0f;
    for (size_t i = 0; i < captions.size(); ++i) {
        due += captions[i].delay;
        // Steps of 1/60 s add up with a float's rounding: a step late at most.
        EXPECT_NEAR(static_cast<float>(firstStep[i] + 1) / 60.0f, due, 1.5f / 60.0f) << captions[i].text;
    }
    // The whole clip played, every frame of it decoded, then the main menu.
    EXPECT_EQ(drawnWhilePlaying, content::DemoClipFrames("1 Intro"));
    EXPECT_NEAR(static_cast<float>(step) / 60.0f, content::DemoClipFrames("1 Intro") / 30.0f, 0.1f);
    EXPECT_TRUE(GetDemoRecorder().GetStream().IsExhausted() || !GetDemoRecorder().GetStream().HasBytes(1));
    EXPECT_TRUE(game->IsInMainMenu());
    EXPECT_NE(GetOpenMainMenu(), nullptr);
    EXPECT_EQ(game->GetMessageDisplay()->GetLineCount(), 0);
}

TEST_F(SampleCommercialTest, AKeyEndsTheIntroInTheMainMenu) {
    CGame* game = Start();
    game->ShowDemo();
    ASSERT_EQ(game->GetCurrentCommercial(), GetCommercialList().GetItemByName("1 Intro"));
    for (int step = 0; step < 120; ++step) {
        (void)Step(game, step);
    }
    ASSERT_TRUE(GetDemoRecorder().IsPlaying());
    EXPECT_EQ(drawnWhilePlaying, 60);
    EXPECT_TRUE(game->OnKey(TypedChar(' ')));
    EXPECT_FALSE(GetDemoRecorder().IsPlaying());
    game->Update(1.0f / 60.0f);
    EXPECT_TRUE(game->IsInMainMenu());
    EXPECT_NE(GetOpenMainMenu(), nullptr);
    EXPECT_EQ(game->GetCurrentCommercial(), nullptr);
    // The next demo is drawn at random from both commercials, each of which plays.
    game->ShowDemo();
    EXPECT_NE(game->GetCurrentCommercial(), nullptr);
    EXPECT_TRUE(GetDemoRecorder().IsPlaying());
}

// The other sample clips decode to their last frame too (the intro's test plays the intro): each
// name they send resolves in the built set.
TEST_F(SampleCommercialTest, TheOtherClipsPlayToTheirLastFrame) {
    CGame* game = Start();
    ASSERT_EQ(GetCommercialList().GetCount(), 2);
    for (int i = 0; i < GetCommercialList().GetCount(); ++i) {
        CCommercial* commercial = GetCommercialList().GetItem(i);
        if (commercial == GetCommercialList().GetItemByName("1 Intro")) {
            continue;
        }
        drawnWhilePlaying = 0;
        game->StartCommercial(commercial);
        for (int step = 0; step < 60 * 20 && game->GetCurrentCommercial() != nullptr; ++step) {
            (void)Step(game, step);
        }
        EXPECT_EQ(drawnWhilePlaying, content::DemoClipFrames(GetCommercialList().GetName(i)))
            << GetCommercialList().GetName(i);
        EXPECT_TRUE(game->IsInMainMenu());
    }
}

}  // namespace
