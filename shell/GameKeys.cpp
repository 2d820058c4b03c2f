// The keys the game takes outside windows, screen shots and what the typed codes act on.
#include "engine/graphics/DirtyRectFrame.h"
#include "engine/input/KeyboardState.h"
#include "engine/input/TypedCodes.h"
#include "engine/ui/MessageDisplay.h"
#include "game/BallAI.h"
#include "game/DemoRecorder.h"
#include "game/PlayerShipAI.h"
#include "game/Playfield.h"
#include "game/RoundSet.h"
#include "game/SpriteList.h"
#include "shell/AdvertisementPanel.h"
#include "shell/Game.h"
#include "shell/ScreenShot.h"
#include "shell/options/ControlsDialog.h"

namespace {

// A null ship gives null; otherwise the result is whatever CPlayerShipAI::Of returns, which the
// callers also check.
CPlayerShipAI* ShipAI(CSprite* ship) { return ship != nullptr ? CPlayerShipAI::Of(ship) : nullptr; }
}  // namespace

// The playfield sees each key first, and a key it takes ends here with true. During a playing
// commercial any other key stops the demo and also returns true. The keys below return false even
// when they act.
bool CGame::OnKey(TypedKey key) {
    if (playfield->OnKey(key)) {
        return true;
    }
    if (IsPlayingCommercial()) {
        GetDemoRecorder().Stop();
        CKeyboardState::Get().ClearAll(false);
        return true;
    }
    switch (key) {
        case TypedKey::F5: CycleBackgroundDetailLevel(); break;
        case TypedKey::F1:
            // One controls dialog at a time.
            if (!IsControlsDialogOpen()) {
                // The dialog gets player 1's control set.
                OpenPopup(std::make_unique<CControlsDialog>(nullptr, controls[0].get()), Place::Centered);
            }
            break;
        case TypedKey::F10: (void)SaveScreenShot(); break;
        case TypedKey::Escape: OpenPauseDialog(); break;
        case TypedKey::Tilde: ResetFrameRateMeters(); break;
        default: break;
    }
    return false;
}

CString CGame::SaveScreenShot() {
    // Without a back buffer the result is an empty string; otherwise the free function saves the
    // back buffer.
    if (!backBufferCreated) {
        return CString();
    }
    return ::SaveScreenShot(*backBuffer);
}

CSprite* CGame::GetShip() { return playfield->ship.GetHead(); }

CSprite* CGame::GetFirstBall() { return playfield->balls.GetHead(); }

// The result is null when there is no ship, no ship AI or nothing held.
CSprite* CGame::GetHeldBall() {
    CPlayerShipAI* ai = ShipAI(GetShip());
    return ai != nullptr ? ai->heldBall : nullptr;
}

void CGame::OnCheatUsed() { playfield->OnCheatUsed(); }

void CGame::GrowShield(CSprite* ship) {
    if (CPlayerShipAI* ai = ShipAI(ship)) {
        ai->GrowShield(ship);
    }
}

void CGame::ShrinkShield(CSprite* ship) {
    if (CPlayerShipAI* ai = ShipAI(ship)) {
        ai->ShrinkShield(ship);
    }
}

void CGame::EnableCatcher(CSprite* ship) {
    if (CPlayerShipAI* ai = ShipAI(ship)) {
        (void)ai->EnableCatcher();
    }
}

void CGame::FlipReversedControls(CSprite* ship) {
    if (CPlayerShipAI* ai = ShipAI(ship)) {
        // Any nonzero value becomes 0, and 0 becomes 1.
        ai->reverseControls = ai->reverseControls != 0 ? 0 : 1;
    }
}

void CGame::SetGun(CSprite* ship, int kind) {
    if (CPlayerShipAI* ai = ShipAI(ship)) {
        ai->SetGun(ship, kind, true);
    }
}

void CGame::SplitBall(CSprite* ball, int count) { CBallAI::Split(ball, count); }

void CGame::MakeFireBall(CSprite* ball) { CBallAI::MakeFire(ball); }

void CGame::MakeSmallBall(CSprite* ball) { CBallAI::MakeSmall(ball); }

void CGame::MakeRailBall(CSprite* ball) { CBallAI::MakeRail(ball); }

int CGame::GetCurrentRound() { return static_cast<int>(playfield->GetRound()); }

// The global qualifier reaches the free function rather than this member.
int CGame::GetTotalRounds() { return static_cast<int>(::GetTotalRounds()); }

void CGame::SkipToNextRound() { playfield->SkipToNextRound(); }

void CGame::ShowNextAdvertisement() {
    // Without a panel this does nothing.
    if (advertisementPanel != nullptr) {
        advertisementPanel->ShowNext();
    }
}

void CGame::ShowMessage(const char* text) {
    if (messageDisplay != nullptr) {
        messageDisplay->Show(text, 1, 4.0f, false);
    }
}
