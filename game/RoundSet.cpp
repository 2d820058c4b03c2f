// Round sets, checkpoints and round numbering.
#include "game/RoundSet.h"

#include "engine/graphics/Sequence.h"
#include "engine/object/ArrayProperties.h"
#include "engine/object/ConvertedProperties.h"
#include "engine/object/NamedValueProperties.h"
#include "game/BrickLayout.h"

CAROMBLE_REGISTER_CLASS(CCheckPointDefinition, CObject, 1.0f)
CAROMBLE_REGISTER_CLASS(CRoundSet, CObject, 1.0f)
CAROMBLE_RESOURCE_LIST(GetRoundSetList, CRoundSet, "RoundSet", nullptr)

namespace {
// Upper bound handed to the "Round Number" property.
constexpr uint32_t kMaxRoundNumber = 500;
}  // namespace

void CCheckPointDefinition::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    // Stored from 0, written from 1; a written 0 (below the first round) reads as the first round.
    d->AddProperty(std::make_unique<CConvertedUIntProperty>("Round Number",
                                                            FieldOf(&CCheckPointDefinition::roundNumber), 0, 0, 0,
                                                            kMaxRoundNumber, &OneBasedUnitConverter()));
    d->AddProperty(std::make_unique<CListEnumProperty>("Image", FieldOf(&CCheckPointDefinition::image),
                                                       &GetSequenceList(), 0, nullptr, nullptr, 0));
}

// The round list has a count field and no capacity field; each entry is an index into the brick
// layout list. Checkpoints are full objects with count, capacity and array fields.
void CRoundSet::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    d->AddProperty(std::make_unique<CValueArrayProperty>(
        "Rounds/Round List",
        CArrayFields{FieldOf(&CRoundSet::roundCount), NoField<uint32_t>(), FieldOf(&CRoundSet::rounds)}, true,
        std::make_unique<CListEnumProperty>("Round", StorageField<int32_t>(), &GetBrickLayoutList(), 0, nullptr,
                                            nullptr, 0),
        0, nullptr));
    d->AddProperty(std::make_unique<CObjectArrayProperty>(
        "Checkpoints/Checkpoints",
        CArrayFields{FieldOf(&CRoundSet::checkPointCount), FieldOf(&CRoundSet::checkPointCapacity),
                     FieldOf(&CRoundSet::checkPoints)},
        CCheckPointDefinition::GetStaticClassDescriptor(), 0, nullptr));
}

// Returns the last checkpoint whose round number is not above r, assuming the round numbers rise.
// With checkpoints at rounds 0, 5 and 10, r = 7 stops at i = 2 and returns 1, r = 12 returns 2,
// and a set with one checkpoint returns 0 for any r.
int CRoundSet::GetCheckPointReached(uint32_t r) const {
    if (checkPointCount == 0) {
        return -1;
    }
    // Checkpoint 0 stands for the start of the set and is never compared.
    for (uint32_t i = 1; i < checkPointCount; ++i) {
        if (checkPoints[i].roundNumber > r) {
            return static_cast<int>(i - 1);
        }
    }
    return static_cast<int>(checkPointCount - 1);
}

// An index past the list or a set that failed to load counts as 0 rounds, so numbering skips it.
uint32_t GetRoundCountOfSet(uint32_t set) {
    CResourceFolderList<CRoundSet>& sets = GetRoundSetList();
    if (set >= static_cast<uint32_t>(sets.GetCount())) {
        return 0;
    }
    const CRoundSet* roundSet = sets.GetItem(static_cast<int>(set));
    return roundSet != nullptr ? roundSet->GetRoundCount() : 0;
}

// Subtracts each set's round count until the round fits. With sets of 10, 0 and 5 rounds, round 12
// becomes 2 after set 0, passes the empty set 1 and stops at set 2, round 2. Past the end, set is
// the set count and roundInSet holds what remains.
bool SplitRoundIndex(uint32_t round, uint32_t* set, uint32_t* roundInSet) {
    const auto sets = static_cast<uint32_t>(GetRoundSetList().GetCount());
    uint32_t s = 0;
    for (; s < sets; ++s) {
        const uint32_t n = GetRoundCountOfSet(s);
        if (round < n) {
            break;
        }
        round -= n;
    }
    *set = s;
    *roundInSet = round;
    return s < sets;
}

// With count set to the number of sets and round 0, this is the total, as GetTotalRounds uses it.
uint32_t GetFirstRoundOfSet(uint32_t count, uint32_t round) {
    for (uint32_t s = 0; s < count; ++s) {
        round += GetRoundCountOfSet(s);
    }
    return round;
}

uint32_t GetTotalRounds() { return GetFirstRoundOfSet(static_cast<uint32_t>(GetRoundSetList().GetCount()), 0); }

// With the sets above, round 12 formats as "3-03"; past the end the remainder is dropped, giving
// the set count + 1 and round 1.
void FormatRoundNumber(CString* text, uint32_t round) {
    uint32_t set = 0;
    uint32_t roundInSet = 0;
    if (!SplitRoundIndex(round, &set, &roundInSet)) {
        roundInSet = 0;
    }
    text->Format("%d-%02d", static_cast<int>(set + 1), static_cast<int>(roundInSet + 1));
}

// The name is emptied first so that every early return leaves it empty.
void GetRoundLayoutName(uint32_t round, CString* name) {
    name->Empty();
    uint32_t set = 0;
    uint32_t roundInSet = 0;
    if (!SplitRoundIndex(round, &set, &roundInSet)) {
        return;
    }
    // SplitRoundIndex succeeds only in a set whose count is above the remaining round, and a null
    // set counts 0 rounds, so roundSet is not null here.
    const CRoundSet* roundSet = GetRoundSetList().GetItem(static_cast<int>(set));
    const char* entry = GetBrickLayoutList().GetName(roundSet->GetLayoutIndex(roundInSet));
    if (entry != nullptr) {
        *name = entry;
    }
}
