// The intensity music mixer and its data classes.
#include "engine/sound/MusicMixer.h"

#include "engine/core/String.h"
#include "engine/object/ArrayProperties.h"
#include "engine/object/ObjectProperties.h"
#include "engine/object/ScalarProperties.h"
#include "engine/sound/MusicTrackList.h"
#include "engine/sound/SoundList.h"
#include "engine/sound/StreamSoundPlayer.h"

namespace {

// Stays null until SetMusicVolumeSource is called, so GetMusicVolume returns 0 until then.
MusicVolumeSource musicVolumeSource = nullptr;

}  // namespace

void SetMusicVolumeSource(MusicVolumeSource source) { musicVolumeSource = source; }

int32_t GetMusicVolume() { return musicVolumeSource != nullptr ? musicVolumeSource() : 0; }

// The list behind this enumeration is the global music track list, so the stored integer is an
// index into it.
CMusicTrackEnumProperty::CMusicTrackEnumProperty(const char* name, TField<int32_t> field, uint32_t flags,
                                                 const char* defaultName)
    : CListEnumProperty(name, field, &CMusicTrackList::Get(), flags, defaultName, nullptr, 0) {}

CAROMBLE_REGISTER_CLASS(CMusicMixerData, CObject, 1.0f)

void CMusicMixerData::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    // The switch time is the cross-fade length: Update divides the time already faded by it to get
    // the old stream's mix level.
    d->AddProperty(std::make_unique<CFloatProperty>("Num Seconds To Switch", FieldOf(&CMusicMixerData::switchTime), 0,
                                                    5.0f, nullptr, 0.0f, 0.0f, 0.0f));
    d->AddProperty(
        std::make_unique<CMusicTrackEnumProperty>("Full Mix Song", FieldOf(&CMusicMixerData::fullMixSong), 0, nullptr));
    d->AddProperty(std::make_unique<CMusicTrackEnumProperty>("Med Mix Song", FieldOf(&CMusicMixerData::mediumMixSong),
                                                             0, nullptr));
    d->AddProperty(
        std::make_unique<CMusicTrackEnumProperty>("Ambiant Song", FieldOf(&CMusicMixerData::ambientSong), 0, nullptr));
}

CMusicMixerData::CMusicMixerData() { ConstructOwnProperties(); }

CMusicMixerData::~CMusicMixerData() { DestructOwnProperties(); }

int32_t CMusicMixerData::GetSong(MusicIntensity intensity) const {
    switch (intensity) {
        case MusicIntensity::FullMix: return fullMixSong;
        case MusicIntensity::MediumMix: return mediumMixSong;
        case MusicIntensity::Ambient: return ambientSong;
        default: return 0;
    }
}

CAROMBLE_REGISTER_CLASS(CMusicMixer, CObject, 2.0f)

void CMusicMixer::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    d->AddProperty(std::make_unique<CEmbeddedObjectProperty>("Mixer Data", FieldOf(&CMusicMixer::mixerData), 0));
    // The range 0 to 2 matches the numbers of FullMix, MediumMix and Ambient.
    d->AddProperty(std::make_unique<CUIntProperty>("Debug/Cur Song Index", FieldOf(&CMusicMixer::currentIntensity), 0,
                                                   2, nullptr, 0, 0));
    d->AddProperty(std::make_unique<CUIntProperty>("Debug/Qued Song Index", FieldOf(&CMusicMixer::queuedIntensity), 0,
                                                   2, nullptr, 0, 0));
}

// Each mixer owns its own streaming player, created here and kept for the mixer's life.
CMusicMixer::CMusicMixer() : player(std::make_unique<CStreamSoundPlayer>()) { ConstructOwnProperties(); }

CMusicMixer::~CMusicMixer() { DestructOwnProperties(); }

// Returns false without marking a change when the intensity is unknown or the track is the same. A
// true result sets changed, and SetIntensity then starts the next song from its beginning instead
// of carrying on at the old place.
bool CMusicMixer::SetSong(MusicIntensity intensity, int32_t track) {
    int32_t* song = nullptr;
    switch (intensity) {
        case MusicIntensity::FullMix: song = &mixerData.fullMixSong; break;
        case MusicIntensity::MediumMix: song = &mixerData.mediumMixSong; break;
        case MusicIntensity::Ambient: song = &mixerData.ambientSong; break;
        default: return false;
    }
    if (*song == track) {
        return false;
    }
    *song = track;
    changed = true;
    return true;
}

// The songs go through SetSong so that changed is set only when a track differs. For example, data
// with the same three tracks leaves the current stream alone. The switch time is copied as is,
// since it does not change what plays.
void CMusicMixer::SetMixerData(const CMusicMixerData& data) {
    SetSong(MusicIntensity::FullMix, data.fullMixSong);
    SetSong(MusicIntensity::MediumMix, data.mediumMixSong);
    SetSong(MusicIntensity::Ambient, data.ambientSong);
    mixerData.switchTime = data.switchTime;
}

const char* CMusicMixer::TrackPath(int32_t track) {
    const char* path = CMusicTrackList::Get().GetPathAt(track);
    return path != nullptr ? path : "";
}

