// The streaming sound player: one looping buffer refilled from a decoder.
#pragma once

#include <cstdint>

class CStreamSoundPlayer {
public:
    CStreamSoundPlayer() = default;
    CStreamSoundPlayer(const CStreamSoundPlayer&) = delete;
    CStreamSoundPlayer& operator=(const CStreamSoundPlayer&) = delete;
    virtual ~CStreamSoundPlayer() = default;

    void Service() {}
    void StopAndWait() { playing = false; }
    void SetVolume(int32_t hundredthsOfDecibel) { volume = hundredthsOfDecibel; }
    int32_t GetVolume() const { return volume; }
    bool IsPlaying() const { return playing; }

protected:
    int32_t volume = 0;
    bool playing = false;
};
