// CBrickLayout: a round's bricks, and the "Rounds" list of layout files (extension "Caromble").
#pragma once

#include "engine/object/ClassRegistration.h"
#include "engine/object/Object.h"
#include "engine/object/ResourceList.h"

class CBrickLayout : public CObject {
    CAROMBLE_OBJECT_CLASS(CBrickLayout)

public:
    CBrickLayout() { ConstructOwnProperties(); }
    ~CBrickLayout() override { DestructOwnProperties(); }
};

// The "Rounds" list; the game's load step fills it from "Resources".
CResourceFolderList<CBrickLayout>& GetBrickLayoutList();
