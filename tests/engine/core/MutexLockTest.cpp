#include "engine/core/MutexLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// The holder takes the lock, lets the other thread start its Lock, and only then marks its release
// and unlocks. The other thread, once inside, must see the release: had Lock let it in while the
// lock was held, it would see the mark unset. Every wait is on a flag the other thread sets, and
// no thread waits for anything while another waits on the lock it holds.
void ExpectTheOtherWaitsForTheRelease(CLock& lock) {
    std::atomic<bool> asking{false};
    std::atomic<bool> released{false};
    bool sawRelease = false;
    lock.Lock();
    std::thread other([&] {
        asking = true;
        lock.Lock();
        sawRelease = released.load();
        lock.Unlock();
    });
    while (!asking.load()) {
        std::this_thread::yield();
    }
    released = true;
    lock.Unlock();
    other.join();
    EXPECT_TRUE(sawRelease);
}

// Increments under the lock from several threads: without mutual exclusion some are lost.
void ExpectNoIncrementLost(CLock& lock) {
    constexpr int kThreads = 4;
    constexpr int kTimes = 2000;
    int counter = 0;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::thread threads[kThreads];
    for (std::thread& thread : threads) {
        thread = std::thread([&] {
            for (int i = 0; i < kTimes; ++i) {
                CScopedLock held(lock);
                if (inside.fetch_add(1) != 0) {
                    overlapped = true;
                }
                ++counter;
                inside.fetch_sub(1);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_FALSE(overlapped.load());
    EXPECT_EQ(counter, kThreads * kTimes);
}

}  // namespace

TEST(MutexLockTest, ExcludesOtherThreads) {
    std::unique_ptr<CLock> lock(CreateMutexLock());
    ASSERT_NE(dynamic_cast<CMutexLock*>(lock.get()), nullptr);
    ExpectTheOtherWaitsForTheRelease(*lock);
    ExpectNoIncrementLost(*lock);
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
    ExpectTheOtherWaitsForTheRelease(*holder.GetLock());
    ExpectNoIncrementLost(*holder.GetLock());
    holder.Lock();
    holder.Unlock();
}
