// Sound manager: the settings and the playing list shared by every output implementation.
#include "engine/sound/SoundManager.h"

#include "engine/sound/SoundVoice.h"

CSoundManager::CSoundManager() = default;

CSoundManager::~CSoundManager() = default;

bool CSoundManager::SetMixingChannels(uint32_t channels) {
    channelLimit = channels;
    return true;
}

bool CSoundManager::SetEffectsVolume(float factor) {
    effectsFactor = factor;
    return true;
}

bool CSoundManager::DestroyVoice(std::unique_ptr<CSoundVoice> voice) {
    if (voice == nullptr) {
        return false;
    }
    return voice->ReleaseBuffer();
}

void CSoundManager::StopAllVoices() {
    while (playingList != nullptr) {
        CSoundVoice* head = playingList;
        head->Stop();
        if (playingList == head) {
            UnlinkPlaying(head);  // a voice that cannot stop still leaves the list
        }
    }
}

void CSoundManager::LinkPlaying(CSoundVoice* voice) {
    voice->nextPlaying = playingList;
    playingList = voice;
}

void CSoundManager::UnlinkPlaying(CSoundVoice* voice) {
    for (CSoundVoice** link = &playingList; *link != nullptr; link = &(*link)->nextPlaying) {
        if (*link == voice) {
            *link = voice->nextPlaying;
            voice->nextPlaying = nullptr;
            return;
        }
    }
}

uint32_t CSoundManager::CountPlaying(int32_t group) {
    uint32_t count = 0;
    CSoundVoice* voice = playingList;
    while (voice != nullptr) {
        CSoundVoice* next = voice->nextPlaying;
        if (voice->group == group) {
            if (voice->IsPlaying()) {
                ++count;
            } else {
                // A silent voice leaves the list and the count starts again from the head.
                UnlinkPlaying(voice);
                count = 0;
                next = playingList;
            }
        }
        voice = next;
    }
    return count;
}
