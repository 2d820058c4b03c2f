// Event handlers live on the small-block pool and are freed with their own size.
#include "engine/core/EventHandler.h"

#include "engine/core/SmallBlockPool.h"

bool CEventHandler::HandleEvent(intptr_t) { return false; }

void* CEventHandler::operator new(size_t size) { return PoolAlloc(static_cast<uint32_t>(size)); }

void CEventHandler::operator delete(void* block, size_t size) { PoolFree(block, static_cast<uint32_t>(size)); }
