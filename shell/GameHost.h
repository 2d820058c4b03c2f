// What the shell's screens may ask of the game object: its states, starting and leaving play, the
// demo, the scene behind a full-screen dialog, the background detail and the player controls. The
// game object hands itself to the screens it opens as this and nothing more; a screen built without
// one (a benchmark's) leaves the game alone.
#pragma once

#include <cstdint>

#include "game/BackgroundDetail.h"
#include "game/Difficulty.h"

class CPlayerControls;
enum class PlayerIndex : int32_t;

class CGameHost {
public:
    virtual ~CGameHost() = default;

    virtual bool IsPlaying() = 0;
    // After a finished game, until the statistics dialog that shows it closes.
    virtual bool IsIdle() const = 0;
    virtual void GoToMainMenu() = 0;

    // A new game at the difficulty from the given round, or the current player's suspended game.
    virtual void StartNewGame(Difficulty difficulty, uint32_t firstRound) = 0;
    virtual void ResumeSuspendedGame() = 0;
    // The game in progress ends as lost, or is kept for the player to resume.
    virtual void EndGame() = 0;
    virtual void SuspendGame() = 0;
    // Picks a commercial and starts it.
    virtual void ShowDemo() = 0;

    // Has the whole picture drawn again, as after a change of its colours.
    virtual void InvalidateScreen() = 0;
    // Set while a full-screen dialog covers the scene: the background is filled black.
    virtual void SetSceneHidden(bool hidden) = 0;
    // Stored as a setting.
    virtual BackgroundDetail GetBackgroundDetailLevel() = 0;
    virtual void SetBackgroundDetailLevel(BackgroundDetail level) = 0;
    virtual CPlayerControls* GetPlayerControls(PlayerIndex player) = 0;
};
