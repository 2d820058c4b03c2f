// Brick layouts and their list.
#include "game/BrickLayout.h"

CAROMBLE_REGISTER_CLASS(CBrickLayout, CObject, 1.0f)
CAROMBLE_RESOURCE_LIST(GetBrickLayoutList, CBrickLayout, "Caromble", nullptr)

void CBrickLayout::BuildPropertyList() {}
