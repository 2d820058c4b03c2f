// The main game object: the application specialised for this game. It owns everything that lives
// as long as the program (playfield, back buffer, background frame, statistics, player controls,
// music mixer, message display, banner, advertisement panel), loads the game's lists and switches
// between playing, the main menu and idle. The screens it opens reach it as their host alone.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/app/Application.h"
#include "engine/blit/pixel/Rect.h"
#include "engine/core/String.h"
#include "engine/graphics/SplashPresenter.h"
#include "engine/input/Mouse.h"
#include "engine/input/PlayerControls.h"
#include "engine/sound/MusicIntensity.h"
#include "game/GameInterface.h"
#include "shell/GameCodes.h"
#include "shell/GameHost.h"

class CAdvertisementPanel;
class CCommercial;
class CDirtyRectFrame;
class CFont;
class CFrame;
class CFrameInterface;
class CFrameResourceList;
class CMessageBanner;
class CMessageDisplay;
class CMusicMixer;
class CPlayfield;
class CStats;

class CGame : public CApplication, public CGameInterface, public CGameCodeTarget, public CGameHost {
public:
    // The game states.
    enum State : int { kPlaying = 0, kMainMenu = 1, kIdle = 2 };
    // The ambient force-feedback bit the game adds while it is played and no window is open.
    static constexpr uint32_t kPlayfieldEffect = 1;

    // The start-up presenter shows the company logo while the application starts; the game holds
    // it until its load step has hidden it.
    explicit CGame(std::unique_ptr<CSplashPresenter> splash);
    ~CGame() override;

    // The application's operations. Load hides the splash at its end and lets go of the
    // start-up presenter.
    void Load(CSplashPresenter* splash) override;
    void Update(float dt) override;
    bool Draw() override;
    void OnScreenResized() override;
    bool SetActive(bool on) override;
    bool OnKey(TypedKey key) override;
    bool IsInMainMenu() override { return state == kMainMenu; }
    CPlayerControls* GetPlayerControls(PlayerIndex player) override;

    // States.
    void GoToMainMenu() override;
    void StartNewGame(Difficulty difficulty, uint32_t firstRound) override;
    void ResumeSuspendedGame() override;
    void EndGame() override;
    void SuspendGame() override;
    void SetIdle() override { state = kIdle; }
    bool IsIdle() const override { return state == kIdle; }
    bool IsPlaying() override { return state == kPlaying; }
    // During play with no window open and the game not lost.
    bool CanPause();
    State GetState() const { return state; }
    // Commercials run in the playing state; their end goes back to the main menu. The first demo of
    // a run without finished games is the introduction; the others are drawn at random.
    void ShowDemo() override;
    void StartCommercial(CCommercial* commercial);
    // The recorder's completion handler. A clip ends inside Draw as often as not: the game then goes
    // back to the main menu at the next update, never while it draws.
    void OnCommercialEnd();
    CCommercial* GetCurrentCommercial() const { return currentCommercial; }
    // True while the demo recorder plays the current commercial.
    bool IsPlayingCommercial() const;

    // The redraw region of the background frame: repainted by the next draw.
    void InvalidateRect(const CRect& rect) override;
    void InvalidateScreen() override;
    void InvalidateScoreNumbers() override;
    const CRect& GetRedrawRegion() const { return redrawRegion; }
    // Set while a full-screen dialog covers the scene: the background frame is filled black.
    void SetSceneHidden(bool hidden) override;
    bool IsSceneHidden() const { return sceneHidden; }

    // 0 no background, 1 still background, 2 animated background; stored as a setting.
    BackgroundDetail GetBackgroundDetailLevel() override { return backgroundDetailLevel; }
    void SetBackgroundDetailLevel(BackgroundDetail level) override;
    // As F5: 2, 1, 0, 2 ...
    void CycleBackgroundDetailLevel() override;

    // The score board's scrolling round title, built from the playfield's round and layout.
    void SetRoundTitle(const char* title) override;
    const CString& GetRoundTitle() const { return roundTitle; }
    int32_t GetRoundTitleWidth() const { return roundTitleWidth; }
    int32_t GetRoundTitleOffset() const { return roundTitleOffset; }

    void SetPlayInputFlags(uint32_t bits) override { ambientEffectFlags |= bits; }
    void ClearPlayInputFlags(uint32_t bits) override { ambientEffectFlags &= ~bits; }
    uint32_t GetAmbientEffectFlags() const { return ambientEffectFlags; }

    CMusicMixer* GetMusicMixer() override { return musicMixer.get(); }
    CMessageBanner* GetMessageBanner() override { return banner.get(); }
    void OpenStatsDialog(const CFiledGameResult& result) override;
    // Shows the "Completed Game" picture with the player's name, difficulty and score for 30 s or
    // until a key or a mouse button; the picture stays on the screen until the next frame is drawn.
    void ShowCompletedGame() override;

