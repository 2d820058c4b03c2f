// The small-block pool: 4-byte size classes up to 500 bytes carved from ~4000-byte chunks,
// larger blocks from the C heap. Callers pass the block size back when freeing.
#pragma once

#include <cstddef>
#include <cstdint>

class CSmallBlockPool {
public:
    static constexpr uint32_t kDefaultLimit = 500;
    static constexpr uint32_t kChunkBytes = 4000;
    // Every block can hold a free-list link and every chunk's blocks start on this boundary.
    static constexpr uint32_t kChunkHeader = 16;
    static constexpr uint32_t kMinBlock = sizeof(void*);

    struct SizeClass {
        uint32_t blockSize = 0;
        void* chunks = nullptr;    // most recent chunk; its first word links to the previous one
        void* freeList = nullptr;  // first free block; its first word links to the next one
        uint32_t blocksPerChunk = 0;
        uint32_t blocksMade = 0;
        uint32_t blocksInUse = 0;
    };

    static CSmallBlockPool* Get();

    explicit CSmallBlockPool(uint32_t limit);
    ~CSmallBlockPool();
    CSmallBlockPool(const CSmallBlockPool&) = delete;
    CSmallBlockPool& operator=(const CSmallBlockPool&) = delete;

    void* Alloc(uint32_t n);
    void Free(void* block, uint32_t n);

    // Frees the chunks of every class with no block in use; the pool itself stays usable,
    // so strings released by later exit handlers still find their class.
    void ReleaseIdleChunks();

    uint32_t GetLimit() const { return limit; }
    uint32_t GetClassCount() const { return classCount; }
    const SizeClass& GetClass(uint32_t index) const { return classes[index]; }
    static uint32_t ClassIndexFor(uint32_t n) { return (n + 3) / 4; }
    // Chunks a class holds now, and the bytes each of them takes from the C heap.
    uint32_t CountChunks(uint32_t index) const;
    static size_t ChunkBytes(const SizeClass& sizeClass) {
        return size_t{sizeClass.blockSize} * sizeClass.blocksPerChunk + kChunkHeader;
    }

private:
    void AddChunk(SizeClass& sizeClass);

    uint32_t limit;
    uint32_t classCount;
    SizeClass* classes;
};

void* PoolAlloc(uint32_t n);
void PoolFree(void* block, uint32_t n);
