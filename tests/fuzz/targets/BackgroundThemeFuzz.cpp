// A background theme (".Background") loaded by its list, as a round start loads it, and applied at
// the animated detail level: its pictures, music tracks and sprite generators (each generator's
// sprites made and given their behaviour).
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "game/BackgroundDefinition.h"
#include "game/BrickLayout.h"
#include "game/GameInterface.h"
#include "game/Playfield.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// A game at the animated detail level, with nothing else.
class CAnimatedGame : public CGameInterface {
public:
    bool IsPlaying() override { return true; }
    void SetPlayInputFlags(uint32_t) override {}
    void ClearPlayInputFlags(uint32_t) override {}
    void InvalidateScoreNumbers() override {}
    CPlayerControls* GetPlayerControls(int) override { return nullptr; }
};

void FuzzBackgroundTheme(const uint8_t* data, size_t size) {
    const std::filesystem::path folder = fuzz::FillLayoutLists();
    (void)fuzz::WriteFile((folder / "Resources/Space.Background").string(), data, size);
    CResourceFolderList<CBackgroundDefinition>& themes = GetBackgroundDefinitionList();
    themes.Unload(0);

    CAnimatedGame game;
    CPlayfield field;
    // A fatal report leaves by an exception: the registrations go with this frame either way.
    struct Registration {
        Registration(CGameInterface* game, CPlayfield* field) {
            SetGameInterface(game);
            SetPlayfield(field);
        }
        ~Registration() {
            SetPlayfield(nullptr);
            SetGameInterface(nullptr);
            GetBackgroundDefinitionList().Unload(0);
        }
    } registration(&game, &field);
    CBrickLayout::ApplyBackgroundTheme(0);
    field.DeleteAllSprites();
}

std::vector<std::string> BackgroundThemeSeeds() {
    std::vector<std::string> seeds;
    CBackgroundDefinition theme;
    theme.ResetProperties();
    seeds.push_back(WriteObjectText(theme));
    seeds.push_back(
        "CBackgroundDefinition\n{\nMusic Tracks=CMusicMixerData\n{\nNum Seconds To Switch=2\n}\n"
        "Sprite Generators=Array\n{\nArray Count=2\nArray Item=CBackgroundSpriteGenerator\n{\nType=CFishAI\n{\n}\n"
        "Count=3\nLayer=Background Sprites\n}\nArray Item=CBackgroundSpriteGenerator\n{\nType=CPlanktonAI\n{\n}\n"
        "Count=4294967295\n}\n}\n}\n");
    return seeds;
}

}  // namespace

CAROMBLE_FUZZ_TARGET("background-theme", FuzzBackgroundTheme, BackgroundThemeSeeds);
