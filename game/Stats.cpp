// The registered statistics object.
#include "game/Stats.h"

namespace {
CStats* g_stats = nullptr;
}  // namespace

CStats* GetStats() { return g_stats; }

void SetStats(CStats* stats) { g_stats = stats; }
