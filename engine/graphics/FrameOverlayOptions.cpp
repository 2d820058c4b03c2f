// Frame overlay options: text overlays drawn with the bitmap fonts.
#include "engine/graphics/FrameOverlayOptions.h"

#include "engine/core/ValueNameList.h"
#include "engine/graphics/Font.h"
#include "engine/object/ArrayProperties.h"
#include "engine/object/NamedValueProperties.h"
#include "engine/object/StringProperties.h"

CAROMBLE_REGISTER_CLASS(CFrameOverlayTextOverlay, CObject, 0.0f)
CAROMBLE_REGISTER_CLASS(CFrameOverlayOptions, CObject, 0.0f)

namespace {

// Set by CFrameOverlayOptions::BuildPropertyList; AddOverlay needs that to have run first.
CObjectArrayProperty* g_overlayArray = nullptr;

}  // namespace

CNamedValueList& GetJustificationNames() {
    // The name list is built once, on the first call.
    static CNamedValueList names = [] {
        CNamedValueList list;
        list.Add("Justify Left", kJustifyLeft);
        list.Add("Justify Center", kJustifyCenter);
        list.Add("Justify Right", kJustifyRight);
        return list;
    }();
    return names;
}

void CFrameOverlayTextOverlay::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    // Each property is bound to its field through FieldOf, so the descriptor reads and writes the
    // overlay's members directly.
    d->AddProperty(std::make_unique<CListEnumProperty>("Text Font", FieldOf(&CFrameOverlayTextOverlay::fontIndex),
                                                       &GetFontList(), 0, nullptr, nullptr, 0));
    d->AddProperty(std::make_unique<CIntPointProperty>(
        "Text HotSpot Coordinates", FieldOf(&CFrameOverlayTextOverlay::hotSpot), 0, nullptr, nullptr));
    d->AddProperty(std::make_unique<CUIntProperty>(
        "Text Wrapping Width", FieldOf(&CFrameOverlayTextOverlay::wrappingWidth), 0, 128, nullptr, 0, 0));
    d->AddProperty(std::make_unique<CUIntProperty>("Pixels Between Lines", FieldOf(&CFrameOverlayTextOverlay::lineGap),
                                                   0, 2, nullptr, 0, 0));
    d->AddProperty(std::make_unique<CListEnumProperty>("Justification",
                                                       FieldOf(&CFrameOverlayTextOverlay::justification),
                                                       &GetJustificationNames(), 0, "Justify Left", nullptr, 0));
    d->AddProperty(std::make_unique<CStringPropertyLocalized>("Text String", FieldOf(&CFrameOverlayTextOverlay::text),
                                                              0, "* Some cool message to put in the slideshow!",
                                                              nullptr));
}

void CFrameOverlayOptions::BuildPropertyList() {
    g_overlayArray = GetStaticClassDescriptor()->AddProperty(std::make_unique<CObjectArrayProperty>(
        "Text Overlays",
        CArrayFields{FieldOf(&CFrameOverlayOptions::overlayCount), FieldOf(&CFrameOverlayOptions::overlayCapacity),
                     FieldOf(&CFrameOverlayOptions::overlays)},
        CFrameOverlayTextOverlay::GetStaticClassDescriptor(), 0, nullptr));
}

// Nothing is drawn when the font index has no entry or the frame is null. The text pair's second
// string is shown when it is not empty, otherwise the first, with substitutions applied when
// given.
void CFrameOverlayTextOverlay::Draw(CFrameInterface* frame, const CStringPairArray* substitutions) const {
    auto* font = static_cast<CFont*>(GetFontList().GetByIndex(fontIndex));
    if (font == nullptr || frame == nullptr) {
        return;
    }
    const CString& shown = text.second.IsNotEmpty() ? text.second : text.first;
    const CString substituted = substitutions != nullptr ? substitutions->SubstituteAll(shown) : shown;
    (void)font->DrawStringInBox(frame, hotSpot.x, hotSpot.y, substituted, static_cast<int>(wrappingWidth),
                                static_cast<int>(lineGap), JustifyFromStored(justification));
}

void CFrameOverlayOptions::Draw(CFrameInterface* frame, const CStringPairArray* substitutions) {
    // Overlays are drawn in array order onto the same frame, so later ones draw after earlier
    // ones.
    for (uint32_t i = 0; i < overlayCount; ++i) {
        overlays[i].Draw(frame, substitutions);
    }
}

CFrameOverlayTextOverlay* CFrameOverlayOptions::AddOverlay() {
    // Resizing goes through the array property, which maintains the count and capacity fields. The
    // result is the new last element, or null when the resize fails.
    if (!g_overlayArray->Resize(this, overlayCount + 1)) {
        return nullptr;
    }
    return &overlays[overlayCount - 1];
}

CAROMBLE_RESOURCE_LIST(GetFrameOverlayOptionsList, CFrameOverlayOptions, "FOO", nullptr)

int FillFrameOverlayOptionsList() {
    CFrameOverlayOptionsList& list = GetFrameOverlayOptionsList();
    // Init gives the number of entries; each entry is loaded and load failures are ignored.
    const int count = list.Init("Frame Overlay Options", "Resources", 0);
    for (int i = 0; i < count; ++i) {
        (void)list.LoadEntry(i);
    }
    return count;
}
