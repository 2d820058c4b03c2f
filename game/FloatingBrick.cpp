// Floating bricks of a layout.
#include "game/FloatingBrick.h"

#include "engine/core/ValueNameList.h"
#include "engine/object/NamedValueProperties.h"
#include "engine/object/ScalarProperties.h"
#include "game/BrickInfo.h"
#include "game/PowerUpKinds.h"

CAROMBLE_REGISTER_CLASS(CFloatingBrick, CObject, 1.0f)

void CFloatingBrick::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    // The float after each field's 0 equals the member's initialiser, 0 for the positions and 20
    // for Speed; Speed alone gets the pair 0 and 1000000 where the others have 0 and 0. Positions
    // are stored as edited, and GetPosition adds 30 and 20 for the playfield.
    d->AddProperty(std::make_unique<CFloatProperty>("Position X", FieldOf(&CFloatingBrick::positionX), 0, 0.0f, nullptr,
                                                    0.0f, 0.0f, 1.0f));
    d->AddProperty(std::make_unique<CFloatProperty>("Position Y", FieldOf(&CFloatingBrick::positionY), 0, 0.0f, nullptr,
                                                    0.0f, 0.0f, 1.0f));
    // Stores an index into the power-up kind names; GetForcedPowerUp turns it into a kind through
    // PowerUpKindOf.
    d->AddProperty(std::make_unique<CListEnumProperty>("Force Power-up", FieldOf(&CFloatingBrick::forcePowerUp),
                                                       &GetPowerUpKindNames(), 0, nullptr, nullptr, 0));
    d->AddProperty(std::make_unique<CFloatProperty>("Movement/Speed", FieldOf(&CFloatingBrick::speed), 0, 20.0f,
                                                    nullptr, 0.0f, 1000000.0f, 1.0f));
    d->AddProperty(std::make_unique<CFloatProperty>("Movement/Range 1", FieldOf(&CFloatingBrick::range1), 0, 0.0f,
                                                    nullptr, 0.0f, 0.0f, 1.0f));
    d->AddProperty(std::make_unique<CFloatProperty>("Movement/Range 2", FieldOf(&CFloatingBrick::range2), 0, 0.0f,
                                                    nullptr, 0.0f, 0.0f, 1.0f));
    // Kept in degrees as its text shows, unlike the particle generators' cone angle, which is
    // stored in radians.
    d->AddProperty(std::make_unique<CFloatPropertyWithUnits>(
        "Movement/Direction", "Deg", FieldOf(&CFloatingBrick::direction), 0, 0.0f, nullptr, 0.0f, 0.0f, 1.0f));
    // A one-byte field behind a bool property, starting at 1 like the value passed here.
    d->AddProperty(std::make_unique<CBoolProperty>("Movement/Can Move Through Other Bricks",
                                                   FieldOf(&CFloatingBrick::canMoveThroughOtherBricks), 0, 1, nullptr));
    // Unsigned, starting at 1 as passed here.
    d->AddProperty(
        std::make_unique<CUIntProperty>("Palette Index", FieldOf(&CFloatingBrick::paletteIndex), 0, 1, nullptr, 0, 0));
    // All three Changing properties index the same brick info list.
    d->AddProperty(std::make_unique<CListEnumProperty>("Changing/Brick To Change From",
                                                       FieldOf(&CFloatingBrick::brickToChangeFrom), &GetBrickInfoList(),
                                                       0, nullptr, nullptr, 0));
    d->AddProperty(std::make_unique<CListEnumProperty>("Changing/Brick To Change To",
                                                       FieldOf(&CFloatingBrick::brickToChangeTo), &GetBrickInfoList(),
                                                       0, nullptr, nullptr, 0));
    d->AddProperty(std::make_unique<CListEnumProperty>("Changing/Brick To Look Like",
                                                       FieldOf(&CFloatingBrick::brickToLookLike), &GetBrickInfoList(),
                                                       0, nullptr, nullptr, 0));
}