    // The frame's pieces.
    void UpdateMusicIntensity();
    void EndCommercial();
    void RepaintRedrawRegion();
    void DrawScoreBoardBackground(CFrameInterface* surface);
    void DrawScoreBoard(CFrameInterface* surface);

    // Saves the back buffer as composed for the last frame under the next free shot name.
    CString SaveScreenShot();

    // What the typed codes act on.
    CSprite* GetShip() override;
    CSprite* GetFirstBall() override;
    CSprite* GetHeldBall() override;
    void OnCheatUsed() override;
    void GrowShield(CSprite* ship) override;
    void ShrinkShield(CSprite* ship) override;
    void EnableCatcher(CSprite* ship) override;
    void FlipReversedControls(CSprite* ship) override;
    void SetGun(CSprite* ship, int kind) override;
    void SplitBall(CSprite* ball, int count) override;
    void MakeFireBall(CSprite* ball) override;
    void MakeSmallBall(CSprite* ball) override;
    void MakeRailBall(CSprite* ball) override;
    int GetCurrentRound() override;
    int GetTotalRounds() override;
    void SkipToNextRound() override;
    void ShowNextAdvertisement() override;
    void ShowMessage(const char* text) override;

    CPlayfield* GetPlayfield() const { return playfield.get(); }
    CMessageDisplay* GetMessageDisplay() const { return messageDisplay.get(); }
    CStats* GetStats() const { return stats.get(); }
    CDirtyRectFrame* GetBackBuffer() const { return backBuffer.get(); }
    CFrame* GetBackgroundFrame() const { return backgroundFrame.get(); }
    CAdvertisementPanel* GetAdvertisementPanel() const { return advertisementPanel.get(); }

private:
    void FillInterfaceTextures();
    void SizeBackBuffer();
    void SetUpWindows();
    void LoadGameLists();
    // Creates the statistics, loads "Stats.dat" and counts this launch towards the update reminder.
    void LoadStatistics();
    void SetUpForceFeedback();
    void AddMusicAliases();
    // Opens the pause dialog on the root window, with "Timeout.wav", when the game can pause.
    void OpenPauseDialog();
    // The first update at full brightness after a fade repaints everything once more.
    void MarkDirtyWhileFading();
    // Nothing to draw: nothing was invalidated (the redraw region, the window tree, a request of
    // the window), nothing moves (play, a commercial, the menu balls, a fade, the frame-rate line)
    // and the pointer looks as drawn last.
    bool IsFrameStill();
    void ScrollRoundTitle();

    std::unique_ptr<CSplashPresenter> startupSplash;
    std::unique_ptr<CAdvertisementPanel> advertisementPanel;
    std::unique_ptr<CDirtyRectFrame> backBuffer;
    BackgroundDetail backgroundDetailLevel = BackgroundDetail::Animated;
    std::unique_ptr<CFrame> backgroundFrame;
    CRect redrawRegion{0, 0, 0, 0};
    std::unique_ptr<CPlayfield> playfield;
    std::unique_ptr<CMessageDisplay> messageDisplay;
    std::unique_ptr<CPlayerControls> controls[kPlayerCount];
    State state = kIdle;
    bool sceneHidden = false;
    std::unique_ptr<CStats> stats;  // saved to "Stats.dat" on destruction
    std::unique_ptr<CMusicMixer> musicMixer;
    std::unique_ptr<CMessageBanner> banner;
    CCommercial* currentCommercial = nullptr;
    bool introDemoDue = true;
    // Set while Draw plays the clip's frame; a clip that ends then is ended by the next update.
    bool drawing = false;
    bool commercialEndPending = false;
    CString roundTitle;
    int32_t roundTitleWidth = 0;
    int32_t roundTitleOffset = 0;
    uint32_t ambientEffectFlags = 0;
    // "Theme.ogg" in the music track list: the main menu's song.
    int32_t themeTrack = -1;
    bool backBufferCreated = false;
    // The score board's and the menu picture's fonts, found once the fonts are loaded.
    CFont* headerFont = nullptr;
    CFont* numbersFont = nullptr;
    CFont* versionFont = nullptr;
    bool fadeWasComplete = false;
    // The pointer as the last drawn frame drew it.
    CMouse::PointerLook drawnPointer;
};

// The "User Interface Textures" list: ".TGA" files in "Interface/Textures", converted to the
// screen depth when they load.
CFrameResourceList& GetUserInterfaceTextureList();

// Builds and loads the main game object; the entry owns it from here. "/exit" ends the program
// with code 0 after the load; otherwise the main menu opens.
std::unique_ptr<CApplication> CreateGame();
// The exit save of a start that ends (a close or a signal) before CreateGame has returned: the
// statistics once they are read, nothing before.
void SaveUnfinishedStart();

// A ball speed in pixels per second as the score board and the music rule count it, truncated
// toward zero.
int ShownBallSpeed(float speed);
// The music intensity for play.
MusicIntensity ChooseMusicIntensity(bool windowOpen, bool armed, int ballsInPlay, int shownSpeed);
