// Commercials: the stored form with its clips named by file, the lists the load step fills, and
// captions that show their delays after one another in the game's banner.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileNameList.h"
#include "engine/input/KeyboardState.h"
#include "engine/input/TypedCodes.h"
#include "engine/object/ArrayProperties.h"
#include "engine/ui/MessageBanner.h"
#include "engine/ui/MessageDisplay.h"
#include "game/DemoRecorder.h"
#include "game/Playfield.h"
#include "game/SpriteList.h"
#include "shell/Commercial.h"
#include "shell/Game.h"
#include "shell/MainMenuDialog.h"
#include "tests/shell/BuiltSetGameTest.h"
#include "tests/support/TestEnvironment.h"
#include "tools/content/ContentLists.h"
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
        commercial.Advance(0.5f);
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
    *app = CreateGame();
    CGame* game = GetGame();
    game->SetWindowActive(true);
    return game;
}

TEST_F(CommercialGameTest, ACommercialPlaysInPlaceOfTheGameAndAKeyEndsItInTheMainMenu) {
    const std::vector<uint8_t> clip = EmptyClip(600);
    testenv::WriteFile("Data/Resources/Empty.Demo", std::string(clip.begin(), clip.end()));
    std::unique_ptr<CApplication> app = CreateGame();
    CGame* game = GetGame();
    game->SetWindowActive(true);
    ASSERT_NE(GetOpenMainMenu(), nullptr);
    CCommercial commercial;
    Fill(commercial, {0}, {{"caption", 0.0f}});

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
    Fill(commercial, {0}, {});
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
    Fill(commercial, {0}, {});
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

}  // namespace
