// Small-block pool: one free list per 4-byte size class, carved from chunks that are only given
// back at exit, and only for classes with no block in use.
#include "engine/core/SmallBlockPool.h"

#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define CAROMBLE_POOL_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CAROMBLE_POOL_POISONING 1
#endif
#endif

#if CAROMBLE_POOL_POISONING
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Under the address sanitizer free blocks and the unused tail of a block are poisoned, so a
// use after free or an overrun inside a chunk is reported like one on the heap.
void Poison(void* block, size_t n) {
#if CAROMBLE_POOL_POISONING
    __asan_poison_memory_region(block, n);
#else
    (void)block;
    (void)n;
#endif
}

void Unpoison(void* block, size_t n) {
#if CAROMBLE_POOL_POISONING
    __asan_unpoison_memory_region(block, n);
#else
    (void)block;
    (void)n;
#endif
}

[[noreturn]] void ReportDoubleFree(void* block, uint32_t n) {
#if CAROMBLE_POOL_POISONING
    __asan_report_error(__builtin_return_address(0), __builtin_frame_address(0), nullptr, block, true, n);
#endif
    std::abort();
}

bool IsFreeBlock(const void* block) {
#if CAROMBLE_POOL_POISONING
    return __asan_address_is_poisoned(block) != 0;
#else
    (void)block;
    return false;
#endif
}

// Links sit at the front of blocks whose size need not be a multiple of 8: read them bytewise.
void* ReadLink(const void* at) {
    void* link;
    std::memcpy(&link, at, sizeof link);
    return link;
}

void WriteLink(void* at, void* link) { std::memcpy(at, &link, sizeof link); }

constexpr std::align_val_t kChunkAlignment{CSmallBlockPool::kChunkHeader};

CSmallBlockPool* g_pool = nullptr;

}  // namespace

CSmallBlockPool* CSmallBlockPool::Get() {
    if (!g_pool) {
        g_pool = new CSmallBlockPool(kDefaultLimit);
        // The pool itself stays: static strings destroyed after this handler still free into it.
        std::atexit([] { g_pool->ReleaseIdleChunks(); });
    }
    return g_pool;
}

CSmallBlockPool::CSmallBlockPool(uint32_t limitBytes)
    : limit((limitBytes + 3) / 4 * 4), classCount(limit / 4 + 1), classes(new SizeClass[classCount]) {
    for (uint32_t i = 0; i < classCount; ++i) {
        SizeClass& sizeClass = classes[i];
        sizeClass.blockSize = 4 * i < kMinBlock ? kMinBlock : 4 * i;
        sizeClass.blocksPerChunk = kChunkBytes / sizeClass.blockSize;
    }
}

CSmallBlockPool::~CSmallBlockPool() {
    // Chunks of classes still in use are left allocated: their blocks may still be reached.
    ReleaseIdleChunks();
    delete[] classes;
}

void CSmallBlockPool::AddChunk(SizeClass& sizeClass) {
    const size_t bytes = ChunkBytes(sizeClass);
    auto* chunk = static_cast<char*>(::operator new(bytes, kChunkAlignment));
    WriteLink(chunk, sizeClass.chunks);
    sizeClass.chunks = chunk;
    // Threaded from the last block to the first, so blocks go out in ascending address order.
    void* next = sizeClass.freeList;
    for (uint32_t k = sizeClass.blocksPerChunk; k-- > 0;) {
        char* block = chunk + kChunkHeader + size_t{k} * sizeClass.blockSize;
        WriteLink(block, next);
        next = block;
    }
    sizeClass.freeList = next;
    sizeClass.blocksMade += sizeClass.blocksPerChunk;
    Poison(chunk + kChunkHeader, bytes - kChunkHeader);
}

void* CSmallBlockPool::Alloc(uint32_t n) {
    if (n > limit) {
        return std::malloc(n);
    }
    SizeClass& sizeClass = classes[ClassIndexFor(n)];
    if (!sizeClass.freeList) {
        AddChunk(sizeClass);
    }
    void* block = sizeClass.freeList;
    Unpoison(block, sizeof(void*));
    sizeClass.freeList = ReadLink(block);
    Poison(block, sizeClass.blockSize);
    Unpoison(block, n);
    ++sizeClass.blocksInUse;
    return block;
}

void CSmallBlockPool::Free(void* block, uint32_t n) {
    if (!block) {
        return;
    }
    if (n > limit) {
        std::free(block);
        return;
    }
    SizeClass& sizeClass = classes[ClassIndexFor(n)];
    if (n > 0 && IsFreeBlock(block)) {
        ReportDoubleFree(block, n);
    }
    Unpoison(block, sizeof(void*));
    WriteLink(block, sizeClass.freeList);
    Poison(block, sizeClass.blockSize);
    sizeClass.freeList = block;
    --sizeClass.blocksInUse;
}

void CSmallBlockPool::ReleaseIdleChunks() {
    for (uint32_t i = 0; i < classCount; ++i) {
        SizeClass& sizeClass = classes[i];
        if (sizeClass.blocksInUse != 0) {
            continue;
        }
        const size_t bytes = ChunkBytes(sizeClass);
        for (void* chunk = sizeClass.chunks; chunk;) {
            void* previous = ReadLink(chunk);
            Unpoison(chunk, bytes);
            ::operator delete(chunk, kChunkAlignment);
            chunk = previous;
        }
        sizeClass.chunks = nullptr;
        sizeClass.freeList = nullptr;
        sizeClass.blocksMade = 0;
    }
}

uint32_t CSmallBlockPool::CountChunks(uint32_t index) const {
    uint32_t count = 0;
    for (const void* chunk = classes[index].chunks; chunk; chunk = ReadLink(chunk)) {
        ++count;
    }
    return count;
}

void* PoolAlloc(uint32_t n) { return CSmallBlockPool::Get()->Alloc(n); }

void PoolFree(void* block, uint32_t n) { CSmallBlockPool::Get()->Free(block, n); }
