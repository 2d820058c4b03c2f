// Brick types and their list.
#include "game/BrickInfo.h"

#include "engine/core/ValueNameList.h"
#include "engine/graphics/Sequence.h"
#include "engine/object/ArrayProperties.h"
#include "engine/object/NamedValueProperties.h"
#include "engine/object/ScalarProperties.h"
#include "engine/sound/SoundList.h"
#include "game/ParticleGeneratorInfo.h"
#include "game/Poly2DProperty.h"

// Registers CBrickInfo as a class derived from CObject; the property list that BuildPropertyList
// fills belongs to this class descriptor.
CAROMBLE_REGISTER_CLASS(CBrickInfo, CObject, 1.0f)

namespace {

// One entry of the Brick Type name list; each value equals the matching BrickType constant in
// BrickInfo.h, so a saved value and the enum agree.
struct BrickTypeRow {
    int32_t value;
    const char* name;
};

// Ended by a row without a name.
constexpr BrickTypeRow kBrickTypeRows[] = {
    {0, "Normal"},
    {1, "Power Up"},
    {2, "Obstacle"},
    {3, "Indestructible"},
    {4, "Indestructible Top"},
    {5, "Indestructible Bottom"},
    {6, "Exploding"},
    {7, "3 Hit"},
    {8, "3 Hit Bottom"},
    {9, "3 Hit Top"},
    {10, "Off/On"},
    {11, "On/Off"},
    {12, "Detinator"},
    {13, "Push Away"},
    {14, "Nudge Up"},
    {15, "Nudge Down"},
    {16, "Nudge Left"},
    {17, "Nudge Right"},
    {18, "Brick Shredder"},
    {19, "Trapped Ball"},
    {0, nullptr},
};

}  // namespace

// Built once, on the first call, by walking kBrickTypeRows up to the row with a null name; that
// end row is not added, so the list holds 20 names. Every later call returns the same list object.
CNamedValueList& GetBrickTypeNames() {
    static CNamedValueList names = [] {
        CNamedValueList list;
        for (const BrickTypeRow* row = kBrickTypeRows; row->name != nullptr; ++row) {
            list.Add(row->name, row->value);
        }
        return list;
    }();
    return names;
}

// Built once: four corners from (-16, -9) to (15.5, 8.5), a box 31.5 wide and 17.5 tall, closed
// after the fourth point.
const CPoly2D& GetDefaultBrickPolygon() {
    static const CPoly2D polygon = [] {
        const CVector2D points[] = {{-16.0f, -9.0f}, {15.5f, -9.0f}, {15.5f, 8.5f}, {-16.0f, 8.5f}};
        CPoly2D outline;
        outline.SetPoints(points, 4);
        outline.Close();
        return outline;
    }();
    return polygon;
}

// Each property ties a shown name to one CBrickInfo field. The sequence, sound and particle
// generator fields are list indexes, and 0 means none, as BrickInfo.h notes. The 3 passed for
// Score Value matches that field's starting value.
void CBrickInfo::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    d->AddProperty(std::make_unique<CListEnumProperty>("Brick Type", FieldOf(&CBrickInfo::brickType),
                                                       &GetBrickTypeNames(), 0, "Normal", nullptr, 0));
    d->AddProperty(std::make_unique<CListEnumProperty>("Primary Sequence", FieldOf(&CBrickInfo::primarySequence),
                                                       &GetSequenceList(), 0, nullptr, nullptr, 0));
    d->AddProperty(std::make_unique<CListEnumProperty>("Sequence 2", FieldOf(&CBrickInfo::sequence2),
                                                       &GetSequenceList(), 0, "!None", nullptr, 0));
    d->AddProperty(std::make_unique<CListEnumProperty>("Sequence 3", FieldOf(&CBrickInfo::sequence3),
                                                       &GetSequenceList(), 0, "!None", nullptr, 0));
    d->AddProperty(std::make_unique<CListEnumProperty>("Destroyed Seq", FieldOf(&CBrickInfo::destroyedSeq),
                                                       &GetSequenceList(), 0, "!None", nullptr, 0));
    d->AddProperty(std::make_unique<CListEnumProperty>("Destroyed Sound", FieldOf(&CBrickInfo::destroyedSound),
                                                       &GetSoundList(), 0, "Pop Brick.wav", nullptr, 0));
    d->AddProperty(std::make_unique<CListEnumProperty>(
        "Indestructible Sound", FieldOf(&CBrickInfo::indestructibleSound), &GetSoundList(), 0, nullptr, nullptr, 0));
    d->AddProperty(std::make_unique<CListEnumProperty>("Damaged Sound", FieldOf(&CBrickInfo::damagedSound),
                                                       &GetSoundList(), 0, nullptr, nullptr, 0));
    d->AddProperty(
        std::make_unique<CIntProperty>("Score Value", FieldOf(&CBrickInfo::scoreValue), 0, 3, nullptr, 0, 0));
    d->AddProperty(std::make_unique<CListEnumProperty>("Particles/Break Particle Gen",
                                                       FieldOf(&CBrickInfo::breakParticleGen),
                                                       &GetParticleGeneratorList(), 0, "!None", nullptr, 0));
    // The count, capacity and pointer fields act as one array through this property, so change
    // them only through it or keep all three consistent.
    d->AddProperty(std::make_unique<CObjectArrayProperty>(
        "Particles/Break Particle Types",
        CArrayFields{FieldOf(&CBrickInfo::breakParticleTypeCount), FieldOf(&CBrickInfo::breakParticleTypeCapacity),
                     FieldOf(&CBrickInfo::breakParticleTypes)},
        CParticleType::GetStaticClassDescriptor(), 0, nullptr));
    // A brick type that sets no outline of its own gets the shared default box from
    // GetDefaultBrickPolygon.
    d->AddProperty(std::make_unique<CPoly2DProperty>("Collision Polygon", FieldOf(&CBrickInfo::collisionPolygon), 0,
                                                     &GetDefaultBrickPolygon()));
}

CAROMBLE_RESOURCE_LIST(GetBrickInfoList, CBrickInfo, "Brick", "property")

int FillBrickInfoList() { return GetBrickInfoList().Init("Brick Info", "Resources", 0); }
