// Brick layouts, their list, the round build and the theme a layout applies.
#include "game/BrickLayout.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/ValueNameList.h"
#include "engine/graphics/EmbeddedFrameProperty.h"
#include "engine/object/ArrayProperties.h"
#include "engine/object/NamedValueProperties.h"
#include "engine/object/ScalarProperties.h"
#include "engine/object/StringProperties.h"
#include "game/BackgroundDefinition.h"
#include "game/BrickAI.h"
#include "game/BrickInfo.h"
#include "game/CompositeSprite.h"
#include "game/DemoStream.h"
#include "game/FloatingBrick.h"
#include "game/GameInterface.h"
#include "game/Playfield.h"
#include "game/PowerUpKinds.h"
#include "game/SpriteAI.h"

CAROMBLE_REGISTER_CLASS(CBrickLayout, CObject, 1.0f)
CAROMBLE_RESOURCE_LIST(GetBrickLayoutList, CBrickLayout, "Caromble", nullptr)

namespace {

// Sprites whose drawing a clip does not record.
constexpr uint32_t kNotRecorded = 16;

// Set by BuildPropertyList and null until then. ResetProperties and SetBuiltInWeights resize
// arrays through them, so they need the property list built first.
CValueArrayProperty* g_paletteProperty = nullptr;
CValueArrayProperty* g_weightsProperty = nullptr;

// Where a floating brick may sit, in layout coordinates.
constexpr float kFloatingMinX = -14.4f;
constexpr float kFloatingMaxX = 472.4f;
constexpr float kFloatingMinY = -8.0999994f;
constexpr float kFloatingMaxY = 460.1f;

float Clamp(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }

// Index 0 and any index outside the Brick Info list give null, so a palette entry of 0 leaves the
// cell empty.
CBrickInfo* BrickTypeAt(int32_t index) {
    CResourceFolderList<CBrickInfo>& types = GetBrickInfoList();
    if (index <= 0 || index >= types.GetCount()) {
        return nullptr;
    }
    return types.GetItem(index);
}

// The brick behaviour keeps the raw sprite pointer, while the sprite takes ownership of the
// behaviour through AddAI. Grid bricks pass a null floating brick, and floating bricks pass -1 for
// column and row.
std::unique_ptr<CCompositeSprite> MakeBrick(CBrickInfo* type, CFloatingBrick* floating, int32_t column, int32_t row,
                                            float x, float y) {
    auto brick = std::make_unique<CCompositeSprite>();
    brick->SetPosition(CVector2D(x, y));
    (void)brick->AddAI(std::make_unique<CBrickAI>(brick.get(), type, floating, column, row));
    return brick;
}

}  // namespace

void CBrickLayout::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    d->AddProperty(std::make_unique<CStringPropertyLocalized>("Display Name", FieldOf(&CBrickLayout::displayName), 0,
                                                              "", nullptr));
    d->AddProperty(std::make_unique<CStringProperty>("Author", FieldOf(&CBrickLayout::author), 0, "", nullptr));
    d->AddProperty(std::make_unique<CListEnumProperty>("Background Type", FieldOf(&CBrickLayout::backgroundType),
                                                       &GetBackgroundDefinitionList(), 0, "Space", nullptr, 0));
    // Each palette entry is an index into the Brick Info list. The saved pointer lets
    // ResetProperties resize the palette.
    g_paletteProperty = d->AddProperty(std::make_unique<CValueArrayProperty>(
        "Brick Palette",
        CArrayFields{FieldOf(&CBrickLayout::paletteCount), FieldOf(&CBrickLayout::paletteCapacity),
                     FieldOf(&CBrickLayout::palette)},
        true,
        std::make_unique<CListEnumProperty>("Brick Type", StorageField<int32_t>(), &GetBrickInfoList(), 0, nullptr,
                                            nullptr, 0),
        0, nullptr));
    d->AddProperty(std::make_unique<CValueArrayProperty>(
        "Rows Offsets",
        CArrayFields{FieldOf(&CBrickLayout::rowOffsetCount), FieldOf(&CBrickLayout::rowOffsetCapacity),
                     FieldOf(&CBrickLayout::rowOffsets)},
        true, std::make_unique<CIntProperty>("X Offset", StorageField<int32_t>(), 0, 0, nullptr, 0, 0), 0, nullptr));
    d->AddProperty(std::make_unique<CBoolProperty>("Use Default Power Up Weights",
                                                   FieldOf(&CBrickLayout::useDefaultPowerUpWeights), 0, 1, nullptr));
    d->AddProperty(std::make_unique<CStringProperty>("Weighting Comment", FieldOf(&CBrickLayout::weightingComment), 0,
                                                     "", nullptr));
    // Each weight is named by a power-up kind, and the array's index is the kind's value.
    g_weightsProperty = d->AddProperty(std::make_unique<CValueArrayProperty>(
        "Power Up Weights",
        CArrayFields{FieldOf(&CBrickLayout::weightCount), FieldOf(&CBrickLayout::weightCapacity),
                     FieldOf(&CBrickLayout::weights)},
        true, std::make_unique<CUIntProperty>("Weight", StorageField<uint32_t>(), 0, 0, nullptr, 0, 0), 0,
        &GetPowerUpKindNames()));
    d->AddProperty(std::make_unique<CEmbeddedFrameProperty>("Layout", FieldOf(&CBrickLayout::layout), 0, 16, 22, 8));
    d->AddProperty(std::make_unique<CObjectArrayProperty>(
        "Floating Bricks",
        CArrayFields{FieldOf(&CBrickLayout::floatingBrickCount), FieldOf(&CBrickLayout::floatingBrickCapacity),
                     FieldOf(&CBrickLayout::floatingBricks)},
        CFloatingBrick::GetStaticClassDescriptor(), 0, nullptr));
}

