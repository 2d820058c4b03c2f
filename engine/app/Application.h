// The application object: the engine's start-up and shutdown, and the fixed-step frame driver that
// runs the virtual Update in fixed steps and Draw once per frame. The main game object derives from it.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/FrameRateMeter.h"
#include "engine/input/TypedCodes.h"
#include "engine/ui/WindowPlace.h"

class CFrameInterface;
class CScreenFrame;
class CScreenWindow;
class CSplashPresenter;
class CFont;
class CJWindow;
class CMusicPlayer;
class CPlayerControls;
enum class PlayerIndex : int32_t;
class CResourceList;

class CApplication {
public:
    static constexpr int32_t kSilentVolume = -3333;
    static constexpr uint32_t kQueuedTrackSize = 255;

    CApplication(float minStep, float step, float maxOwed, CSplashPresenter* splash, const char* firstTrack,
                 const char** movies);
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;
    virtual ~CApplication();

    virtual void Load(CSplashPresenter* splash);
    virtual void Update(float dt);
    virtual bool Draw();
    virtual void ServiceMusic();
    virtual void ApplyMusicVolume();
    virtual void OnContentChanged();
    virtual void OnScreenResized();
    virtual bool SetActive(bool on);
    virtual bool OnKey(TypedKey key);
    // The frame is the surface the root window covers and draws on (the game's back buffer).
    virtual void SetupUserInterface(CFrameInterface* frame, CResourceList* frameList, CResourceList* textureList,
                                    CFont* windowFont, CFont* font);
    virtual bool OnMessage(intptr_t message);
    virtual void ReportProgrammingError(const char* text);
    virtual void DrawUserInterface();
    virtual std::unique_ptr<CScreenFrame> CreateScreenFrame();
    virtual std::unique_ptr<CScreenWindow> CreateScreenWindow(CFrameInterface* frame, CFont* font);
    // The root window takes the window; answers it for the caller to keep, or null (and frees it)
    // while there is no root window.
    virtual CJWindow* OpenPopup(std::unique_ptr<CJWindow> window, ::Place placement);
    template <typename Window>
    Window* OpenPopup(std::unique_ptr<Window> window, ::Place placement) {
        return static_cast<Window*>(OpenPopup(std::unique_ptr<CJWindow>(std::move(window)), placement));
    }
    virtual bool IsInMainMenu() = 0;
    virtual void InvalidateMenu(intptr_t argument);
    virtual void ClearResourceUsedMarks(intptr_t a, intptr_t b);
    virtual void BeginBusy() { ++busyCount; }
    virtual void EndBusy() { --busyCount; }
    virtual bool IsBusy() { return busyCount > 0; }
    virtual CPlayerControls* GetPlayerControls(PlayerIndex player);

    // The frame driver: runs the updates owed since the last call (none when less than one step is
    // owed) and draws after them.
    void RunFrame();
    // Seconds from now until the next step is owed; 0 or less when one is owed already. The main
    // loop waits this long after each frame, so it takes the window's messages once a step.
    [[nodiscard]] float GetTimeToNextStep() const;
    // The main loop has just pumped the window's messages: the first update of the next RunFrame
    // does not pump them again (its later ones do). RunFrame forgets the note when it returns.
    void NoteMessagesPumped() { messagesPumped = true; }
    bool GetRunInBackground() const { return runInBackground; }
    void SetRunInBackground(bool on) { runInBackground = on; }
    // A window that becomes active shows its picture again (see RequestFrame).
    void SetWindowActive(bool on) {
        frameRequested = frameRequested || (on && !windowActive);
        windowActive = on;
    }
    // Asks for the next frame to be drawn and presented although nothing in it moved: the window
    // was exposed, resized or activated, the screen was drawn over from outside the frame, or the
    // last frame was not presented. Set until a frame is drawn; set at start.
    void RequestFrame() { frameRequested = true; }
    bool IsFrameRequested() const { return frameRequested; }
    void ClearFrameRequest() { frameRequested = false; }
    // Updates run so far.
    uint32_t GetUpdateCount() const { return updateCount; }
    CScreenWindow* GetRootWindow() const { return rootWindow.get(); }
    // Frees the window tree while the themes, fonts and frames it draws with are still loaded.
    void DestroyRootWindow();
    bool RootWindowHasChildren() const;
    void ResetFrameRateMeters();
    void SetShowFrameRate(bool on);
    void BeginUpdateTiming();
    void BeginDrawTiming();
    // Starts, stops and sets the volume of the music, then pumps the game window's messages (unless
    // the main loop pumped them just before: see NoteMessagesPumped): a close ends the process inside
    // this call, and windows may be freed by it.
    void UpdateMusic();

    // Queues the track to start at the next music service (the name is cut to fit).
    void QueueTrack(const char* name);
    const char* GetQueuedTrack() const { return queuedTrack; }

    // The screen and the music player are the application's from start-up to its end.
    CScreenFrame* GetScreen() const { return screen.get(); }
    CMusicPlayer* GetMusicPlayer() const { return musicPlayer.get(); }

    bool showFrameRate = false;
    bool showOverlaysInEditor = true;
    int32_t drawDivisor = 1;
    int32_t frameRateLine = 0;
    bool runInBackground = false;
    bool windowActive = false;
    int32_t busyCount = 0;
    CFont* appFont = nullptr;
    uint32_t updateCount = 0;
    uint32_t drawCount = 0;
    double gameTime = 0.0;
    double lastClock = 0.0;
    float owedTime = 0.0f;
    bool messagesPumped = false;
    float minStep;
    float step;
    float maxOwed;
    bool activeState = true;
    int32_t musicVolume = 0;
    char queuedTrack[kQueuedTrackSize] = {};
    bool musicStarted = false;

private:
    void RunUninstallSwitch();
    // The frame-rate line's background: red shades below 30 updates a second, flashing below 20.
    static void FrameRateBackground(float processingRate, uint8_t& red, uint8_t& green);
    // One line of update, draw, processing and overall rates, centred at the top of the screen
    // below the lines drawn before it in this frame.
    void DrawFrameRateLine(float processing, float draw, float all);

    std::unique_ptr<CScreenFrame> screen;
    std::unique_ptr<CMusicPlayer> musicPlayer;
    uint32_t updateTimingStart = 0;
    uint32_t drawTimingStart = 0;
    // The update rate measured by the last update, shown on the frame-rate line.
    float updateRate = 0.0f;
    // Half the width of the widest frame-rate line since it was switched on.
    int frameRateHalfWidth = 0;
    bool frameRequested = true;

private:
    std::unique_ptr<CScreenWindow> rootWindow;
};

// The process-wide application; null before its constructor and after its destructor. The entry
// owns it (CreateGame hands it over).
extern CApplication* TheApplication;

// The product name used for the settings file, the window title and the version texts.
constexpr const char* kProductName = "Caromble";
