// The streaming sound player. The refill runs on the timer's thread or in Service; one lock covers
// a refill's whole run and every swap or deletion of a stream, so a refill never sees a stream go.
// Whether a refill is owed is told from the flags and the cursors alone, without that lock.
#include "engine/sound/StreamSoundPlayer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/core/LogSection.h"
#include "engine/core/Settings.h"
#include "engine/sound/DirectSoundManager.h"
#include "engine/sound/SoundReader.h"
#include "platform/MessageBox.h"
#include "platform/SoundClock.h"

// Holds one stream's buffer, cursors, readers and end-of-data bookkeeping. Scratch is as large as
// the whole buffer, and one refill's free span is always smaller, so it always fits.
struct CStreamSoundPlayer::State {
    explicit State(platform::SoundMixer* output) : mixer(output), scratch(kBufferBytes) {}

    platform::SoundMixer* mixer;
    int32_t volume = 0;
    std::atomic<bool> paused = false;
    std::atomic<bool> playing = false;
    std::atomic<bool> stopRequested = false;
    std::atomic<float> mixLevel = 1.0f;
    platform::PeriodicTimer timer;
    std::mutex lock;
    std::unique_ptr<CSoundReader> current;
    std::unique_ptr<CSoundReader> queued;
    bool queuedIndependent = false;
    bool queuedPositioned = false;
    // remainingBytes is what is still to be decoded. It starts below totalBytes when Play begins
    // at an offset, and returns to totalBytes on each loop.
    uint32_t totalBytes = 0;
    uint32_t remainingBytes = 0;
    WaveFormat format;
    // Also read, without the lock, by the owed test.
    std::atomic<platform::SoundMixer::BufferId> buffer = 0;
    std::atomic<uint32_t> writePosition = 0;
    uint32_t lastPlayPosition = 0;
    // endCountdown is how many bytes the play cursor must still pass to reach the last real
    // sample. It only counts down while positive.
    int32_t endCountdown = 0;
    std::atomic<bool> ended = false;
    bool loop = false;
    std::vector<uint8_t> scratch;  // the two regions of one refill, one after the other

    // Unsigned 8-bit PCM rests at 0x80, and signed 16-bit PCM rests at 0.
    uint8_t Silence() const { return format.bitsPerSample == 8 ? 0x80 : 0; }
};

