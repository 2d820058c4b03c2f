// Lock objects over the standard mutex.
#include "engine/core/MutexLock.h"

void CMutexLock::Lock() { mutex.lock(); }

void CMutexLock::Unlock() { mutex.unlock(); }

CLock* CreateMutexLock() { return new CMutexLock; }

CLockHolder::CLockHolder() : lock(CreateMutexLock()) {}
