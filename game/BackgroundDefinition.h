// Background themes: the picture behind everything, a midground picture or animation, a foreground
// picture, the creatures that drift across the scene, the theme's music and its shadows; and the
// "Background Definition" list of theme files (extension "Background").
#pragma once

#include <cstdint>

#include "engine/object/ClassRegistration.h"
#include "engine/object/Object.h"
#include "engine/object/ResourceList.h"
#include "engine/object/ScalarProperties.h"

class CMusicMixerData;
class CNamedValueList;
class CSpriteAI;

// Layers a generator puts its sprites on.
constexpr int32_t kForegroundSpritesLayer = 0;
constexpr int32_t kBackgroundSpritesLayer = 1;
// The most sprites one generator makes, whatever its "Count" says.
constexpr uint32_t kMaxSpritesPerGenerator = 1000;

// Count clones of a prototype behaviour, each on a sprite of its own on one layer.
class CBackgroundSpriteGenerator : public CObject {
    CAROMBLE_OBJECT_CLASS(CBackgroundSpriteGenerator)

public:
    CBackgroundSpriteGenerator() { ConstructOwnProperties(); }
    ~CBackgroundSpriteGenerator() override { DestructOwnProperties(); }

    uint32_t count = 0;
    int32_t layer = kForegroundSpritesLayer;
    CSpriteAI* type = nullptr;  // owned prototype; none makes no sprite
};

class CBackgroundDefinition : public CObject {
    CAROMBLE_OBJECT_CLASS(CBackgroundDefinition)

public:
    CBackgroundDefinition() { ConstructOwnProperties(); }
    ~CBackgroundDefinition() override { DestructOwnProperties(); }

    // A file that names no music (an empty class) still gets the default music object.
    void OnAfterLoad(CReferenceResolver* resolver) override;

    uint32_t GetGeneratorCount() const { return generatorCount; }
    CBackgroundSpriteGenerator* GetGenerator(uint32_t i) const { return &generators[i]; }
    // Never null after a reset or a load.
    CMusicMixerData* GetMusicTracks() const { return musicTracks; }

    uint8_t drawShadows = 0;
    CIntPair shadowOffset{10, 10};
    int32_t foregroundImage = 0;  // "Sequences" index
    uint8_t playfieldLayer = 0;   // the three layer switches are kept in the file only
    uint8_t foregroundSpritesLayer = 0;
    int32_t midgroundImage = 0;  // "Sequences" index
    uint8_t backgroundSpritesLayer = 0;
    int32_t backgroundImage = 0;  // "Frames" index

private:
    CMusicMixerData* musicTracks = nullptr;
    uint32_t generatorCount = 0;
    uint32_t generatorCapacity = 0;
    CBackgroundSpriteGenerator* generators = nullptr;
};

// The "Background Definition" list; the game's load step fills it from "Resources".
CResourceFolderList<CBackgroundDefinition>& GetBackgroundDefinitionList();
// The names of the generators' layers: 0 "Foreground Sprites", 1 "Background Sprites".
CNamedValueList& GetBackgroundLayerNames();
