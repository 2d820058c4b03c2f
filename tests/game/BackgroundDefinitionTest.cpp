// Background themes: the file form, the default music object, the kept layer switches and the
// generators' layers.
#include "game/BackgroundDefinition.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/FileStream.h"
#include "engine/object/ObjectFile.h"
#include "engine/sound/MusicMixer.h"
#include "game/BackgroundSpriteAI.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Saves the object to "saved.txt" in the test folder and returns its text for searching. A failed
// save is reported, but the file is still read.
std::string Saved(CObject& object) {
    EXPECT_TRUE(SaveObjectToFile(&object, "saved.txt", kOpenLiteral));
    return testenv::ReadFile(testenv::TestFolder() / "saved.txt");
}

// Reset gives shadows off, an offset of 10,10, a music object with a 5-second switch time and no
// generators. Loading a theme that leaves out Music Tracks, or gives it empty, must still leave a
// music object.
TEST(BackgroundDefinitionTest, DefaultsAndAThemeWithoutMusic) {
    CBackgroundDefinition theme;
    theme.ResetProperties();
    EXPECT_EQ(theme.drawShadows, 0);
    EXPECT_EQ(theme.shadowOffset.x, 10);
    EXPECT_EQ(theme.shadowOffset.y, 10);
    ASSERT_NE(theme.GetMusicTracks(), nullptr);
    EXPECT_EQ(theme.GetMusicTracks()->switchTime, 5.0f);
    EXPECT_EQ(theme.GetGeneratorCount(), 0u);

    // The first text has no Music Tracks line and the second gives it an empty value. Both load
    // into the same `theme` object.
    for (const char* text :
         {"CBackgroundDefinition\n{\nDraw Shadows=1\n}\n", "CBackgroundDefinition\n{\nMusic Tracks=\n}\n"}) {
        testenv::WriteFile("theme.txt", text);
        // On failure, the message shows the text that did not load.
        ASSERT_TRUE(theme.LoadFromTextFile("theme.txt", kOpenLiteral)) << text;
        ASSERT_NE(theme.GetMusicTracks(), nullptr) << text;
    }
}

TEST(BackgroundDefinitionTest, LayerSwitchesAndGeneratorsSurviveALoadAndSave) {
    testenv::WriteFile("theme.txt",
                       "CBackgroundDefinition\n{\n"
                       "Draw Shadows=1\nShadow Offset=4,-6\nPlayfield=1\nForeground Sprites=0\nBackground Sprites=1\n"
                       "Sprite Generators=Array\n{\nArray Count=2\n"
                       "Array Item=CBackgroundSpriteGenerator\n{\nType=CFishAI\n{\nMinimum Speed=12\n}\n"
                       "Count=3\nLayer=Background Sprites\n}\n"
                       "Array Item=CBackgroundSpriteGenerator\n{\nCount=4\n}\n"
                       "}\n}\n");
    CBackgroundDefinition theme;
    ASSERT_TRUE(theme.LoadFromTextFile("theme.txt", kOpenLiteral));
    EXPECT_EQ(theme.shadowOffset.x, 4);
    EXPECT_EQ(theme.shadowOffset.y, -6);
    EXPECT_EQ(theme.playfieldLayer, 1);
    EXPECT_EQ(theme.foregroundSpritesLayer, 0);
    EXPECT_EQ(theme.backgroundSpritesLayer, 1);
    // The first generator names a `CFishAI` type with its own speed and a background layer. The
    // second gives only a count.
    ASSERT_EQ(theme.GetGeneratorCount(), 2u);
    const CBackgroundSpriteGenerator* fish = theme.GetGenerator(0);
    EXPECT_EQ(fish->count, 3u);
    EXPECT_EQ(fish->layer, kBackgroundSpritesLayer);
    ASSERT_NE(fish->type, nullptr);
    ASSERT_TRUE(fish->type->IsKindOf(CFishAI::GetStaticClassDescriptor()));
    EXPECT_EQ(static_cast<const CFishAI*>(fish->type)->minimumSpeed, 12.0f);
    // With no Type line the generator's type stays null, and with no Layer line it falls on the
    // foreground layer.
    EXPECT_EQ(theme.GetGenerator(1)->type, nullptr);
    EXPECT_EQ(theme.GetGenerator(1)->layer, kForegroundSpritesLayer);

    // Written back, the switches and generators are as they were read.
    const std::string text = Saved(theme);
    for (const char* line :
         {"Draw Shadows=1\r\n", "Shadow Offset=4,-6\r\n", "Playfield=1\r\n", "Foreground Sprites=0\r\n",
          "Background Sprites=1\r\n", "Type=CFishAI\r\n", "Minimum Speed=12\r\n", "Count=3\r\n",
          "Layer=Background Sprites\r\n", "Layer=Foreground Sprites\r\n", "Music Tracks=CMusicMixerData\r\n"}) {
        // On failure, the message prints both the missing line and the whole saved text.
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    }
}

}  // namespace
