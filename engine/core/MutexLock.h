// Lock objects: the lock interface, the mutex lock, an owning holder and a scoped bracket.
#pragma once

#include <memory>
#include <mutex>

class CLock {
public:
    virtual ~CLock() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

// Waits without time-out. The thread holding it may take it again (each Lock needs its Unlock),
// as callers written for the desktop's mutexes expect.
class CMutexLock : public CLock {
public:
    CMutexLock() = default;
    CMutexLock(const CMutexLock&) = delete;
    CMutexLock& operator=(const CMutexLock&) = delete;

    void Lock() override;
    void Unlock() override;

private:
    std::recursive_mutex mutex;
};

CLock* CreateMutexLock();

// Owns one lock made by CreateMutexLock for its whole life.
class CLockHolder {
public:
    CLockHolder();
    CLockHolder(const CLockHolder&) = delete;
    CLockHolder& operator=(const CLockHolder&) = delete;

    CLock* GetLock() const { return lock.get(); }
    void Lock() { lock->Lock(); }
    void Unlock() { lock->Unlock(); }

private:
    std::unique_ptr<CLock> lock;
};

// Takes a lock for the length of a scope, so no early return leaves it taken.
class CScopedLock {
public:
    explicit CScopedLock(CLock& lock) : held(lock) { held.Lock(); }
    explicit CScopedLock(CLockHolder& holder) : CScopedLock(*holder.GetLock()) {}
    ~CScopedLock() { held.Unlock(); }
    CScopedLock(const CScopedLock&) = delete;
    CScopedLock& operator=(const CScopedLock&) = delete;

private:
    CLock& held;
};