void CMusicMixer::PlayDirectly(int32_t song, MusicIntensity intensity) {
    const CString path = TrackPath(song);
    (void)player->Play(path.GetText(), 0, true);
    // The song now plays from its start: later switches between its versions keep their place.
    changed = false;
    // Setting elapsed to the switch time ends any cross-fade, so the next SetIntensity acts at
    // once instead of only queueing.
    elapsed = mixerData.switchTime;
    currentIntensity = queuedIntensity = static_cast<uint32_t>(intensity);
}

// With no tracks there is nothing to play, and the call does nothing. During a cross-fade the
// request is only stored in queuedIntensity, and Update applies it once the fade ends.
void CMusicMixer::SetIntensity(MusicIntensity intensity) {
    if (CMusicTrackList::Get().GetCount() == 0) {
        return;
    }
    if (elapsed < mixerData.switchTime) {
        queuedIntensity = static_cast<uint32_t>(intensity);
        return;
    }
    const int32_t song = mixerData.GetSong(intensity);
    // The volume is set before any branch, so even a call that only records the intensity picks up
    // the current music volume.
    player->SetVolume(GetMusicVolume());
    if (player->IsPaused()) {
        currentIntensity = queuedIntensity = static_cast<uint32_t>(intensity);
        return;
    }
    if (!player->IsPlaying()) {
        PlayDirectly(song, intensity);
        return;
    }
    // Example: full and medium mix both use track 3 and nothing has changed. Moving between them
    // only records the intensity and leaves the stream playing.
    if (mixerData.GetSong(GetCurrentIntensity()) == song && !changed) {
        currentIntensity = queuedIntensity = static_cast<uint32_t>(intensity);
        return;
    }
    // The same song's other version goes on from the old one's place; a new song from its start.
    const CString path = TrackPath(song);
    if (player->Queue(path.GetText(), 1.0f, changed)) {
        changed = false;
        // Resetting elapsed to 0 starts the cross-fade that Update then times.
        elapsed = 0.0f;
        currentIntensity = queuedIntensity = static_cast<uint32_t>(intensity);
        return;
    }
    // When the player refuses to queue, it falls back to a hard cut: the stream is stopped and the
    // new song starts at full level.
    player->StopAndWait();
    PlayDirectly(song, intensity);
}

void CMusicMixer::Update(float seconds) {
    if (CMusicTrackList::Get().GetCount() == 0) {
        return;
    }
    // Without the timer nothing else refills the mixer's stream.
    if (!player->IsThreaded()) {
        player->Service();
    }
    // The mix level uses the time before this update. With a switch time of 5 and an old elapsed
    // of 2, the level is 1 - 2/5 = 0.6. The first update after a queue therefore uses 1.0.
    const float old = elapsed;
    elapsed = old + seconds;
    if (old < mixerData.switchTime) {
        player->SetMixLevel(1.0f - old / mixerData.switchTime);
        if (elapsed >= mixerData.switchTime) {
            // On the update that crosses the switch time, the queued stream becomes the player's
            // main stream.
            player->PromoteQueued();
        }
    } else if (queuedIntensity != currentIntensity) {
        SetIntensity(GetQueuedIntensity());
    }
    // When the stream has stopped, elapsed is set to the switch time so that SetIntensity does not
    // just queue the request. The song of the current intensity then starts again.
    if (!player->IsPlaying()) {
        elapsed = mixerData.switchTime;
        SetIntensity(GetCurrentIntensity());
    }
    const int32_t volume = GetMusicVolume();
    // SetVolume is called only when the source's volume differs from the player's, so a steady
    // volume costs no call each update.
    if (volume != player->GetVolume()) {
        player->SetVolume(volume);
    }
}

CAROMBLE_REGISTER_CLASS(CSegmentedSong, CObject, 1.0f)

void CSegmentedSong::BuildPropertyList() {
    CClassDescriptor* d = GetStaticClassDescriptor();
    // Builds an array property whose elements are int32 indexes into the global sound list, named
    // by the list's entries.
    auto segments = [](const char* name, TField<uint32_t> count, TField<uint32_t> capacity, TField<int32_t*> data) {
        return std::make_unique<CValueArrayProperty>(
            name, CArrayFields{count, capacity, data}, false,
            std::make_unique<CListEnumProperty>("Segment", StorageField<int32_t>(), &GetSoundList(), 0, nullptr,
                                                nullptr, 0),
            0, nullptr);
    };
    d->AddProperty(segments("Intro", FieldOf(&CSegmentedSong::introCount), FieldOf(&CSegmentedSong::introCapacity),
                            FieldOf(&CSegmentedSong::intro)));
    d->AddProperty(segments("Transition", FieldOf(&CSegmentedSong::transitionCount),
                            FieldOf(&CSegmentedSong::transitionCapacity), FieldOf(&CSegmentedSong::transition)));
}

CSegmentedSong::CSegmentedSong() { ConstructOwnProperties(); }

CSegmentedSong::~CSegmentedSong() { DestructOwnProperties(); }
