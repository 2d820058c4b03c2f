// Process-wide pools of fixed-size blocks that sound readers borrow in the stream timer's refills and
// on the main thread alike: taking and giving back hold a mutex; the pools and their blocks are never freed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CSoundBlockPool {
public:
    // The first use makes this many blocks, so that steady streaming allocates nothing.
    static constexpr size_t kInitialBlocks = 3;

    explicit CSoundBlockPool(size_t blockSize);
    CSoundBlockPool(const CSoundBlockPool&) = delete;
    CSoundBlockPool& operator=(const CSoundBlockPool&) = delete;

    // The first free block, or a new one.
    void* Take();
    void Give(void* block);
    size_t GetBlockCount() const;
    size_t GetFreeCount() const;

private:
    struct Block {
        std::unique_ptr<std::max_align_t[]> memory;
        bool free = true;
    };

    size_t blockSize;
    mutable std::mutex mutex;
    std::vector<Block> blocks;
};

// 100000-byte scratch blocks of the split and mixed reads.
CSoundBlockPool& DecodeBlockPool();
