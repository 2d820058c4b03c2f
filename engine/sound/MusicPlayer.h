// The application's music player: a streaming player that plays the tracks of the music track
// list one after another.
#pragma once

#include "engine/sound/MusicTrackList.h"
#include "engine/sound/StreamSoundPlayer.h"

class CFileSearchSpec;

class CMusicPlayer : public CStreamSoundPlayer {
public:
    // The name of the track to play next, or null.
    using NextTrackCallback = const char* (*)(CMusicPlayer* player);

    CMusicPlayer();
    // Fills the global track list from the search, in shuffled play order, when a spec is given.
    explicit CMusicPlayer(const CFileSearchSpec* spec);
    ~CMusicPlayer() override;

    // With a name: keeps that track when it is the one playing, else stops and starts it. Without
    // one: starts the next track of the play order unless a stream plays. Whether a stream plays.
    bool PlayTrack(const char* name);
    void SetNextTrackCallback(NextTrackCallback callback) { nextTrack = callback; }

private:
    NextTrackCallback nextTrack = nullptr;
};
