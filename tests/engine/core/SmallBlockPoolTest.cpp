/*
 * Checks the pool that serves small allocations from chunks cut into fixed-size blocks, with one
 * size class for each four-byte step up to the limit. Alloc and Free both take the request size,
 * so the class is found again from it. Freed blocks go to a per-class free list and are handed out
 * first, and requests above the limit go to the heap. The tests read class counters and chunk
 * counts to see when chunks are made or released. They also check the singleton behind PoolAlloc
 * and PoolFree, and that the sanitizer catches access to freed and unused block bytes.
 */
#include "engine/core/SmallBlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/String.h"

namespace {

// Sums blocksInUse over every size class.
uint32_t TotalInUse(const CSmallBlockPool& pool) {
    uint32_t total = 0;
    for (uint32_t i = 0; i < pool.GetClassCount(); ++i) {
        total += pool.GetClass(i).blocksInUse;
    }
    return total;
}

}  // namespace

TEST(SmallBlockPoolTest, SizeClassesServeFourByteStepsWithPointerSizedBlocks) {
    CSmallBlockPool pool(CSmallBlockPool::kDefaultLimit);
    // The limit is rounded up to a multiple of four, so 497 becomes 500, and classes 0 to 125 make
    // 126.
    EXPECT_EQ(pool.GetLimit(), 500u);
    EXPECT_EQ(pool.GetClassCount(), 126u);
    EXPECT_EQ(CSmallBlockPool(497).GetLimit(), 500u);

    struct Case {
        uint32_t request;
        uint32_t classIndex;
        uint32_t blockSize;
        uint32_t blocksPerChunk;
    };
    // The class index is the request divided by four, rounded up. The block size is four times the
    // index but never below 8, and each chunk holds 4000 divided by the block size; for example,
    // 24 bytes gives 4000 / 24 = 166.
    const Case cases[] = {
        {0, 0, 8, 500},   {4, 1, 8, 500},   {5, 2, 8, 500},   {8, 2, 8, 500},     {9, 3, 12, 333},
        {12, 3, 12, 333}, {13, 4, 16, 250}, {24, 6, 24, 166}, {499, 125, 500, 8}, {500, 125, 500, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(CSmallBlockPool::ClassIndexFor(c.request), c.classIndex);
        const auto& sizeClass = pool.GetClass(c.classIndex);
        EXPECT_EQ(sizeClass.blockSize, c.blockSize);
        EXPECT_EQ(sizeClass.blocksPerChunk, c.blocksPerChunk);

        void* block = pool.Alloc(c.request);
        EXPECT_EQ(sizeClass.blocksInUse, 1u);
        // The first Alloc in a class makes a whole chunk, so blocksMade jumps straight to
        // blocksPerChunk.
        EXPECT_EQ(sizeClass.blocksMade, c.blocksPerChunk);
        pool.Free(block, c.request);
        EXPECT_EQ(sizeClass.blocksInUse, 0u);
    }
}

TEST(SmallBlockPoolTest, ChunksHoldFourThousandBytesOfBlocks) {
    CSmallBlockPool pool(CSmallBlockPool::kDefaultLimit);
    const auto& twelve = pool.GetClass(3);
    std::vector<void*> blocks;
    blocks.push_back(pool.Alloc(12));
    EXPECT_EQ(pool.CountChunks(3), 1u);
    EXPECT_EQ(twelve.blocksMade, 333u);
    // 333 blocks of 12 bytes fill 3996 bytes, and the chunk header comes on top.
    EXPECT_EQ(CSmallBlockPool::ChunkBytes(twelve), 3996u + CSmallBlockPool::kChunkHeader);
    while (blocks.size() < 333) {
        blocks.push_back(pool.Alloc(12));
    }
    EXPECT_EQ(pool.CountChunks(3), 1u);
    // The 334th block no longer fits the first chunk, so a second chunk is made.
    blocks.push_back(pool.Alloc(12));
    EXPECT_EQ(pool.CountChunks(3), 2u);
    EXPECT_EQ(twelve.blocksMade, 666u);
    EXPECT_EQ(twelve.blocksInUse, 334u);
    for (void* block : blocks) {
        pool.Free(block, 12);
    }
    EXPECT_EQ(twelve.blocksInUse, 0u);
}

TEST(SmallBlockPoolTest, FreshBlocksAscendAndAFreedBlockIsReusedFirst) {
    CSmallBlockPool pool(CSmallBlockPool::kDefaultLimit);
    void* a = pool.Alloc(20);
    void* b = pool.Alloc(20);
    void* c = pool.Alloc(20);
    // Fresh blocks come out of a chunk in ascending order, one block size apart.
    EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), 20);
    EXPECT_EQ(static_cast<char*>(c) - static_cast<char*>(b), 20);
    pool.Free(b, 20);
    // A 17-byte request rounds up to the same 20-byte class and gets the most recently freed block
    // first.
    EXPECT_EQ(pool.Alloc(17), b);
    pool.Free(a, 20);
    pool.Free(b, 20);
    pool.Free(c, 20);
}

