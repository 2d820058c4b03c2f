// The application's music player.
#include "engine/sound/MusicPlayer.h"

#include "engine/core/FileSearch.h"
#include "engine/core/String.h"

CMusicPlayer::CMusicPlayer() = default;

CMusicPlayer::CMusicPlayer(const CFileSearchSpec* spec) {
    if (spec != nullptr) {
        CMusicTrackList::Get().Fill(*spec, CFileNameList::kOrderShuffled, nullptr, 0);
    }
}

CMusicPlayer::~CMusicPlayer() = default;

// PlayTrack returns whether a stream plays. Without a name, the next-track callback may supply one
// before Next picks the track to play.
bool CMusicPlayer::PlayTrack(const char* name) {
    CMusicTrackList& tracks = CMusicTrackList::Get();
    if (name != nullptr) {
        const int index = tracks.Find(name, -1);
        // The index >= 0 test keeps an unknown name from matching a current index of -1.
        if (IsPlaying() && index >= 0 && index == tracks.GetCurrentIndex()) {
            return true;
        }
        // Any named request that does not match the playing track stops the stream, even when the
        // list lacks the name.
        StopAndWait();
    }
    if (IsPlaying()) {
        return true;
    }
    if (tracks.GetCount() == 0) {
        return false;
    }
    if (name == nullptr && nextTrack != nullptr) {
        name = nextTrack(this);
    }
    const char* track = tracks.Next(name);
    if (track == nullptr) {
        return false;
    }
    const CString path = tracks.MakePath(track);
    return Play(path.GetText(), 0, false);
}
