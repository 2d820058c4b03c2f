// Music player. Until music streams exist no track is found and nothing plays.
#include "engine/sound/MusicPlayer.h"

CMusicTrackList& CMusicTrackList::Get() {
    static CMusicTrackList list;
    return list;
}

int CMusicTrackList::Find(const char*, int) const { return -1; }

CMusicPlayer::CMusicPlayer() = default;

CMusicPlayer::~CMusicPlayer() { StopAndWait(); }

bool CMusicPlayer::PlayTrack(const char*) { return IsPlaying(); }
