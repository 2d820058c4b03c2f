// CBrickInfo: a brick type: its behaviour kind, looks, sounds, points, break burst and outline;
// the "Brick Type" names and the "Brick Info" list of ".Brick" files.
#pragma once

#include <cstdint>

#include "engine/object/Object.h"
#include "engine/object/ResourceList.h"
#include "game/Poly2D.h"

class CNamedValueList;
class CParticleType;

enum BrickType : int32_t {
    kBrickNormal = 0,
    kBrickPowerUp = 1,
    kBrickObstacle = 2,
    kBrickIndestructible = 3,
    kBrickIndestructibleTop = 4,
    kBrickIndestructibleBottom = 5,
    kBrickExploding = 6,
    kBrick3Hit = 7,
    kBrick3HitBottom = 8,
    kBrick3HitTop = 9,
    kBrickOffOn = 10,
    kBrickOnOff = 11,
    kBrickDetinator = 12,
    kBrickPushAway = 13,
    kBrickNudgeUp = 14,
    kBrickNudgeDown = 15,
    kBrickNudgeLeft = 16,
    kBrickNudgeRight = 17,
    kBrickShredder = 18,
    kBrickTrappedBall = 19,
    kBrickTypeCount = 20,
};

class CBrickInfo : public CObject {
    CAROMBLE_OBJECT_CLASS(CBrickInfo)

public:
    CBrickInfo() { ConstructOwnProperties(); }
    ~CBrickInfo() override { DestructOwnProperties(); }

    int32_t brickType = kBrickNormal;
    int32_t primarySequence = 0;  // "Sequences" indexes; 0 is none
    int32_t sequence2 = 0;
    int32_t sequence3 = 0;
    int32_t destroyedSeq = 0;
    int32_t destroyedSound = 0;  // "Sound List" indexes; 0 is none
    int32_t indestructibleSound = 0;
    int32_t damagedSound = 0;
    int32_t scoreValue = 3;
    int32_t breakParticleGen = 0;  // "Particle Generators" index; 0 is none
    uint32_t breakParticleTypeCount = 0;
    uint32_t breakParticleTypeCapacity = 0;
    CParticleType* breakParticleTypes = nullptr;
    CPoly2D collisionPolygon;
};

// The 20 "Brick Type" names, value = row.
CNamedValueList& GetBrickTypeNames();
// The outline a brick type has by default: (-16, -9) to (15.5, 8.5), closed.
const CPoly2D& GetDefaultBrickPolygon();

using CBrickInfoList = CResourceFolderList<CBrickInfo>;
// The "Brick Info" list: "<folder>/<name>.Brick".
CBrickInfoList& GetBrickInfoList();
// Registers and fills the list from "Resources"; returns the entry count. Nothing is loaded.
int FillBrickInfoList();
