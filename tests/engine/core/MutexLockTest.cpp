#include "engine/core/MutexLock.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

// A read-yield-write increment: without mutual exclusion increments get lost.
void CountUnder(CLock& lock, int& counter, int times) {
    for (int i = 0; i < times; ++i) {
        CScopedLock held(lock);
        int value = counter;
        std::this_thread::yield();
        counter = value + 1;
    }
}

}  // namespace

TEST(MutexLockTest, ExcludesOtherThreads) {
    std::unique_ptr<CLock> lock(CreateMutexLock());
    ASSERT_NE(dynamic_cast<CMutexLock*>(lock.get()), nullptr);
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] { CountUnder(*lock, counter, 2000); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(counter, 8000);
}

TEST(MutexLockTest, TheHoldingThreadMayTakeItAgain) {
    CMutexLock lock;
    lock.Lock();
    lock.Lock();
    lock.Unlock();
    lock.Unlock();
    // Fully released: another thread gets it.
    bool taken = false;
    std::thread other([&] {
        lock.Lock();
        taken = true;
        lock.Unlock();
    });
    other.join();
    EXPECT_TRUE(taken);
}

TEST(MutexLockTest, HolderOwnsItsLockAndScopesRelease) {
    CLockHolder holder;
    ASSERT_NE(holder.GetLock(), nullptr);
    { CScopedLock held(holder); }
    int counter = 0;
    std::thread a([&] { CountUnder(*holder.GetLock(), counter, 1000); });
    std::thread b([&] { CountUnder(*holder.GetLock(), counter, 1000); });
    a.join();
    b.join();
    EXPECT_EQ(counter, 2000);
    holder.Lock();
    holder.Unlock();
}
