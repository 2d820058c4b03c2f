// The intensity music mixer: three versions of a song (full mix, medium mix, ambient) cross-faded
// as the game asks for an intensity, through a streaming player of the mixer's own. Which tracks
// form the song is data (CMusicMixerData, embedded in background themes).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/object/ClassRegistration.h"
#include "engine/object/NamedValueProperties.h"
#include "engine/object/Object.h"
#include "engine/sound/MusicIntensity.h"

class CStreamSoundPlayer;

// The application's music volume (hundredths of a decibel), which the mixer follows. The
// application sets the source at start; without one the mixer plays at full level.
using MusicVolumeSource = int32_t (*)();
void SetMusicVolumeSource(MusicVolumeSource source);
int32_t GetMusicVolume();

// An enumeration over the music track list: the text form is the track's name.
class CMusicTrackEnumProperty : public CListEnumProperty {
public:
    CMusicTrackEnumProperty(const char* name, TField<int32_t> field, uint32_t flags, const char* defaultName);
    CPropertyDescriptor* Clone() const override { return new CMusicTrackEnumProperty(*this); }

protected:
    CMusicTrackEnumProperty(const CMusicTrackEnumProperty&) = default;
};

class CMusicMixerData : public CObject {
    CAROMBLE_OBJECT_CLASS(CMusicMixerData)
public:
    CMusicMixerData();
    ~CMusicMixerData() override;

    // The track of an intensity; track 0 for any other value.
    int32_t GetSong(MusicIntensity intensity) const;

    float switchTime = 5.0f;  // seconds, "Num Seconds To Switch"
    int32_t fullMixSong = 0;  // track indexes of the music track list
    int32_t mediumMixSong = 0;
    int32_t ambientSong = 0;
};

class CMusicMixer : public CObject {
    CAROMBLE_OBJECT_CLASS(CMusicMixer)
public:
    CMusicMixer();
    ~CMusicMixer() override;

    // Sets the song of an intensity; true (and changed) when it differs.
    bool SetSong(MusicIntensity intensity, int32_t track);
    // Takes the three songs and the switch time.
    void SetMixerData(const CMusicMixerData& data);
    // Asks for the song of an intensity; recorded only while a cross-fade runs.
    void SetIntensity(MusicIntensity intensity);
    // Once per game update with the elapsed seconds: drives the cross-fade and restarts an ended song.
    void Update(float seconds);

    const CMusicMixerData& GetMixerData() const { return mixerData; }
    MusicIntensity GetCurrentIntensity() const { return static_cast<MusicIntensity>(currentIntensity); }
    MusicIntensity GetQueuedIntensity() const { return static_cast<MusicIntensity>(queuedIntensity); }
    float GetElapsed() const { return elapsed; }
    bool IsCrossFading() const { return elapsed < mixerData.switchTime; }
    CStreamSoundPlayer& GetPlayer() const { return *player; }

private:
    // The folder path of a track of the music track list.
    static const char* TrackPath(int32_t track);
    void PlayDirectly(int32_t song, MusicIntensity intensity);

    float elapsed = 0.0f;
    CMusicMixerData mixerData;
    // Numbers of MusicIntensity, kept as numbers for the debug properties.
    uint32_t currentIntensity = static_cast<uint32_t>(MusicIntensity::Ambient);
    uint32_t queuedIntensity = static_cast<uint32_t>(MusicIntensity::Ambient);
    bool changed = false;
    std::unique_ptr<CStreamSoundPlayer> player;
};

// Lists of sound segments ("Intro", "Transition"); created from object files, played by nothing.
class CSegmentedSong : public CObject {
    CAROMBLE_OBJECT_CLASS(CSegmentedSong)
public:
    CSegmentedSong();
    ~CSegmentedSong() override;

    // Indexes into the sound list.
    uint32_t introCount = 0;
    uint32_t introCapacity = 0;
    int32_t* intro = nullptr;
    uint32_t transitionCount = 0;
    uint32_t transitionCapacity = 0;
    int32_t* transition = nullptr;
};
