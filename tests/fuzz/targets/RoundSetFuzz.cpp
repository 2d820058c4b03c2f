// A round set (".RoundSet") read as the round-set list loads it: its rounds and checkpoints walked
// as the new game dialog and the round start walk them, and the set written back.
#include <string>
#include <vector>

#include "game/RoundSet.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

void FuzzRoundSet(const uint8_t* data, size_t size) {
    auto stream = fuzz::ObjectStreamOver(data, size);
    CRoundSet set;
    set.ResetProperties();
    if (!set.ReadText(*stream)) {
        return;
    }
    int64_t sum = 0;
    const uint32_t rounds = set.GetRoundCount();
    for (uint32_t r = 0; r < rounds; ++r) {
        sum += set.GetLayoutIndex(r);
        sum += set.GetCheckPointReached(r);
    }
    sum += set.GetCheckPointReached(rounds);
    for (uint32_t i = 0; i < set.GetCheckPointCount(); ++i) {
        const CCheckPointDefinition* point = set.GetCheckPoint(i);
        sum += point->roundNumber + point->image;
    }
    (void)sum;
    fuzz::RoundTripObject(set);
}

std::vector<std::string> RoundSetSeeds() {
    std::vector<std::string> seeds;
    CRoundSet set;
    set.ResetProperties();
    seeds.push_back(WriteObjectText(set));
    seeds.push_back(
        "CRoundSet\n{\nRounds=Array\n{\nItem Count=3\nRound=Space 1\nRound=Space 2\nRound=Reef 1\n}\n"
        "Checkpoints=Array\n{\nArray Count=2\nArray Item=CCheckPointDefinition\n{\nRound Number=1\n}\n"
        "Array Item=CCheckPointDefinition\n{\nRound Number=3\nImage=Ball\n}\n}\n}\n");
    return seeds;
}

}  // namespace

CAROMBLE_FUZZ_TARGET("round-set", FuzzRoundSet, RoundSetSeeds);
