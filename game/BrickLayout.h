// CBrickLayout: a round's bricks: a grid of palette indexes with per-row offsets, floating bricks,
// the round's power-up weights and its background theme; and the "Rounds" list of layout files
// (extension "Caromble").
#pragma once

#include <cstdint>

#include "engine/core/GrowArray.h"
#include "engine/core/String.h"
#include "engine/graphics/Frame.h"
#include "engine/object/ClassRegistration.h"
#include "engine/object/Object.h"
#include "engine/object/ResourceList.h"
#include "game/PowerUpKinds.h"

class CDemoStream;
class CFloatingBrick;

class CBrickLayout : public CObject {
    CAROMBLE_OBJECT_CLASS(CBrickLayout)

public:
    static constexpr uint32_t kWeightCount = 16;
    // The grid's cell pitch and the playfield offset of cell (0, 0).
    static constexpr float kCellWidth = 32.0f;
    static constexpr float kCellHeight = 18.0f;
    static constexpr float kOriginX = 30.0f;
    static constexpr float kOriginY = 20.0f;

    CBrickLayout() { ConstructOwnProperties(); }
    ~CBrickLayout() override { DestructOwnProperties(); }

    // Every property to its default, then a palette of one empty element and the built-in weights.
    void ResetProperties() override;

    // Builds the round's bricks into the playfield's brick list (inactive when asked), then applies
    // the theme. Only 8-bit grids give bricks.
    void BuildRound(bool inactive);
    // Sets the theme's layers and music; at the animated detail level also spawns its creatures.
    static void ApplyBackgroundTheme(int32_t themeIndex);
    static void ApplyBackgroundThemeFromStream(CDemoStream& stream);

    // The sum of the weights of kinds 1 to 15.
    uint32_t SumWeights() const;
    // The first kind whose running weight sum passes r; None when none does.
    PowerUpKind PickPowerUp(uint32_t r) const;
    void SetBuiltInWeights();
    static uint32_t GetBuiltInWeight(PowerUpKind kind);

    const char* GetDisplayName() const { return displayName.second.GetText(); }
    uint32_t GetPaletteCount() const { return paletteCount; }
    int32_t GetPaletteEntry(uint32_t i) const { return palette[i]; }
    int32_t GetRowOffset(uint32_t row) const { return row < rowOffsetCount ? rowOffsets[row] : 0; }
    uint32_t GetWeight(PowerUpKind kind) const;
    uint32_t GetFloatingBrickCount() const { return floatingBrickCount; }
    CFloatingBrick* GetFloatingBrick(uint32_t i) const;
    CFrame& GetGrid() { return layout; }

    CStringPair displayName;
    CString author;
    int32_t backgroundType = 0;  // "Background Definition" index
    uint8_t useDefaultPowerUpWeights = 1;
    CString weightingComment;

private:
    friend class CBrickLayoutAccess;

    uint32_t paletteCount = 0;
    uint32_t paletteCapacity = 0;
    int32_t* palette = nullptr;  // "Brick Info" indexes; element 0 is an empty cell
    uint32_t rowOffsetCount = 0;
    uint32_t rowOffsetCapacity = 0;
    int32_t* rowOffsets = nullptr;
    uint32_t weightCount = 0;
    uint32_t weightCapacity = 0;
    uint32_t* weights = nullptr;
    CFrame layout;
    uint32_t floatingBrickCount = 0;
    uint32_t floatingBrickCapacity = 0;
    CFloatingBrick* floatingBricks = nullptr;
};

// The "Rounds" list; the game's load step fills it from "Resources".
CResourceFolderList<CBrickLayout>& GetBrickLayoutList();