namespace {

using State = CStreamSoundPlayer::State;

// The bytes played since the write position: what a refill may write.
uint32_t FreeBytes(uint32_t play, uint32_t writePosition) {
    // Unsigned wrap gives the ring distance. Play 30000 with write 80000 gives 30000 - 80000 +
    // 100000 = 50000; equal positions give 0.
    return play - writePosition + (writePosition > play ? CStreamSoundPlayer::kBufferBytes : 0);
}

// Rewinds the buffer and clears the write position and the end flag, so the next Play starts from
// a clean ring. The readers stay until StopStreams.
void StopBuffer(State& state) {
    state.mixer->Stop(state.buffer);
    state.mixer->SetPosition(state.buffer, 0);
    state.playing = false;
    state.writePosition = 0;
    state.ended = false;
}

// Steps 4 to 13 of a refill once the cursors are known; the caller holds the lock.
void RefillLocked(State& state) {
    // A paused stream has its buffer stopped and must keep its contents, but a pending stop still
    // gets through.
    if (!state.playing || (state.paused && !state.stopRequested) || state.buffer == 0) {
        return;
    }
    uint32_t play = 0;
    uint32_t write = 0;
    if (!state.mixer->GetCursors(state.buffer, &play, &write)) {
        return;
    }
    if (state.endCountdown > 0) {
        // The ring distance covered since the last refill: from 90000 to 10000 it is (10000 +
        // 100000 - 90000) % 100000 = 20000.
        const uint32_t moved =
            (play + CStreamSoundPlayer::kBufferBytes - state.lastPlayPosition) % CStreamSoundPlayer::kBufferBytes;
        state.endCountdown -= static_cast<int32_t>(moved);
    }
    state.lastPlayPosition = play;
    // After the data ends, a looping stream rewinds its readers here. A one-shot stream asks to
    // stop only once the cursor has passed the last real sample, so its tail is heard.
    if (state.ended && !state.stopRequested) {
        if (state.loop) {
            // Back to the first sample, not to the file's header.
            state.ended = false;
            state.lastPlayPosition = 0;
            state.remainingBytes = state.totalBytes;
            state.current->Rewind();
            if (state.queued != nullptr && !state.queuedIndependent) {
                state.queued->Rewind();
            }
        } else if (state.endCountdown <= 0) {
            state.stopRequested = true;
        }
    }
    // The stop happens inside the refill and under the lock, so the buffer never stops between a
    // decode and its write.
    if (state.stopRequested) {
        StopBuffer(state);
        return;
    }
    // While the device's write cursor is at or behind the play cursor, nothing is written, and a
    // later tick tries again.
    if (play >= write) {
        return;
    }
    const uint32_t size = CStreamSoundPlayer::kBufferBytes;
    const uint32_t freeBytes = FreeBytes(play, state.writePosition);
    if (freeBytes < CStreamSoundPlayer::kMinRefillBytes) {
        return;
    }
    // The free span may cross the buffer's end. At write position 80000 with 50000 bytes free,
    // 20000 bytes go to the tail and 30000 wrap to the start, kept one after the other in scratch.
    const uint32_t firstBytes = std::min(freeBytes, size - state.writePosition);
    const uint32_t secondBytes = freeBytes - firstBytes;
    uint8_t* first = state.scratch.data();
    uint8_t* second = secondBytes > 0 ? first + firstBytes : nullptr;
    uint32_t decoded = 0;
    // StopAndWait may set the atomic flag from another thread after the check above. In that case
    // the span is filled with silence instead of decoded data.
    if (state.stopRequested) {
        std::memset(first, state.Silence(), freeBytes);
    } else if (state.current != nullptr) {
        // The position before this read is where a dependent queued stream is placed, so both
        // streams stay aligned sample for sample.
        const int32_t position = state.current->Tell();
        decoded = state.current->ReadSplit(first, firstBytes, second, secondBytes);
        if (state.queued != nullptr) {
            if (!state.queuedPositioned) {
                if (!state.queuedIndependent) {
                    state.queued->Seek(position);
                }
                state.queuedPositioned = true;
            }
            state.queued->MixSplit(first, firstBytes, second, secondBytes, state.mixLevel);
        }
        // The clamp keeps the unsigned counter from wrapping below zero.
        state.remainingBytes -= std::min(decoded, state.remainingBytes);
    }
    uint32_t unlocked = decoded;
    // A missing current reader decodes nothing, so it also counts as the end.
    if (state.remainingBytes == 0 || decoded == 0) {
        if (!state.ended) {
            state.ended = true;
            // The ring distance from the play cursor to the end of the new data. With 50000 bytes
            // free and 12000 decoded, it is 12000 - 50000 + 100000 = 62000: the 50000 unplayed
            // older bytes plus the 12000 new ones.
            state.endCountdown =
                static_cast<int32_t>(decoded) - static_cast<int32_t>(freeBytes) + static_cast<int32_t>(size);
        }
        if (!state.loop) {
            // A looping stream writes only the decoded bytes, so the rewound file continues right
            // after them.
            std::memset(first + decoded, state.Silence(), freeBytes - decoded);
            unlocked = freeBytes;
        }
    }
    if (unlocked > 0) {
        state.mixer->Write(state.buffer, state.writePosition, first, unlocked);
    }
    state.writePosition = (state.writePosition + unlocked) % size;
}

// Whether a refill would do anything: the timer's owed test, run on the audio device's thread. It
// never takes the refill's lock, so a refill that waits on the disk does not hold the device up.
// While the data has ended every refill counts the end down, so each is owed.
bool RefillOwed(void* context) {
    const auto& state = *static_cast<const State*>(context);
    // Reads only atomics and the fixed mixer pointer, and copies the buffer id once so every test
    // uses the same id.
    const platform::SoundMixer::BufferId buffer = state.buffer;
    if (!state.playing || (state.paused && !state.stopRequested) || buffer == 0) {
        return false;
    }
    if (state.ended || state.stopRequested) {
        return true;
    }
    uint32_t play = 0;
    uint32_t write = 0;
    // These are the same cursor and free-space tests that RefillLocked makes before it writes.
    return state.mixer->GetCursors(buffer, &play, &write) && play < write &&
           FreeBytes(play, state.writePosition) >= CStreamSoundPlayer::kMinRefillBytes;
}

// The timer's callback and the unthreaded service: returns at once while another refill runs.
void Refill(void* context) {
    auto* state = static_cast<State*>(context);
    if (state == nullptr) {
        return;
    }
    // If another refill or a locked method holds the lock, this tick is skipped rather than
    // waiting behind it.
    std::unique_lock guard(state->lock, std::try_to_lock);
    if (guard.owns_lock()) {
        RefillLocked(*state);
    }
}

}  // namespace