// Empties the palette, then gives it a single entry of 0, so pixel 0 means no brick. If either
// resize fails, that entry is not written. The weights then go back to the built-in values.
void CBrickLayout::ResetProperties() {
    CObject::ResetProperties();
    if (g_paletteProperty->Resize(this, 0) && g_paletteProperty->Resize(this, 1)) {
        palette[0] = 0;
    }
    SetBuiltInWeights();
}

// A kind outside 0 to kPowerUpKindCount - 1 weighs 0.
uint32_t CBrickLayout::GetBuiltInWeight(PowerUpKind kind) {
    const auto index = static_cast<int32_t>(kind);
    return index >= 0 && index < kPowerUpKindCount ? GetPowerUpKindInfo(kind).defaultWeight : 0;
}

void CBrickLayout::SetBuiltInWeights() {
    // The array is resized only when its length differs. If the resize fails, the weights keep
    // their old values.
    if (weightCount != kWeightCount && !g_weightsProperty->Resize(this, kWeightCount, -1, true)) {
        return;
    }
    for (uint32_t i = 0; i < kWeightCount; ++i) {
        weights[i] = GetBuiltInWeight(static_cast<PowerUpKind>(i));
    }
}

// A kind past weightCount weighs 0, so a layout with a short weight array still gives a result.
uint32_t CBrickLayout::GetWeight(PowerUpKind kind) const {
    const auto index = static_cast<int32_t>(kind);
    return index >= 0 && static_cast<uint32_t>(index) < weightCount ? weights[index] : 0;
}

// Starts at kind 1, the same range PickPowerUp walks, so the sum is the bound for r.
uint32_t CBrickLayout::SumWeights() const {
    uint32_t sum = 0;
    for (int32_t i = 1; i < kPowerUpKindCount; ++i) {
        sum += GetWeight(static_cast<PowerUpKind>(i));
    }
    return sum;
}

// Walks a running sum. For example, with weights 5, 0 and 3 for kinds 1 to 3, r from 0 to 4 gives
// kind 1 and r from 5 to 7 gives kind 3. Kind 2 can never win, and r of 8 or more gives None.
PowerUpKind CBrickLayout::PickPowerUp(uint32_t r) const {
    uint32_t running = 0;
    for (int32_t i = 1; i < kPowerUpKindCount; ++i) {
        running += GetWeight(static_cast<PowerUpKind>(i));
        if (running > r) {
            return static_cast<PowerUpKind>(i);
        }
    }
    return PowerUpKind::None;
}

// i must be below floatingBrickCount.
CFloatingBrick* CBrickLayout::GetFloatingBrick(uint32_t i) const { return &floatingBricks[i]; }

