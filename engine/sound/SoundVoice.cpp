// Sound voices: deferred loads, duplicate chains, the channel limit and the playing list.
#include "engine/sound/SoundVoice.h"

#include <cstring>

#include "engine/core/FileBuf.h"
#include "engine/core/FileStream.h"
#include "engine/core/NamedList.h"
#include "engine/core/String.h"
#include "engine/sound/SoundManager.h"

namespace {

// Returns a copy the caller owns, terminator included.
std::unique_ptr<char[]> CopyText(const char* text) {
    const size_t length = std::strlen(text);
    auto copy = std::make_unique<char[]>(length + 1);
    std::memcpy(copy.get(), text, length + 1);
    return copy;
}

// Names with this prefix refer to in-memory buffers: Reload skips them and ReleaseBuffer deletes
// them.
bool IsMemoryName(const char* name) {
    return std::strncmp(name, CFileBuf::kNamePrefix, std::strlen(CFileBuf::kNamePrefix)) == 0;
}

}  // namespace

CSoundVoice::CSoundVoice() = default;

CSoundVoice::~CSoundVoice() {
    // A voice still listed as playing must not leave a dangling link behind.
    GetSoundManager().UnlinkPlaying(this);
}

// Shifts the volume so that −3333 becomes 0, scales by the effects factor, and shifts back. Volume
// −1000 with factor 0.5 gives 2333 × 0.5 − 3333, truncated to −2166; factor 0 gives −3333.
int CSoundVoice::EffectiveVolume() const {
    const float sum = static_cast<float>(volume + 3333);
    return static_cast<int>(sum * GetSoundManager().GetEffectsFactor() - 3333.0f);
}

void CSoundVoice::ApplyEffectiveVolume() { SetVolume(EffectiveVolume()); }

// Resetting nextDuplicate destroys the whole duplicate chain. The buffer, pending name, pending
// source and soundIndex are left as they are.
bool CSoundVoice::Init() {
    frequency = 22050;
    baseFrequency = 22050;
    flags = 0;
    volume = 0;
    dataSize = 0;
    group = 0;
    startStamp = 0;
    nextDuplicate.reset();
    GetSoundManager().UnlinkPlaying(this);
    pan = 0;
    return true;
}

// Needs a buffer and, unlike SetPan and SetFrequency, does not run a deferred load first.
bool CSoundVoice::SetVolume(int newVolume) { return HasBuffer() && BufferSetVolume(newVolume); }

bool CSoundVoice::SetPan(int newPan) {
    EnsureLoaded();
    // An unchanged pan returns false without touching the buffer.
    if (newPan == pan) {
        return false;
    }
    pan = newPan;
    BufferSetPan(newPan);
    return true;
}

bool CSoundVoice::SetFrequency(int hz) {
    EnsureLoaded();
    if (!HasBuffer()) {
        return false;
    }
    // A frequency outside 100 to 100000 Hz, such as 50, is ignored, yet the call still returns
    // true when a buffer exists.
    if (hz >= 100 && hz <= 100000) {
        BufferSetFrequency(hz);
        frequency = hz;
    }
    return true;
}

bool CSoundVoice::IsPlaying() { return false; }

bool CSoundVoice::Stop() {
    const bool wasPlaying = IsPlaying();
    // Unlinks even when the voice was not playing, so it always leaves the playing list; only a
    // playing buffer is stopped.
    GetSoundManager().UnlinkPlaying(this);
    if (wasPlaying) {
        BufferStop();
        return true;
    }
    return false;
}

bool CSoundVoice::CheckPlaying() {
    if (IsPlaying()) {
        return true;
    }
    GetSoundManager().UnlinkPlaying(this);
    return false;
}

void CSoundVoice::SetLooping(bool on) {
    if (on) {
        flags |= kFlagLooping;
    } else {
        flags &= ~kFlagLooping;
    }
}

bool CSoundVoice::LoadFromReader(const char*, uint32_t) { return false; }

bool CSoundVoice::LoadFromFile(const char* name, bool looping, bool deferred, uint32_t openFlags) {
    // The name may be this voice's own pending name, which the load frees.
    std::unique_ptr<char[]> ownName = CopyText(name);
    // Stop and Init drop the old playback and duplicates before the new name takes over.
    Stop();
    Init();
    if (deferred) {
        // A deferred voice keeps only the name; EnsureLoaded reads the file at its first use.
        pendingFileName = std::move(ownName);
        SetLooping(looping);
        return true;
    }
    if (!LoadFromReader(ownName.get(), openFlags)) {
        return false;
    }
    flags |= kFlagLoaded;
    SetLooping(looping);
    pendingFileName.reset();
    pendingSource = nullptr;
    // Volume goes back to 0 and is then applied through the effects factor, along with a centred
    // pan and the base frequency.
    volume = 0;
    ApplyEffectiveVolume();
    SetPan(0);
    SetFrequency(baseFrequency);
    return true;
}

void CSoundVoice::EnsureLoaded() {
    if (pendingFileName != nullptr) {
        // The pending name is moved out before loading, so a failed load is not tried again.
        const std::unique_ptr<char[]> name = std::move(pendingFileName);
        (void)LoadFromFile(name.get(), IsLooping(), false, 0);
    }
    if (pendingSource != nullptr) {
        CSoundVoice* source = pendingSource;
        // The source is loaded first. If it is still deferred afterwards, DuplicateFrom puts it
        // back as pending.
        source->EnsureLoaded();
        pendingSource = nullptr;
        (void)DuplicateFrom(source);
    }
}