CStreamSoundPlayer::CStreamSoundPlayer()
    : threaded(ReadIniInt(SettingsLocation.fileName, SettingsLocation.section, "Use Threaded Stream", 1) != 0) {
    if (platform::SoundMixer* mixer = CDirectSoundManager::Get().GetMixer()) {
        state = std::make_unique<State>(mixer);
    }
}

CStreamSoundPlayer::~CStreamSoundPlayer() {
    if (state == nullptr) {
        return;
    }
    // The stream and the timer stop first. Taking the lock then waits for any refill still running
    // before the buffer and readers go.
    StopAndWait();
    state->timer.Stop();
    std::lock_guard guard(state->lock);
    state->mixer->Release(state->buffer);
    state->buffer = 0;
    state->current.reset();
    state->queued.reset();
}

void CStreamSoundPlayer::StopStreams() {
    std::lock_guard guard(state->lock);
    state->current.reset();
    state->queued.reset();
}

bool CStreamSoundPlayer::Play(const char* name, uint32_t startOffset, bool loop) {
    if (state == nullptr || name == nullptr || name[0] == 0) {
        return false;
    }
    StopAndWait();
    // Each failure below sets stopRequested again, leaving a stop pending.
    state->stopRequested = false;
    if (CDirectSoundManager::Get().GetMixer() == nullptr) {
        state->stopRequested = true;
        return false;
    }
    StopStreams();
    std::unique_ptr<CSoundReader> reader;
    {
        CLogSection section("Stream sound");
        // A handle of its own: the refill reads while the main thread reads the same archive.
        reader = OpenSoundFile(name, kOpenOwnHandle);
    }
    if (reader == nullptr || reader->GetFormatPointer() == nullptr) {
        state->stopRequested = true;
        return false;
    }
    std::lock_guard guard(state->lock);
    State& s = *state;
    s.totalBytes = reader->GetDataSize();
    // The offset is clamped to the file: a 60000-byte offset into 50000 bytes leaves 0 remaining.
    s.remainingBytes = s.totalBytes - std::min(startOffset, s.totalBytes);
    s.loop = loop;
    s.ended = false;
    s.endCountdown = 0;
    s.lastPlayPosition = 0;
    s.format = *reader->GetFormatPointer();
    s.mixer->Release(s.buffer);
    platform::SoundFormat format;
    format.rate = s.format.samplesPerSec;
    format.channels = s.format.channels;
    format.bits = s.format.bitsPerSample;
    // A new buffer is made in each file's own format.
    s.buffer = s.mixer->CreateStreamBuffer(format, kBufferBytes);
    if (s.buffer == 0) {
        s.stopRequested = true;
        return false;
    }
    if (startOffset != 0) {
        reader->Seek(static_cast<int32_t>(startOffset));
    }
    uint8_t* fill = s.scratch.data();
    const uint32_t read = reader->Read(fill, std::min(kBufferBytes, s.remainingBytes));
    s.remainingBytes -= read;
    uint32_t written = read;
    // When the whole file fits, the countdown equals the bytes read, because the play cursor
    // starts at 0. The rest of the buffer is silence.
    if (s.remainingBytes == 0 || read == 0) {
        s.ended = true;
        s.endCountdown = static_cast<int32_t>(read);
        std::memset(fill + read, s.Silence(), kBufferBytes - read);
        written = kBufferBytes;
    }
    s.mixer->Write(s.buffer, 0, fill, written);
    // After a full fill, 100000 % 100000 puts the write position at 0, so the first refill waits
    // until the cursor is 40000 bytes in.
    s.writePosition = written % kBufferBytes;
    s.current = std::move(reader);
    // The timer keeps running across streams until a stop completes in Service. If it fails to
    // start, the process ends.
    if (threaded && !s.timer.IsRunning() && !s.timer.Start(kTimerPeriodMs, &Refill, &s, &RefillOwed)) {
        platform::ExitProcess(-1);
    }
    s.mixer->SetVolume(s.buffer, std::max(s.volume, -10000));
    // While paused, the buffer is created but not started, and playing stays false.
    if (!s.paused) {
        s.mixer->Play(s.buffer, true);
        s.playing = true;
    }
    return true;
}

