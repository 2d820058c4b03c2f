// The streaming sound player: one looping 100000-byte output buffer kept refilled ahead of the play
// cursor from a decoder, with a second stream of the same format that can be blended in and then
// take over. Refills run on a periodic timer's thread of their own, at most every 50 ms and only when
// one is owed, or only in Service when "Use Threaded Stream" is 0.
#pragma once

#include <cstdint>
#include <memory>

class CStreamSoundPlayer {
public:
    static constexpr uint32_t kBufferBytes = 100000;
    // A refill waits until this much of the buffer has been played.
    static constexpr uint32_t kMinRefillBytes = 40000;
    static constexpr uint32_t kTimerPeriodMs = 50;

    // Reads "Use Threaded Stream"; without a sound output the player does nothing.
    CStreamSoundPlayer();
    CStreamSoundPlayer(const CStreamSoundPlayer&) = delete;
    CStreamSoundPlayer& operator=(const CStreamSoundPlayer&) = delete;
    // Stops the stream and releases everything.
    virtual ~CStreamSoundPlayer();

    // Stops what plays, opens the file and starts it from the byte offset (0 in this game).
    bool Play(const char* name, uint32_t startOffset, bool loop);
    // Opens a second stream of the current format to blend in at the mix level; independent: it
    // plays from its own start, else from the current stream's place.
    bool Queue(const char* name, float level, bool independent);
    // The current stream's weight where the queued one is blended in (1 keeps the queued silent).
    bool SetMixLevel(float level);
    // The queued stream replaces the current one.
    bool PromoteQueued();
    // Refills when not threaded, and completes a requested stop.
    void Service();
    // Stops the stream and returns once it has stopped, or at once while paused.
    void StopAndWait();
    // At -3000 and below the buffer stops and the stream keeps its place; above, it plays on.
    void SetVolume(int32_t volume);
    int32_t GetVolume() const;
    bool IsPaused() const;
    bool IsPlaying() const;
    bool IsThreaded() const { return threaded; }
    // Whether the player has a stream state (a sound output existed at construction).
    bool HasState() const { return state != nullptr; }

    // The stream state the refill works on; defined with the player.
    struct State;

private:
    void StopStreams();

    std::unique_ptr<State> state;
    bool threaded = true;
};
