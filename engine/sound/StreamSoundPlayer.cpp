// The streaming sound player.
#include "engine/sound/StreamSoundPlayer.h"

struct CStreamSoundPlayer::State {
    int32_t volume = 0;
    bool paused = false;
    bool playing = false;
};

CStreamSoundPlayer::CStreamSoundPlayer() = default;

CStreamSoundPlayer::~CStreamSoundPlayer() = default;

bool CStreamSoundPlayer::Play(const char*, uint32_t, bool) { return false; }

bool CStreamSoundPlayer::Queue(const char*, float, bool) { return false; }

bool CStreamSoundPlayer::SetMixLevel(float) { return state != nullptr; }

bool CStreamSoundPlayer::PromoteQueued() { return state != nullptr; }

void CStreamSoundPlayer::Service() {}

void CStreamSoundPlayer::StopAndWait() {}

void CStreamSoundPlayer::SetVolume(int32_t volume) {
    if (state != nullptr) {
        state->volume = volume;
    }
}

int32_t CStreamSoundPlayer::GetVolume() const { return state != nullptr ? state->volume : 0; }

bool CStreamSoundPlayer::IsPaused() const { return state != nullptr && state->paused; }

bool CStreamSoundPlayer::IsPlaying() const { return state != nullptr && state->playing; }
