// Round sets: ordered lists of layouts with checkpoints from which a new game may start, the
// "Round Sets" list whose name order is the order of play, and the numbering of rounds across sets.
#pragma once

#include <cstdint>

#include "engine/core/String.h"
#include "engine/object/ClassRegistration.h"
#include "engine/object/Object.h"
#include "engine/object/ResourceList.h"

class CCheckPointDefinition : public CObject {
    CAROMBLE_OBJECT_CLASS(CCheckPointDefinition)

public:
    CCheckPointDefinition() { ConstructOwnProperties(); }
    ~CCheckPointDefinition() override { DestructOwnProperties(); }

    uint32_t roundNumber = 0;  // within the set, from 0; files show it from 1
    int32_t image = 0;         // "Sequences" index
};

class CRoundSet : public CObject {
    CAROMBLE_OBJECT_CLASS(CRoundSet)

public:
    CRoundSet() { ConstructOwnProperties(); }
    ~CRoundSet() override { DestructOwnProperties(); }

    uint32_t GetRoundCount() const { return roundCount; }
    // The "Rounds" index of round r (r below the count).
    int32_t GetLayoutIndex(uint32_t r) const { return rounds[r]; }
    uint32_t GetCheckPointCount() const { return checkPointCount; }
    CCheckPointDefinition* GetCheckPoint(uint32_t i) const { return &checkPoints[i]; }
    // The checkpoint that round r of this set reaches; -1 for a set without checkpoints.
    int GetCheckPointReached(uint32_t r) const;

private:
    uint32_t roundCount = 0;
    int32_t* rounds = nullptr;
    uint32_t checkPointCount = 0;
    uint32_t checkPointCapacity = 0;
    CCheckPointDefinition* checkPoints = nullptr;
};

// The "Round Sets" list; the game's load step fills it from "Resources".
CResourceFolderList<CRoundSet>& GetRoundSetList();

// Round numbers run across the sets in list order. A set that fails to load has no rounds.
uint32_t GetRoundCountOfSet(uint32_t set);
// The set and the round within it; false past the last set.
bool SplitRoundIndex(uint32_t round, uint32_t* set, uint32_t* roundInSet);
// The rounds of the first count sets, plus round.
uint32_t GetFirstRoundOfSet(uint32_t count, uint32_t round);
uint32_t GetTotalRounds();
// "%d-%02d" of the set and round counted from 1; past the last set, set count + 1 and round 1.
void FormatRoundNumber(CString* text, uint32_t round);
// The "Rounds" entry name of the round's layout; empty when the round does not exist.
void GetRoundLayoutName(uint32_t round, CString* name);
