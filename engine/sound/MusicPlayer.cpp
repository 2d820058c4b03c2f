// The application's music player.
#include "engine/sound/MusicPlayer.h"

#include "engine/core/FileSearch.h"

CMusicPlayer::CMusicPlayer() = default;

CMusicPlayer::CMusicPlayer(const CFileSearchSpec* spec) {
    if (spec != nullptr) {
        CMusicTrackList::Get().Fill(*spec, CFileNameList::kOrderShuffled, nullptr, 0);
    }
}

CMusicPlayer::~CMusicPlayer() = default;

bool CMusicPlayer::PlayTrack(const char*) { return IsPlaying(); }