TEST(SmallBlockPoolTest, BlocksSuitEveryObjectOfTheirSize) {
    CSmallBlockPool pool(CSmallBlockPool::kDefaultLimit);
    for (uint32_t n = 0; n <= 500; n += 4) {
        const uint32_t blockSize = pool.GetClass(CSmallBlockPool::ClassIndexFor(n)).blockSize;
        // An object's alignment divides its size and never exceeds 16.
        uintptr_t alignment = 16;
        // Halves from 16 until the value divides the block size; 12 gives 4 and 24 gives 8.
        while (blockSize % alignment) {
            alignment /= 2;
        }
        for (int k = 0; k < 3; ++k) {
            void* block = pool.Alloc(n);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u) << n;
            EXPECT_GE(blockSize, static_cast<uint32_t>(sizeof(void*)));
            pool.Free(block, n);
        }
    }
}

TEST(SmallBlockPoolTest, LargeBlocksComeFromTheHeap) {
    CSmallBlockPool pool(CSmallBlockPool::kDefaultLimit);
    void* block = pool.Alloc(501);
    ASSERT_NE(block, nullptr);
    // Writing the 501st byte checks that the heap block has the full requested size.
    static_cast<char*>(block)[500] = 1;
    // No class counts the heap block, and no chunk is made for it.
    EXPECT_EQ(TotalInUse(pool), 0u);
    for (uint32_t i = 0; i < pool.GetClassCount(); ++i) {
        EXPECT_EQ(pool.CountChunks(i), 0u);
    }
    pool.Free(block, 501);
    // Freeing null is accepted and changes no counter.
    pool.Free(nullptr, 12);
    EXPECT_EQ(TotalInUse(pool), 0u);
}

TEST(SmallBlockPoolTest, ReleasingIdleChunksKeepsClassesInUse) {
    CSmallBlockPool pool(CSmallBlockPool::kDefaultLimit);
    void* busy = pool.Alloc(40);
    void* idle = pool.Alloc(64);
    pool.Free(idle, 64);
    // Only a chunk whose blocks are all free is released; the 40-byte class still has one block
    // out.
    pool.ReleaseIdleChunks();
    EXPECT_EQ(pool.CountChunks(CSmallBlockPool::ClassIndexFor(40)), 1u);
    EXPECT_EQ(pool.CountChunks(CSmallBlockPool::ClassIndexFor(64)), 0u);
    // The released class's free list is emptied too, so it keeps no pointer into released memory.
    EXPECT_EQ(pool.GetClass(CSmallBlockPool::ClassIndexFor(64)).freeList, nullptr);

    // Both classes still serve and take back blocks afterwards.
    pool.Free(busy, 40);
    void* again = pool.Alloc(64);
    // A released class makes a new chunk on demand.
    EXPECT_EQ(pool.CountChunks(CSmallBlockPool::ClassIndexFor(64)), 1u);
    pool.Free(again, 64);
}

TEST(SmallBlockPoolTest, StringsOutliveTheExitTimeRelease) {
    CSmallBlockPool* pool = CSmallBlockPool::Get();
    EXPECT_EQ(pool, CSmallBlockPool::Get());
    // The string is allocated from the shared pool before the release and deleted after it, so its
    // block must stay valid across ReleaseIdleChunks.
    auto* late = new CString("released after the pool's exit handler");
    pool->ReleaseIdleChunks();
    CString other("a string of another length, allocated afterwards");
    delete late;
    EXPECT_STREQ(other, "a string of another length, allocated afterwards");
}

TEST(SmallBlockPoolTest, PoolAllocUsesTheSingleton) {
    CSmallBlockPool* pool = CSmallBlockPool::Get();
    // Counts are compared with their earlier value, because the shared pool may already hold
    // blocks of this class.
    const uint32_t before = pool->GetClass(CSmallBlockPool::ClassIndexFor(36)).blocksInUse;
    void* block = PoolAlloc(36);
    EXPECT_EQ(pool->GetClass(CSmallBlockPool::ClassIndexFor(36)).blocksInUse, before + 1);
    PoolFree(block, 36);
    EXPECT_EQ(pool->GetClass(CSmallBlockPool::ClassIndexFor(36)).blocksInUse, before);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(SmallBlockPoolDeathTest, SanitizerCatchesMisuseOfPoolBlocks) {
    // Reading a freed block must hit poisoned memory.
    EXPECT_DEATH(
        {
            char* block = static_cast<char*>(PoolAlloc(24));
            PoolFree(block, 24);
            volatile char c = block[0];
            (void)c;
        },
        "use-after-poison");
    // A 21-byte request gets a 24-byte block, and byte 22 lies past the request in the poisoned
    // tail.
    EXPECT_DEATH(
        {
            char* block = static_cast<char*>(PoolAlloc(21));
            volatile char c = block[22];
            (void)c;
        },
        "use-after-poison");
    // Freeing the same block twice touches poisoned memory and is caught.
    EXPECT_DEATH(
        {
            void* block = PoolAlloc(24);
            PoolFree(block, 24);
            PoolFree(block, 24);
        },
        "use-after-poison");
}
#endif
