// Pools of sound decoding blocks.
#include "engine/sound/SoundBlockPool.h"

#include "engine/sound/StreamSoundPlayer.h"

// Sizes are rounded up to whole max_align_t units so that any type fits aligned. With 16-byte
// units, 100000 bytes take 6250 units. The reserve leaves room for growth.
CSoundBlockPool::CSoundBlockPool(size_t size) : blockSize(size) {
    blocks.reserve(kInitialBlocks * 4);
    for (size_t i = 0; i < kInitialBlocks; ++i) {
        Block block;
        block.memory =
            std::make_unique<std::max_align_t[]>((blockSize + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
        blocks.push_back(std::move(block));
    }
}

// The scan returns the first free block, and a new block is added only when all blocks are taken.
// Pointers already handed out stay valid when the vector grows, because it moves only the
// unique_ptr and not the memory.
void* CSoundBlockPool::Take() {
    std::lock_guard lock(mutex);
    for (Block& block : blocks) {
        if (block.free) {
            block.free = false;
            return block.memory.get();
        }
    }
    Block block;
    block.memory =
        std::make_unique<std::max_align_t[]>((blockSize + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
    block.free = false;
    blocks.push_back(std::move(block));
    return blocks.back().memory.get();
}

// Null and pointers that are not from this pool are ignored. Giving the same block twice leaves it
// free.
void CSoundBlockPool::Give(void* given) {
    if (given == nullptr) {
        return;
    }
    std::lock_guard lock(mutex);
    for (Block& block : blocks) {
        if (block.memory.get() == given) {
            block.free = true;
            return;
        }
    }
}

size_t CSoundBlockPool::GetBlockCount() const {
    std::lock_guard lock(mutex);
    return blocks.size();
}

size_t CSoundBlockPool::GetFreeCount() const {
    std::lock_guard lock(mutex);
    size_t n = 0;
    for (const Block& block : blocks) {
        n += block.free ? 1 : 0;
    }
    return n;
}

CSoundBlockPool& DecodeBlockPool() {
    // Never destroyed: the exit handlers that stop the music's refill may run after this would go.
    static auto* pool = new CSoundBlockPool(CStreamSoundPlayer::kBufferBytes);
    return *pool;
}
