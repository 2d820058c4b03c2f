// Commercials: recorded demo clips with captions that the game shows in place of play, and the
// list of them under "Resources".
#pragma once

#include <cstdint>

#include "engine/core/GrowArray.h"
#include "engine/object/Object.h"
#include "engine/object/ResourceList.h"

class CFileNameList;
class CFrameInterface;
class CMessageBanner;

// One caption: its text, when it appears after the previous one, where and for how long.
class CCommercialLine : public CObject {
    CAROMBLE_OBJECT_CLASS(CCommercialLine)

public:
    static constexpr uint32_t kCentred = 0xFFFFFFFFu;

    CCommercialLine() { ConstructOwnProperties(); }
    ~CCommercialLine() override { DestructOwnProperties(); }

    CStringPair text;
    float delay = 2.0f;
    uint32_t yPosition = kCentred;
    float duration = 4.0f;
};

class CCommercial : public CObject {
    CAROMBLE_OBJECT_CLASS(CCommercial)

public:
    CCommercial() { ConstructOwnProperties(); }
    ~CCommercial() override { DestructOwnProperties(); }

    // Starts the playback onto the target frame.
    void Start(CFrameInterface* target);
    // Advances the captions, which the banner shows as they fall due (none without a banner); the
    // game calls it each update while this commercial is current.
    void Advance(float seconds, CMessageBanner* banner);

    uint32_t GetClipCount() const { return clipCount; }
    // The index of clip i in the demo-clip list.
    int32_t GetClip(uint32_t i) const { return clips[i]; }
    uint32_t GetLineCount() const { return lineCount; }
    CCommercialLine* GetLine(uint32_t i) const { return &lines[i]; }
    float GetElapsed() const { return elapsed; }

private:
    uint32_t clipCount = 0;
    uint32_t clipCapacity = 0;
    int32_t* clips = nullptr;
    uint32_t lineCount = 0;
    uint32_t lineCapacity = 0;
    CCommercialLine* lines = nullptr;
    float elapsed = 0.0f;
};

// The "Commercial" list.
CResourceFolderList<CCommercial>& GetCommercialList();
// The demo streams of "Resources/", in the order found.
CFileNameList& GetDemoClipList();
// Fills the demo-clip list; returns the clip count.
int FillDemoClipList();
// Fills the demo-clip list and the commercial list; returns the commercial count.
int FillCommercialList();
