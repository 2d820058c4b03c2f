// Particle data: CParticleType (one kind of spark and its share of a burst) and
// CParticleGeneratorInfo (count, speed, cone and types of a burst), and the "Particle Generators"
// list of ".PGen" files.
#pragma once

#include <cstdint>

#include "engine/object/Object.h"
#include "engine/object/ResourceList.h"

class CParticleType : public CObject {
    CAROMBLE_OBJECT_CLASS(CParticleType)

public:
    CParticleType() { ConstructOwnProperties(); }
    ~CParticleType() override { DestructOwnProperties(); }

    int32_t particleType = 0;  // "Sequences" index; 0 spawns nothing
    uint32_t weight = 10;
    uint32_t unnamed = 0;  // kept in the binary form only; nothing reads it
};

class CParticleGeneratorInfo : public CObject {
    CAROMBLE_OBJECT_CLASS(CParticleGeneratorInfo)

public:
    // At or above this cone the particles fly straight away from the burst's centre.
    static constexpr float kAllRoundCone = 6.2657323f;

    CParticleGeneratorInfo() { ConstructOwnProperties(); }
    ~CParticleGeneratorInfo() override { DestructOwnProperties(); }

    uint32_t particles = 4;
    float velocity = 30.0f;        // pixels per second
    float coneAngle = 6.2831855f;  // radians
    uint32_t particleTypeCount = 0;
    uint32_t particleTypeCapacity = 0;
    CParticleType* particleTypes = nullptr;
};

// The sum of the weights; 0 for an empty array.
uint32_t SumParticleTypeWeights(const CParticleType* types, uint32_t count);

// The type particle k (1..n) of a burst takes: the first whose running weight share reaches k / n,
// the last when rounding leaves the sum short, the first when every weight is 0. -1 without types.
int PickParticleTypeIndex(const CParticleType* types, uint32_t count, uint32_t k, uint32_t n);

using CParticleGeneratorList = CResourceFolderList<CParticleGeneratorInfo>;
// The "Particle Generators" list: "<folder>/<name>.PGen".
CParticleGeneratorList& GetParticleGeneratorList();
// Registers and fills the list from "Resources"; returns the entry count. Nothing is loaded.
int FillParticleGeneratorList();
// The named generator (fatal "Fatal Not Found Error" report when the list lacks it); null when
// its file could not be read.
CParticleGeneratorInfo* FindParticleGenerator(const char* name);
