// Background themes and their sprite generators.
#include "game/BackgroundDefinition.h"

#include "engine/core/ValueNameList.h"
#include "engine/graphics/FrameResourceList.h"
#include "engine/graphics/Sequence.h"
#include "engine/object/ArrayProperties.h"
#include "engine/object/NamedValueProperties.h"
#include "engine/object/ObjectProperties.h"
#include "engine/sound/MusicMixer.h"
#include "game/SpriteAI.h"

// Registers both classes under CObject. The list macro gives GetBackgroundDefinitionList for files
// with the "Background" extension.
CAROMBLE_REGISTER_CLASS(CBackgroundSpriteGenerator, CObject, 1.0f)
CAROMBLE_REGISTER_CLASS(CBackgroundDefinition, CObject, 1.0f)
CAROMBLE_RESOURCE_LIST(GetBackgroundDefinitionList, CBackgroundDefinition, "Background", nullptr)

CNamedValueList& GetBackgroundLayerNames() {
    // Built once by the lambda on the first call and never freed, so every caller gets the same
    // list.
    static CNamedValueList* names = [] {
        auto* list = new CNamedValueList;
        list->Add("Foreground Sprites", kForegroundSpritesLayer);
        list->Add("Background Sprites", kBackgroundSpritesLayer);
        return list;
    }();
    return *names;
}

void CBackgroundSpriteGenerator::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    // Type holds an owned object of any CSpriteAI class. Layer is edited by name and stored as the
    // matching value, 0 or 1.
    d->AddProperty(std::make_unique<COwnedObjectProperty>("Type", FieldOf(&CBackgroundSpriteGenerator::type),
                                                          CSpriteAI::GetStaticClassDescriptor(), 0, nullptr, nullptr,
                                                          nullptr));
    d->AddProperty(
        std::make_unique<CUIntProperty>("Count", FieldOf(&CBackgroundSpriteGenerator::count), 0, 0, nullptr, 0, 0));
    d->AddProperty(std::make_unique<CListEnumProperty>("Layer", FieldOf(&CBackgroundSpriteGenerator::layer),
                                                       &GetBackgroundLayerNames(), 0, nullptr, nullptr, 0));
}

void CBackgroundDefinition::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    // Adds an enum property indexed into the given list and attaches the help text. SetDescription
    // goes to the last property added, so it must come straight after AddProperty.
    const auto image = [d](const char* name, TField<int32_t> field, CNamedList* list, const char* help) {
        d->AddProperty(std::make_unique<CListEnumProperty>(name, field, list, 0, nullptr, nullptr, 0));
        d->GetLastProperty()->SetDescription(help);
    };
    // Each flag is a uint8_t field edited as a boolean.
    const auto flag = [d](const char* name, TField<uint8_t> field) {
        d->AddProperty(std::make_unique<CBoolProperty>(name, field, 0, 0, nullptr));
    };
    flag("Draw Shadows", FieldOf(&CBackgroundDefinition::drawShadows));
    d->AddProperty(std::make_unique<CIntPointPropertyXY>("Shadow Offset", FieldOf(&CBackgroundDefinition::shadowOffset),
                                                         0, 10, 10, nullptr));
    // The foreground and midground images are picked from the sequence list, the background image
    // from the frame list.
    image("Layers/Foreground Image", FieldOf(&CBackgroundDefinition::foregroundImage), &GetSequenceList(),
          "This image is infront of everything including the playfield and the ship");
    flag("Layers/Playfield", FieldOf(&CBackgroundDefinition::playfieldLayer));
    flag("Layers/Foreground Sprites", FieldOf(&CBackgroundDefinition::foregroundSpritesLayer));
    image("Layers/Midground Image", FieldOf(&CBackgroundDefinition::midgroundImage), &GetSequenceList(),
          "This image is behind the playfield but in front of the background sprites");
    flag("Layers/Background Sprites", FieldOf(&CBackgroundDefinition::backgroundSpritesLayer));
    image("Layers/Background Image", FieldOf(&CBackgroundDefinition::backgroundImage), &GetFrameList(),
          "This image is behind everything including the background sprites");
    d->AddProperty(std::make_unique<COwnedObjectProperty>(
        "Music Tracks", FieldOf(&CBackgroundDefinition::musicTracks), CMusicMixerData::GetStaticClassDescriptor(), 0,
        CMusicMixerData::GetStaticClassDescriptor(), nullptr, nullptr));
    // The array property works on three fields together: the element count, the allocated capacity
    // and the pointer to the CBackgroundSpriteGenerator elements.
    d->AddProperty(std::make_unique<CObjectArrayProperty>(
        "Sprites/Sprite Generators",
        CArrayFields{FieldOf(&CBackgroundDefinition::generatorCount),
                     FieldOf(&CBackgroundDefinition::generatorCapacity), FieldOf(&CBackgroundDefinition::generators)},
        CBackgroundSpriteGenerator::GetStaticClassDescriptor(), 0, nullptr));
}

// The resolver argument is not used.
void CBackgroundDefinition::OnAfterLoad(CReferenceResolver*) {
    // Only a missing object is replaced, so music read from the file is kept. The new object goes
    // through ResetProperties before anything reads it.
    if (musicTracks == nullptr) {
        musicTracks = new CMusicMixerData();
        musicTracks->ResetProperties();
    }
}
