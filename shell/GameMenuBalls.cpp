// The main menu's toy: balls in the left part of the menu picture, pushed about by the pointer.
#include "engine/graphics/Sequence.h"
#include "shell/Game.h"

void CGame::BuildMenuBallOutlines() {
    CSequenceResourceList& sequences = GetSequenceList();
    (void)sequences.FindOrFail("Menu Ball", -1);
}

void CGame::ResetMenuBalls() {}

void CGame::UpdateMenuBalls(float /*seconds*/) {}

void CGame::DrawMenuBalls(CFrameInterface* /*surface*/) {}
