// The main game object.
#pragma once

#include <cstdint>
#include <memory>

class CDirtyRectFrame;
class CFrameResourceList;

#include "engine/core/app/Application.h"
#include "game/GameInterface.h"

class CMessageBanner;
class CMessageDisplay;
class CPlayerControls;
class CPlayfield;
class CStats;

// The presenter CreateGame makes for start-up; the game's load step deletes it.
extern CSplashPresenter* TheSplashPresenter;

// Shows the splash, loads the game's lists, hides and deletes the presenter.
class CGame : public CApplication, public CGameInterface {
public:
    // The game states.
    enum State : int { kPlaying = 0, kMainMenu = 1, kIdle = 2 };

    explicit CGame(CSplashPresenter* splash);
    ~CGame() override;

    void Load(CSplashPresenter* splash) override;
    void Update(float dt) override;
    bool Draw() override;
    bool SetActive(bool on) override;
    void OnScreenResized() override;
    bool IsInMainMenu() override { return true; }

    // CGameInterface
    bool IsPlaying() override { return state == kPlaying; }
    void SetPlayInputFlags(uint32_t bits) override { ambientEffectFlags |= bits; }
    void ClearPlayInputFlags(uint32_t bits) override { ambientEffectFlags &= ~bits; }
    void InvalidateScoreNumbers() override {}
    CPlayerControls* GetPlayerControls(int index) override;
    void SetIdle() override { state = kIdle; }
    void GoToMainMenu() override { state = kMainMenu; }
    CMessageBanner* GetMessageBanner() override { return banner.get(); }
    // Shows the "Completed Game" picture with the player's name, difficulty and score for 30 s or
    // until a key or a mouse button; the picture stays on the screen until the next frame is drawn.
    void ShowCompletedGame() override;

    CPlayfield* GetPlayfield() const { return playfield.get(); }
    CMessageDisplay* GetMessageDisplay() const { return messageDisplay.get(); }
    uint32_t GetAmbientEffectFlags() const { return ambientEffectFlags; }

    CDirtyRectFrame* GetBackBuffer() const { return backBuffer.get(); }

private:
    // The steps that make the windows: the interface textures, the skins, the back buffer, the
    // root window and the game's skin as the toolkit's theme.
    void FillInterfaceTextures();
    void SizeBackBuffer();
    void SetUpWindows();

    std::unique_ptr<CDirtyRectFrame> backBuffer;

    void LoadGameLists();
    // Creates the statistics, loads "Stats.dat" and counts this launch towards the update reminder.
    void LoadStatistics();

    State state = kIdle;
    std::unique_ptr<CPlayfield> playfield;
    std::unique_ptr<CMessageDisplay> messageDisplay;
    std::unique_ptr<CMessageBanner> banner;
    std::unique_ptr<CStats> stats;  // saved to "Stats.dat" on destruction
    std::unique_ptr<CPlayerControls> controls[3];
    uint32_t ambientEffectFlags = 0;
};

// The "User Interface Textures" list: ".TGA" files in "Interface/Textures", converted to the
// screen depth when they load.
CFrameResourceList& GetUserInterfaceTextureList();

// Builds and loads the main game object; the entry owns it from here.
std::unique_ptr<CApplication> CreateGame();