void CSoundVoice::Reload(bool now) {
    if (now) {
        EnsureLoaded();
        return;
    }
    // Copies the pending file into a named memory buffer and makes that name the pending one, so
    // the later load reads from memory. It does nothing when there is no pending name, when the
    // name is already a memory name, or when any step fails.
    if (pendingFileName == nullptr || IsMemoryName(pendingFileName.get())) {
        return;
    }
    CFileStream file;
    if (!file.Open(pendingFileName.get(), kOpenRead)) {
        return;
    }
    const int32_t size = file.GetSize();
    auto memory = std::make_unique<CMemoryFileBuf>();
    if (size <= 0 || !memory->Reserve(static_cast<uint32_t>(size))) {
        return;
    }
    std::unique_ptr<uint8_t[]> bytes = std::make_unique<uint8_t[]>(static_cast<size_t>(size));
    if (file.Read(bytes.get(), static_cast<uint32_t>(size)) != static_cast<uint32_t>(size)) {
        return;
    }
    memory->Write(bytes.get(), static_cast<uint32_t>(size));
    memory->Seek(0);
    CString memoryName;
    CFileBuf* named = memory.release();  // the table of named buffers owns it until it is opened
    CFileBuf::MakeName(named, &memoryName, GetFileNamePartOf(pendingFileName.get()));
    pendingFileName = CopyText(memoryName.GetText());
}

bool CSoundVoice::DuplicateFrom(CSoundVoice* source) {
    // A deferred source is remembered and false returned; EnsureLoaded finishes the copy later.
    if (source->IsDeferred()) {
        pendingSource = source;
        return false;
    }
    Stop();
    Init();
    group = source->group;
    dataSize = 0;
    flags = source->flags;
    frequency = source->frequency;
    baseFrequency = source->baseFrequency;
    pan = source->pan;
    soundIndex = source->soundIndex;
    volume = source->volume;
    startStamp = 0;
    // Settings are copied first, then the buffer shares the source's data.
    if (!BufferDuplicate(source)) {
        return false;
    }
    ApplyEffectiveVolume();
    SetPan(0);
    SetLooping(false);  // a duplicate never loops
    SetFrequency(baseFrequency);
    return true;
}

bool CSoundVoice::Play(uint32_t playFlags) {
    if (!HasOutput()) {
        return false;
    }
    CSoundManager& manager = GetSoundManager();
    // Unlinks first, so this voice does not count against its own group's limit.
    manager.UnlinkPlaying(this);
    if (manager.IsMuted() || manager.GetMasterVolume() < CSoundManager::kEffectsOffVolume) {
        return false;
    }
    if (manager.CountPlaying(group) >= manager.GetChannelLimit()) {
        return false;  // a new sound never steals a playing voice
    }
    // Loads only after the limit checks, so a refused sound is never read from disk.
    EnsureLoaded();
    if ((playFlags & kPlayOverlap) != 0 && IsPlaying()) {
        // This voice plays on, and stays listed so that the limit and StopAllVoices still see it.
        manager.LinkPlaying(this);
        // Walks the duplicate chain for a voice to start in this one's place.
        CSoundVoice* free = FindFreeVoice();
        if (free != nullptr && free != this) {
            free->Play(playFlags);
        }
        return false;
    }
    // A looping voice that already plays is not restarted.
    if (IsLooping() && IsPlaying()) {
        manager.LinkPlaying(this);
        return false;
    }
    ApplyEffectiveVolume();
    manager.LinkPlaying(this);
    BufferPlayFromStart(IsLooping());
    return false;
}

// Each voice is stamped with the frame counter, and finding one already stamped this frame ends
// the search with null. This means one sound gets at most one extra voice per frame. The counter
// starts at 1 and stamps at 0, so a fresh voice passes. At the chain's end a new duplicate is
// appended, and the loop reaches it as a free voice. If creating or copying the duplicate fails,
// the playing voice is returned instead.
CSoundVoice* CSoundVoice::FindFreeVoice() {
    CSoundManager& manager = GetSoundManager();
    for (CSoundVoice* current = this; current != nullptr; current = current->nextDuplicate.get()) {
        if (current->startStamp >= manager.GetFrameCounter()) {
            return nullptr;
        }
        current->startStamp = manager.GetFrameCounter();
        // Once the group is full, the current voice is returned as it is. Its Play is then refused
        // by the same limit.
        if (manager.CountPlaying(group) >= manager.GetChannelLimit()) {
            return current;
        }
        if (!current->IsPlaying()) {
            manager.UnlinkPlaying(current);
            return current;
        }
        if (current->nextDuplicate == nullptr) {
            std::unique_ptr<CSoundVoice> duplicate = manager.CreateVoice();
            if (duplicate == nullptr) {
                return current;
            }
            CSoundVoice* added = duplicate.get();
            current->nextDuplicate = std::move(duplicate);
            if (!added->DuplicateFrom(current)) {
                current->nextDuplicate->ReleaseBuffer();
                current->nextDuplicate.reset();
                return current;
            }
        }
    }
    return nullptr;
}

bool CSoundVoice::ReleaseBuffer() {
    Stop();
    if (pendingFileName != nullptr && IsMemoryName(pendingFileName.get())) {
        CFileBuf::DeleteNamed(pendingFileName.get());
    }
    pendingFileName.reset();
    pendingSource = nullptr;
    // Every duplicate is stopped before the chain is released and freed from the front.
    for (CSoundVoice* duplicate = nextDuplicate.get(); duplicate != nullptr;
         duplicate = duplicate->nextDuplicate.get()) {
        duplicate->Stop();
    }
    if (nextDuplicate != nullptr) {
        nextDuplicate->ReleaseBuffer();
        nextDuplicate.reset();
    }
    // This voice's own buffer goes last, after its duplicates are gone.
    BufferRelease();
    return true;
}
