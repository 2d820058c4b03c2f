// A background theme (".Background") loaded by its list, as a round start loads it, and applied at
// the animated detail level: its pictures, music tracks and sprite generators (each generator's
// sprites made and given their behaviour).
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/graphics/Sequence.h"
#include "engine/object/ArrayProperties.h"
#include "engine/sound/MusicMixer.h"
#include "game/BackgroundDefinition.h"
#include "game/BackgroundSpriteAI.h"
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
    CPlayerControls* GetPlayerControls(PlayerIndex) override { return nullptr; }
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

// The text without the lines that name nothing: the target's lists hold no picture of "Frames" and
// no music track, and an empty name is a reference to a missing entry.
std::string WithoutEmptyNames(const std::string& text) {
    std::string kept;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        const size_t equals = line.find('=');
        const bool empty =
            equals != std::string::npos && line.find_first_not_of("\r\n", equals + 1) == std::string::npos;
        if (!empty || line.find("Type=") != std::string::npos) {
            kept += line;
        }
        start = end;
    }
    return kept;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A theme with every part set, named from the lists the target fills: shadows, the pictures, the
// music, and a generator per creature on both layers, one without a behaviour and one making none.
std::string FullThemeText() {
    CBackgroundDefinition theme;
    theme.ResetProperties();
    theme.drawShadows = 1;
    theme.shadowOffset = CIntPair{-6, 8};
    theme.playfieldLayer = 1;
    theme.foregroundSpritesLayer = 1;
    theme.backgroundSpritesLayer = 1;
    const int32_t none = GetSequenceList().Find("!None", -1);
    theme.foregroundImage = none;
    theme.midgroundImage = none;
    theme.GetMusicTracks()->switchTime = 2.5f;
    const auto* generators = static_cast<const CObjectArrayProperty*>(
        CBackgroundDefinition::GetStaticClassDescriptor()->FindProperty("Sprite Generators"));
    if (generators == nullptr || !generators->Resize(&theme, 5)) {
        return WithoutEmptyNames(WriteObjectText(theme));
    }
    auto plankton = std::make_unique<CPlanktonAI>();
    plankton->ResetProperties();
    plankton->sequence = none;
    plankton->minSpeed = 2.0f;
    plankton->maxSpeed = 12.0f;
    auto fish = std::make_unique<CFishAI>();
    fish->ResetProperties();
    fish->leftSequence = none;
    fish->rightSequence = none;
    auto debris = std::make_unique<CRandomDebrisAI>();
    debris->ResetProperties();
    debris->sequence = none;
    debris->minAngle = 0.5f;
    debris->maxAngle = 2.0f;
    const struct {
        CSpriteAI* type;
        uint32_t count;
        int32_t layer;
    } made[] = {{plankton.release(), 12, kBackgroundSpritesLayer},
                {fish.release(), 4, kBackgroundSpritesLayer},
                {debris.release(), 5, kForegroundSpritesLayer},
                {nullptr, 3, kForegroundSpritesLayer},
                {nullptr, 0, kBackgroundSpritesLayer}};
    for (uint32_t i = 0; i < std::size(made); ++i) {
        CBackgroundSpriteGenerator* generator = theme.GetGenerator(i);
        generator->type = made[i].type;
        generator->count = made[i].count;
        generator->layer = made[i].layer;
    }
    return WithoutEmptyNames(WriteObjectText(theme));
}

std::vector<std::string> BackgroundThemeSeeds() {
    (void)fuzz::FillLayoutLists();
    std::vector<std::string> seeds;
    CBackgroundDefinition theme;
    theme.ResetProperties();
    seeds.push_back(WriteObjectText(theme));
    seeds.push_back(WithoutEmptyNames(WriteObjectText(theme)));
    seeds.push_back(
        "CBackgroundDefinition\n{\nMusic Tracks=CMusicMixerData\n{\nNum Seconds To Switch=2\n}\n"
        "Sprite Generators=Array\n{\nArray Count=2\nArray Item=CBackgroundSpriteGenerator\n{\nType=CFishAI\n{\n}\n"
        "Count=3\nLayer=Background Sprites\n}\nArray Item=CBackgroundSpriteGenerator\n{\nType=CPlanktonAI\n{\n}\n"
        "Count=4294967295\n}\n}\n}\n");

    // The writer's form, and the same by hand: plain line ends, no indents, names in other cases.
    const std::string full = FullThemeText();
    seeds.push_back(full);
    const std::string plain = Replaced(Replaced(full, "\r\n", "\n"), "\t", "");
    seeds.push_back(plain);
    seeds.push_back(Replaced(Replaced(plain, "Background Sprites\n}", "background sprites\n}"), "Count=", "COUNT="));
    // What a file may leave out: the music (the default music object), the generators, every line.
    seeds.push_back("CBackgroundDefinition\n{\nDraw Shadows=1\nShadow Offset=0,-3\n}\n");
    seeds.push_back(
        "CBackgroundDefinition\n{\nMusic Tracks=CMusicMixerData\n{\n}\n"
        "Sprite Generators=Array\n{\nArray Count=0\n}\n}\n");
    seeds.push_back("CBackgroundDefinition\n{\n}\n");
    // A count just past the most a generator makes.
    seeds.push_back(Replaced(plain, "Count=12", "Count=" + std::to_string(kMaxSpritesPerGenerator + 1)));

    // Near misses: cut short, a count above the items, a behaviour that is none or no class, the
    // wrong class at the top, a picture no list holds, counts out of range, stray lines and a layer
    // by number (the names list takes names only).
    seeds.push_back(plain.substr(0, plain.size() / 2));
    seeds.push_back(Replaced(plain, "Array Count=5", "Array Count=6"));
    seeds.push_back(Replaced(plain, "Type=CFishAI", "Type=CMusicMixerData"));
    seeds.push_back(Replaced(plain, "Type=CPlanktonAI", "Type=CNoSuchBehaviour"));
    seeds.push_back("CBackgroundSpriteGenerator\n{\nCount=2\nLayer=Foreground Sprites\n}\n");
    seeds.push_back(
        "CBackgroundDefinition\n{\nBackground Image=Backgrounds/Nowhere\n"
        "Midground Image=Backgrounds/Nowhere\n}\n");
    seeds.push_back(Replaced(Replaced(plain, "Count=12", "Count=-1"), "Count=4", "Count=99999999999"));
    seeds.push_back(Replaced(plain, "Draw Shadows=1", "Draw Shadows=1\nNo Such Line=7\n}\nLayer=9"));
    seeds.push_back(Replaced(plain, "Layer=Background Sprites", "Layer=1"));
    return seeds;
}

}  // namespace

CAROMBLE_FUZZ_TARGET("background-theme", FuzzBackgroundTheme, BackgroundThemeSeeds);
