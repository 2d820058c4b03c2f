// The intensity music mixer and its data classes.
#include "engine/sound/MusicMixer.h"

#include "engine/object/ObjectProperties.h"
#include "engine/object/ScalarProperties.h"
#include "engine/sound/MusicTrackList.h"
#include "engine/sound/StreamSoundPlayer.h"

namespace {

MusicVolumeSource musicVolumeSource = nullptr;

}  // namespace

void SetMusicVolumeSource(MusicVolumeSource source) { musicVolumeSource = source; }

int32_t GetMusicVolume() { return musicVolumeSource != nullptr ? musicVolumeSource() : 0; }

CMusicTrackEnumProperty::CMusicTrackEnumProperty(const char* name, TField<int32_t> field, uint32_t flags,
                                                 const char* defaultName)
    : CListEnumProperty(name, field, &CMusicTrackList::Get(), flags, defaultName, nullptr, 0) {}

CAROMBLE_REGISTER_CLASS(CMusicMixerData, CObject, 1.0f)

void CMusicMixerData::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    d->AddProperty(new CFloatProperty("Num Seconds To Switch", FieldOf(&CMusicMixerData::switchTime), 0, 5.0f, nullptr,
                                      0.0f, 0.0f, 0.0f));
    d->AddProperty(new CMusicTrackEnumProperty("Full Mix Song", FieldOf(&CMusicMixerData::fullMixSong), 0, nullptr));
    d->AddProperty(new CMusicTrackEnumProperty("Med Mix Song", FieldOf(&CMusicMixerData::mediumMixSong), 0, nullptr));
    d->AddProperty(new CMusicTrackEnumProperty("Ambiant Song", FieldOf(&CMusicMixerData::ambientSong), 0, nullptr));
}

CMusicMixerData::CMusicMixerData() { ConstructOwnProperties(); }

CMusicMixerData::~CMusicMixerData() { DestructOwnProperties(); }

int32_t CMusicMixerData::GetSong(uint32_t intensity) const {
    switch (intensity) {
        case kMusicFullMix: return fullMixSong;
        case kMusicMediumMix: return mediumMixSong;
        case kMusicAmbient: return ambientSong;
        default: return 0;
    }
}

CAROMBLE_REGISTER_CLASS(CMusicMixer, CObject, 2.0f)

void CMusicMixer::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    d->AddProperty(new CEmbeddedObjectProperty("Mixer Data", FieldOf(&CMusicMixer::mixerData), 0));
    d->AddProperty(
        new CUIntProperty("Debug/Cur Song Index", FieldOf(&CMusicMixer::currentIntensity), 0, 2, nullptr, 0, 0));
    d->AddProperty(
        new CUIntProperty("Debug/Qued Song Index", FieldOf(&CMusicMixer::queuedIntensity), 0, 2, nullptr, 0, 0));
}

CMusicMixer::CMusicMixer() : player(std::make_unique<CStreamSoundPlayer>()) { ConstructOwnProperties(); }

CMusicMixer::~CMusicMixer() { DestructOwnProperties(); }

bool CMusicMixer::SetSong(uint32_t, int32_t) { return false; }

void CMusicMixer::SetMixerData(const CMusicMixerData& data) { mixerData.switchTime = data.switchTime; }

void CMusicMixer::SetIntensity(uint32_t intensity) { queuedIntensity = intensity; }

void CMusicMixer::Update(float) {}

const char* CMusicMixer::TrackPath(int32_t track) { return CMusicTrackList::Get().GetPathAt(track); }

void CMusicMixer::PlayDirectly(int32_t, uint32_t) {}

CAROMBLE_REGISTER_CLASS(CSegmentedSong, CObject, 1.0f)

void CSegmentedSong::BuildPropertyList() {}

CSegmentedSong::CSegmentedSong() { ConstructOwnProperties(); }

CSegmentedSong::~CSegmentedSong() { DestructOwnProperties(); }
