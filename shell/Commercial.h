// Commercials: recorded demo clips with captions that the game shows in place of play, and the
// list of them under "Resources".
#pragma once

#include "engine/object/Object.h"
#include "engine/object/ResourceList.h"

class CFrameInterface;

class CCommercial : public CObject {
    CAROMBLE_OBJECT_CLASS(CCommercial)

public:
    CCommercial() { ConstructOwnProperties(); }
    ~CCommercial() override { DestructOwnProperties(); }

    // Starts the playback onto the target frame.
    void Start(CFrameInterface* target);
    // Advances the captions; the game calls it each update while this commercial is current.
    void Advance(float seconds);
};

// The "Commercial" list.
CResourceFolderList<CCommercial>& GetCommercialList();
// Fills the demo-clip list and the commercial list; returns the commercial count.
int FillCommercialList();
// Picks a commercial and starts it.
void ShowDemo();