void CBrickLayout::BuildRound(bool inactive) {
    if (useDefaultPowerUpWeights != 0) {
        SetBuiltInWeights();
    }
    CPlayfield* field = GetPlayfield();
    if (field == nullptr) {
        return;
    }
    // All three lists are emptied, and ApplyBackgroundTheme at the end fills the two sprite lists
    // again.
    field->bricks.DeleteAll();
    field->backgroundSprites.DeleteAll();
    field->foregroundEffects.DeleteAll();
    // The grid is one byte per cell; other depths hold no palette indexes.
    if (layout.GetBitsPerPixel() == 8 && layout.GetPixels() != nullptr) {
        const uint8_t* pixels = layout.GetPixels();
        const int32_t* rows = layout.GetRowOffsets();
        for (int r = 0; r < layout.GetHeight(); ++r) {
            for (int c = 0; c < layout.GetWidth(); ++c) {
                // Each cell's byte is a palette index. Row offsets are used because a row may be
                // longer than its width.
                const uint32_t v = pixels[rows[r] + c];
                CBrickInfo* type = v < paletteCount ? BrickTypeAt(palette[v]) : nullptr;
                if (type == nullptr) {
                    continue;
                }
                // For example, column 3 of row 2 with a row offset of 8 sits at kOriginX + 8 + 3 *
                // kCellWidth and kOriginY + 2 * kCellHeight.
                const float x = kOriginX + static_cast<float>(GetRowOffset(static_cast<uint32_t>(r))) + kCellWidth * c;
                const float y = kOriginY + kCellHeight * r;
                std::unique_ptr<CCompositeSprite> brick = MakeBrick(type, nullptr, c, r, x, y);
                if (inactive) {
                    brick->SetActive(false);
                }
                (void)field->bricks.Append(std::move(brick));
            }
        }
    }
    for (uint32_t i = 0; i < floatingBrickCount; ++i) {
        CFloatingBrick& floating = floatingBricks[i];
        CBrickInfo* type = floating.paletteIndex < paletteCount ? BrickTypeAt(palette[floating.paletteIndex]) : nullptr;
        if (type == nullptr) {
            continue;
        }
        // The clamped position is written back into the layout's floating brick, so the change
        // outlives this round.
        floating.positionX = Clamp(floating.positionX, kFloatingMinX, kFloatingMaxX);
        floating.positionY = Clamp(floating.positionY, kFloatingMinY, kFloatingMaxY);
        // trunc drops the fraction toward zero, so floating bricks sit on whole units.
        const float x = std::trunc(floating.positionX + kOriginX);
        const float y = std::trunc(floating.positionY + kOriginY);
        std::unique_ptr<CCompositeSprite> brick = MakeBrick(type, &floating, -1, -1, x, y);
        // Floating obstacles stay active. Grid obstacles start inactive, and the brick layer turns
        // them on only in ActivateAllBricks, since it never places obstacles one by one.
        if (inactive && type->brickType != kBrickObstacle) {
            brick->SetActive(false);
        }
        (void)field->bricks.Append(std::move(brick));
    }
    ApplyBackgroundTheme(backgroundType);
}

// An out-of-range theme index falls back to 0. An empty theme list gives a null theme, which
// SetBackground still receives.
void CBrickLayout::ApplyBackgroundTheme(int32_t themeIndex) {
    CResourceFolderList<CBackgroundDefinition>& themes = GetBackgroundDefinitionList();
    if (themeIndex < 0 || themeIndex >= themes.GetCount()) {
        themeIndex = 0;
    }
    CBackgroundDefinition* theme = themes.GetCount() > 0 ? themes.GetItem(themeIndex) : nullptr;
    CPlayfield* field = GetPlayfield();
    if (field == nullptr) {
        return;
    }
    field->SetBackground(theme);
    CGameInterface* game = GetGameInterface();
    // Generated sprites are only made at the Animated background detail level.
    if (theme == nullptr || game == nullptr || game->GetBackgroundDetailLevel() != BackgroundDetail::Animated) {
        return;
    }
    for (uint32_t g = 0; g < theme->GetGeneratorCount(); ++g) {
        const CBackgroundSpriteGenerator* generator = theme->GetGenerator(g);
        // A generator on any layer other than the foreground or background sprite layers is
        // skipped.
        CSpriteList* list = generator->layer == kForegroundSpritesLayer   ? &field->foregroundEffects
                            : generator->layer == kBackgroundSpritesLayer ? &field->backgroundSprites
                                                                          : nullptr;
        if (generator->type == nullptr || list == nullptr) {
            continue;
        }
        // A theme file's count is the player's to edit: a damaged one must not fill the memory.
        const uint32_t count = std::min(generator->count, kMaxSpritesPerGenerator);
        for (uint32_t n = 0; n < count; ++n) {
            auto sprite = std::make_unique<CCompositeSprite>();
            sprite->flags |= kNotRecorded;
            // Each sprite gets its own copy of the generator's behaviour through Clone, treated as
            // a CSpriteAI.
            std::unique_ptr<CSpriteAI> behaviour(static_cast<CSpriteAI*>(generator->type->Clone()));
            (void)sprite->AddAI(std::move(behaviour));
            (void)list->Append(std::move(sprite));
        }
    }
}

// Deletes every playfield sprite first. If the stream runs out while the theme is read, nothing is
// applied and the playfield stays empty.
void CBrickLayout::ApplyBackgroundThemeFromStream(CDemoStream& stream) {
    if (CPlayfield* field = GetPlayfield()) {
        field->DeleteAllSprites();
    }
    const int theme = stream.ReadCachedString(GetBackgroundDefinitionList());
    if (stream.IsExhausted()) {
        return;
    }
    ApplyBackgroundTheme(theme);
}
