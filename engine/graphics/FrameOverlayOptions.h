// Frame overlay options: the texts drawn over a full-screen picture, such as a splash's captions,
// each with a font, a hot spot, a wrapping width, a line gap and a justification; the "Frame
// Overlay Options" list of ".FOO" files.
#pragma once

#include <cstdint>

#include "engine/core/GrowArray.h"
#include "engine/object/Object.h"
#include "engine/object/ResourceList.h"
#include "engine/object/ScalarProperties.h"

class CFrameInterface;
class CNamedValueList;
class CStringPairArray;

class CFrameOverlayTextOverlay : public CObject {
    CAROMBLE_OBJECT_CLASS(CFrameOverlayTextOverlay)

public:
    CFrameOverlayTextOverlay() { ConstructOwnProperties(); }
    ~CFrameOverlayTextOverlay() override { DestructOwnProperties(); }

    // Draws the text, substituted when substitutions are given, word-wrapped from the hot spot.
    void Draw(CFrameInterface* frame, const CStringPairArray* substitutions) const;

    int32_t fontIndex = -1;
    CIntPair hotSpot{0, 0};
    uint32_t wrappingWidth = 128;
    uint32_t lineGap = 2;
    int32_t justification = 0;
    CStringPair text;  // as stored, then its translation
};

class CFrameOverlayOptions : public CObject {
    CAROMBLE_OBJECT_CLASS(CFrameOverlayOptions)

public:
    CFrameOverlayOptions() { ConstructOwnProperties(); }
    ~CFrameOverlayOptions() override { DestructOwnProperties(); }

    // Draws every text overlay onto the frame in order, each text passed through the substitutions
    // when they are given.
    void Draw(CFrameInterface* frame, const CStringPairArray* substitutions);

    // Appends a default overlay and returns it.
    CFrameOverlayTextOverlay* AddOverlay();
    uint32_t GetOverlayCount() const { return overlayCount; }
    CFrameOverlayTextOverlay* GetOverlay(uint32_t i) const { return i < overlayCount ? &overlays[i] : nullptr; }

private:
    uint32_t overlayCount = 0;
    uint32_t overlayCapacity = 0;
    CFrameOverlayTextOverlay* overlays = nullptr;
};

// The justification names of overlays: "Justify Left", "Justify Center", "Justify Right".
CNamedValueList& GetJustificationNames();

using CFrameOverlayOptionsList = CResourceFolderList<CFrameOverlayOptions>;
// The "Frame Overlay Options" list: option files "<folder>/<name>.FOO".
CFrameOverlayOptionsList& GetFrameOverlayOptionsList();
// Registers and fills the list from "Resources" and loads every entry; returns the entry count.
int FillFrameOverlayOptionsList();
