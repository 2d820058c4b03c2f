// Music tracks and the application's music player.
#pragma once

#include "engine/sound/StreamSoundPlayer.h"

class CMusicTrackList {
public:
    static CMusicTrackList& Get();
    // Index of a music file by name, trying the other of ".ogg"/".wav" and the aliases; -1 when none.
    int Find(const char* name, int hint) const;
};

class CMusicPlayer : public CStreamSoundPlayer {
public:
    CMusicPlayer();
    ~CMusicPlayer() override;

    // Starts the named track (or the next one when null); whether a stream now plays.
    bool PlayTrack(const char* name);
};
