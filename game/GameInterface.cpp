// The registered game object.
#include "game/GameInterface.h"

namespace {
CGameInterface* g_game = nullptr;
}  // namespace

CGameInterface* GetGameInterface() { return g_game; }

void SetGameInterface(CGameInterface* game) { g_game = game; }
