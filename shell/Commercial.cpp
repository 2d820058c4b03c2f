// Commercials and their list.
#include "shell/Commercial.h"

#include "engine/core/FileNameList.h"
#include "engine/core/FileSearch.h"
#include "engine/object/ArrayProperties.h"
#include "engine/object/ClassRegistration.h"
#include "engine/object/NamedValueProperties.h"
#include "engine/object/StringProperties.h"
#include "engine/ui/MessageBanner.h"
#include "game/DemoRecorder.h"

CAROMBLE_REGISTER_CLASS(CCommercialLine, CObject, 1.0f)
CAROMBLE_REGISTER_CLASS(CCommercial, CObject, 1.0f)

void CCommercialLine::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    // The property defaults match the header's member initializers: a 2 s delay, centred placement
    // and a 4 s duration.
    d->AddProperty(std::make_unique<CStringPropertyLocalized>("Text", FieldOf(&CCommercialLine::text), 0, "", nullptr));
    d->AddProperty(std::make_unique<CFloatPropertyWithUnits>("Delay Before Text Appears", "Seconds",
                                                             FieldOf(&CCommercialLine::delay), 0, 2.0f, nullptr, 0.0f,
                                                             100000.0f, 1.0f));
    // The kCentred default is named "Center". Advance passes it to the banner as an int, where it
    // arrives as -1.
    auto y = std::make_unique<CUIntPropertyWithUnits>("Y Position", "Pixels from top",
                                                      FieldOf(&CCommercialLine::yPosition), 0, kCentred, nullptr, 0, 0);
    y->AddValueName(kCentred, "Center");
    d->AddProperty(std::move(y));
    d->AddProperty(std::make_unique<CFloatPropertyWithUnits>("Duration", "Seconds", FieldOf(&CCommercialLine::duration),
                                                             0, 4.0f, nullptr, 0.0f, 100000.0f, 1.0f));
}

void CCommercial::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    // Clips are stored as indices into the demo-clip list, so that list must be filled before
    // commercials are read.
    d->AddProperty(std::make_unique<CValueArrayProperty>(
        "Demo Clips/Demo Clips",
        CArrayFields{FieldOf(&CCommercial::clipCount), FieldOf(&CCommercial::clipCapacity),
                     FieldOf(&CCommercial::clips)},
        true,
        std::make_unique<CListEnumProperty>("Demo Clip", StorageField<int32_t>(), &GetDemoClipList(), 0, nullptr,
                                            nullptr, 0),
        0, nullptr));
    d->AddProperty(std::make_unique<CObjectArrayProperty>(
        "Lines/Lines",
        CArrayFields{FieldOf(&CCommercial::lineCount), FieldOf(&CCommercial::lineCapacity),
                     FieldOf(&CCommercial::lines)},
        CCommercialLine::GetStaticClassDescriptor(), 0, nullptr));
}

CAROMBLE_RESOURCE_LIST(GetCommercialList, CCommercial, "Commercial", nullptr)

CFileNameList& GetDemoClipList() {
    // The list is created on first call and shared by every caller.
    static CFileNameList clips;
    return clips;
}

int FillDemoClipList() {
    CFileSearchSpec spec;
    spec.SetFolderAndExtension("Resources/", "Demo");
    return GetDemoClipList().Fill(spec, CFileNameList::kOrderAsFound, nullptr, 0);
}

int FillCommercialList() {
    (void)FillDemoClipList();
    return GetCommercialList().Init("Commercial", "Resources", 0);
}

void CCommercial::Start(CFrameInterface* target) {
    elapsed = 0.0f;
    // Without clips, only elapsed is reset and nothing plays.
    if (clipCount == 0) {
        return;
    }
    CDemoRecorder& recorder = GetDemoRecorder();
    const CFileNameList& list = GetDemoClipList();
    // A clip that left the list since the commercial was read is skipped.
    bool started = false;
    for (uint32_t i = 0; i < clipCount; ++i) {
        // An index that no longer resolves yields null. If no clip resolves, nothing plays.
        const char* path = list.GetPathAt(clips[i]);
        if (path == nullptr) {
            continue;
        }
        // The first clip found starts playback onto the target, and each later clip is appended
        // after it.
        if (started) {
            recorder.AppendFile(path, 0);
        } else {
            recorder.PlayFile(target, path, 0);
            started = true;
        }
    }
}

void CCommercial::Advance(float seconds, CMessageBanner* banner) {
    const float old = elapsed;
    elapsed += seconds;
    float sum = 0.0f;
    // The delays add up, so delays of 2 and 3 make lines fall due at 2 s and 5 s. A line shows
    // when its due time lies in [old, elapsed), which shows each line once as time moves forward.
    // Without a banner, elapsed still advances and those lines are never shown.
    for (uint32_t i = 0; i < lineCount && banner != nullptr; ++i) {
        sum += lines[i].delay;
        if (old <= sum && sum < elapsed) {
            banner->Show(lines[i].text.second.GetText(), lines[i].duration, static_cast<int>(lines[i].yPosition));
        }
    }
}