bool CStreamSoundPlayer::Queue(const char* name, float level, bool independent) {
    if (state == nullptr || name == nullptr || name[0] == 0) {
        return false;
    }
    // The level is stored even when the queue then fails.
    state->mixLevel = level;
    std::unique_ptr<CSoundReader> reader = OpenSoundFile(name, kOpenOwnHandle);
    if (reader == nullptr || reader->GetFormatPointer() == nullptr) {
        return false;
    }
    std::lock_guard guard(state->lock);
    const WaveFormat& now = state->format;
    const WaveFormat& next = *reader->GetFormatPointer();
    // The queued stream is blended into the same PCM bytes, so it must match the current stream's
    // rate, channels, bit depth and byte rate.
    if (state->current == nullptr || next.avgBytesPerSec != now.avgBytesPerSec || next.channels != now.channels ||
        next.bitsPerSample != now.bitsPerSample || next.samplesPerSec != now.samplesPerSec) {
        return false;
    }
    state->queuedIndependent = independent;
    // The next refill seeks a dependent stream to the current stream's place before the first
    // blend.
    state->queuedPositioned = false;
    state->queued = std::move(reader);
    return true;
}

bool CStreamSoundPlayer::SetMixLevel(float level) {
    if (state == nullptr) {
        return false;
    }
    state->mixLevel = level;
    return true;
}

bool CStreamSoundPlayer::PromoteQueued() {
    if (state == nullptr) {
        return false;
    }
    std::lock_guard guard(state->lock);
    // With nothing queued, nothing changes and the result is still true.
    if (state->queued != nullptr) {
        state->format = *state->queued->GetFormatPointer();
        state->current = std::move(state->queued);
    }
    return true;
}

void CStreamSoundPlayer::Service() {
    if (state == nullptr) {
        return;
    }
    if (!threaded) {
        // Without the timer, refills happen only here, so the caller's call rate decides how far
        // the buffer stays ahead.
        Refill(state.get());
    }
    if (!state->stopRequested) {
        return;
    }
    {
        std::lock_guard guard(state->lock);
        // After a completed stop the readers are gone, so later calls end here.
        if (state->current == nullptr) {
            return;
        }
        RefillLocked(*state);
        // A refill that cannot read the cursors must not leave the stream playing on forever.
        if (state->playing && state->buffer != 0) {
            StopBuffer(*state);
        }
    }
    // Play starts the timer again.
    state->timer.Stop();
    StopStreams();
}

void CStreamSoundPlayer::StopAndWait() {
    if (state == nullptr || !state->playing) {
        return;
    }
    state->stopRequested = true;
    // Service finishes the stop in one pass while a current reader exists. A pause ends the wait
    // at once and leaves the stop pending.
    while (!state->paused && state->playing) {
        Service();
    }
}

void CStreamSoundPlayer::SetVolume(int32_t volume) {
    if (state == nullptr || volume == state->volume) {
        return;
    }
    state->volume = volume;
    // Before the buffer exists only the value is kept; Play applies it.
    const bool hasBuffer = state->buffer != 0;
    if (volume > CSoundManager::kEffectsOffVolume) {
        // Unpausing restarts the buffer only if a stream was playing, and it resumes from where
        // its cursor stopped.
        if (state->paused) {
            state->paused = false;
            if (hasBuffer && state->playing) {
                state->mixer->Play(state->buffer, true);
            }
        }
        if (hasBuffer) {
            state->mixer->SetVolume(state->buffer, std::max(volume, -10000));
        }
    } else if (!state->paused) {
        state->paused = true;
        if (hasBuffer) {
            state->mixer->Stop(state->buffer);
        }
    }
}

int32_t CStreamSoundPlayer::GetVolume() const { return state != nullptr ? state->volume : 0; }

bool CStreamSoundPlayer::IsPaused() const { return state != nullptr && state->paused; }

bool CStreamSoundPlayer::IsPlaying() const { return state != nullptr && state->playing; }
